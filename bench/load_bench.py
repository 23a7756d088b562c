#!/usr/bin/env python3
"""Loading at scale: the program against `wc -l` on the same generated file.

The file has 10^6 edge lines on 10^4 nodes, 10 % of them repeats of earlier
pairs (half reversed), and a self-loop as its last line, so that the run ends
right after loading: the solver refuses a self-loop before any search. What is
timed is therefore the whole process up to the solver.

usage: bench/load_bench.py [path/to/hueweaver] [runs]
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

NODES = 10_000
EDGES = 1_000_000
REPEATS = 0.10


def make_file(path):
    rng = random.Random(2026)
    seen = []
    lines = [f"{NODES}\n"]
    for _ in range(EDGES - 1):
        if seen and rng.random() < REPEATS:
            a, b = rng.choice(seen)
            if rng.random() < 0.5:
                a, b = b, a
        else:
            a, b = rng.randint(1, NODES), rng.randint(1, NODES)
            while a == b:
                b = rng.randint(1, NODES)
            seen.append((a, b))
        lines.append(f"{a} {b}\n")
    lines.append("1 1\n")
    with open(path, "w") as f:
        f.writelines(lines)
    return len({(min(a, b), max(a, b)) for a, b in seen})


def timed(cmd):
    """Wall seconds, peak resident kilobytes and exit status of one run.

    The time is taken here (GNU time counts only hundredths, too coarse for
    wc); the peak comes from a second run under GNU time, since this script's
    own memory (the generated lines) would count in a forked child's maximum
    resident size.
    """
    start = time.perf_counter()
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    peak = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    return seconds, int(peak.stderr.strip().splitlines()[-1]), proc.returncode


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/hueweaver"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "big.txt")
        distinct = make_file(path)
        size_mb = os.path.getsize(path) / 1e6
        wc, prog, rss = [], [], []
        for _ in range(runs):  # interleaved, so both see the same machine load
            wc.append(timed(["wc", "-l", path])[0])
            seconds, peak_kb, code = timed([binary, path])
            if code != 255:
                sys.exit(f"unexpected exit status {code}")
            prog.append(seconds)
            rss.append(peak_kb)
        # Each list element is 16 bytes of payload plus the allocator's 16.
        list_mb = distinct * 32 / 1e6
        w, p = statistics.median(wc), statistics.median(prog)
        print(f"file: {EDGES} lines, {NODES} nodes, {distinct} distinct edges, {size_mb:.1f} MB")
        print("| what | median s (of %d) | peak RSS MB |" % runs)
        print("|---|---|---|")
        print(f"| wc -l | {w:.3f} | |")
        print(f"| hueweaver (load, then refuse the self-loop) | {p:.3f} | {statistics.median(rss) / 1024:.1f} |")
        print(f"ratio hueweaver / wc -l: {p / w:.1f}")
        print(f"edge list alone: {list_mb:.1f} MB; peak / edge list: {statistics.median(rss) / 1024 / list_mb:.2f}")


if __name__ == "__main__":
    main()
