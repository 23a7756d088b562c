#!/usr/bin/env python3
"""Loading at scale: the program against `wc -l` on the same graph in every format.

One random graph (--edges distinct edges on --nodes nodes, 10^7 on 10^6 by default) is
written in each format the program reads: plain, DIMACS, PACE, METIS, an edge list (SNAP's
layout, ids from 0) and Matrix Market; each file also gzip-, xz- and bzip2-compressed
(`gzip -6`, `xz -3 -T2`, `bzip2 -9`; xz at -3 since -6 takes a quarter of an hour per file on
the shared machine, while unpacking runs at much the same speed whatever the level). Every file but the Matrix Market one ends with a
self-loop (node 1 to itself), so the run ends right after loading: the solver refuses a
self-loop before any search, after one walk over the edge list. Matrix Market has no way to
write a self-loop (the diagonal is ignored), so its file ends instead with an entry whose
row is N + 1: the whole file is read and indexed, then rejected, and the list freed. What is
timed is therefore the whole process, up to that point.

Each row: the file's size, `wc -l` on the uncompressed file (its speed is the yardstick: the
goal is a load no slower than three times wc -l), the program's wall time, the ratio, the same
in processor time (user + system; steadier than wall time on a shared machine), its peak
resident memory, and that peak against the engine's memory bound of 30 MB + 150 bytes per node
and edge. Medians of --runs runs, each run of the program and of wc interleaved; wall time
(Python's clock), processor time and peak (GNU time) come from the same run.

usage: bench/load_bench.py [path/to/hueweaver] [runs] [--edges M] [--nodes N]
                           [--formats plain,edges,...] [--packings none,gzip,xz,bzip2]
                           [--keep DIR]
--keep DIR writes the files to DIR and reuses those already there (they take a few minutes
to write and compress).
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from array import array

FORMATS = ["plain", "dimacs", "pace", "metis", "edges", "mtx"]
PACKINGS = {"none": ("", None), "gzip": (".gz", ["gzip", "-6", "-k", "-f"]),
            "xz": (".xz", ["xz", "-3", "-T2", "-k", "-f"]), "bzip2": (".bz2", ["bzip2", "-9", "-k", "-f"])}
NAMES = {"plain": "graph.txt", "dimacs": "graph.col", "pace": "graph.gr", "metis": "graph.graph",
         "edges": "graph-edges.txt", "mtx": "graph.mtx"}


def make_graph(nodes, edges):
    """edges distinct random pairs (a, b), a != b, on nodes 1..nodes, as two arrays."""
    rng = random.Random(2026)
    first, second = array("I"), array("I")
    seen = set()
    while len(first) < edges:
        a, b = rng.randint(1, nodes), rng.randint(1, nodes)
        key = min(a, b) * (nodes + 1) + max(a, b)
        if a == b or key in seen:
            continue
        seen.add(key)
        first.append(a)
        second.append(b)
    return first, second


def write_lines(path, head, lines):
    with open(path, "w") as f:
        f.write(head)
        chunk = []
        for line in lines:
            chunk.append(line)
            if len(chunk) == 100_000:
                f.write("".join(chunk))
                chunk.clear()
        f.write("".join(chunk))


def write_format(path, fmt, nodes, first, second):
    m = len(first)
    pairs = zip(first, second)
    if fmt == "plain":
        write_lines(path, f"{nodes}\n", (f"{a} {b}\n" for a, b in pairs))
        lines_after = "1 1\n"
    elif fmt == "dimacs":
        write_lines(path, f"c random graph\np edge {nodes} {m + 1}\n", (f"e {a} {b}\n" for a, b in pairs))
        lines_after = "e 1 1\n"
    elif fmt == "pace":
        write_lines(path, f"c random graph\np td {nodes} {m + 1}\n", (f"{a} {b}\n" for a, b in pairs))
        lines_after = "1 1\n"
    elif fmt == "edges":
        write_lines(path, "# random graph\n# FromNodeId\tToNodeId\n", (f"{a - 1}\t{b - 1}\n" for a, b in pairs))
        lines_after = "0\t0\n"
    elif fmt == "mtx":
        write_lines(path, f"%%MatrixMarket matrix coordinate pattern symmetric\n{nodes} {nodes} {m + 1}\n",
                    (f"{max(a, b)} {min(a, b)}\n" for a, b in pairs))
        lines_after = f"{nodes + 1} 1\n"
    else:  # metis: adjacency by counting sort; node 1 lists itself (the self-loop)
        degree = array("I", [0]) * (nodes + 2)
        for a, b in zip(first, second):
            degree[a] += 1
            degree[b] += 1
        start = array("Q", [0]) * (nodes + 2)
        for v in range(1, nodes + 1):
            start[v + 1] = start[v] + degree[v]
        fill = array("Q", start)
        neighbours = array("I", [0]) * (2 * m)
        for a, b in zip(first, second):
            neighbours[fill[a]] = b
            fill[a] += 1
            neighbours[fill[b]] = a
            fill[b] += 1
        rows = (("1 " if v == 1 else "") + " ".join(map(str, neighbours[start[v]:start[v + 1]])) + "\n"
                for v in range(1, nodes + 1))
        write_lines(path, f"{nodes} {m + 1}\n", rows)
        return
    with open(path, "a") as f:
        f.write(lines_after)


def timed(cmd, scratch):
    """Wall seconds, processor seconds (user + system), peak resident kilobytes and exit status of
    one run.

    The peak comes from GNU time around the command, in the same run: a child forked from
    this script would count the script's own memory (the generated graph) in its maximum
    resident size, since Linux carries the high-water mark across exec.
    """
    peak_file = os.path.join(scratch, "peak")
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", peak_file] + cmd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    with open(peak_file) as f:
        peak, user, system = f.read().strip().splitlines()[-1].split()
    return seconds, float(user) + float(system), int(peak), proc.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/release/hueweaver")
    parser.add_argument("runs", nargs="?", type=int, default=3)
    parser.add_argument("--edges", type=float, default=1e7)
    parser.add_argument("--nodes", type=float, default=1e6)
    parser.add_argument("--formats", default=",".join(FORMATS))
    parser.add_argument("--packings", default=",".join(PACKINGS))
    parser.add_argument("--keep")
    args = parser.parse_args()
    nodes, edges = int(args.nodes), int(args.edges)
    formats = args.formats.split(",")
    packings = args.packings.split(",")
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory() as scratch:
        folder = args.keep or scratch
        os.makedirs(folder, exist_ok=True)
        graph = None
        for fmt in formats:
            path = os.path.join(folder, NAMES[fmt])
            if not os.path.exists(path):
                graph = graph or make_graph(nodes, edges)
                write_format(path, fmt, nodes, *graph)
            for packing in packings:
                suffix, tool = PACKINGS[packing]
                if tool and not os.path.exists(path + suffix):
                    subprocess.run(tool + [path], check=True)
        bound_mb = 30 + 150 * (nodes + edges) / 1e6
        print(f"graph: {nodes} nodes, {edges} edges (+ the self-loop); memory bound {bound_mb:.0f} MB; "
              f"medians of {args.runs} runs")
        print("| format | compression | file MB | wc -l s | hueweaver s | ratio | wc -l cpu s | hueweaver cpu s "
              "| cpu ratio | peak MB | peak / bound |")
        print("|---|---|---|---|---|---|---|---|---|---|---|")
        for fmt in formats:
            path = os.path.join(folder, NAMES[fmt])
            for packing in packings:
                file = path + PACKINGS[packing][0]
                wc, wc_cpu, prog, prog_cpu, peak = [], [], [], [], []
                for _ in range(args.runs):  # interleaved, so both see the same machine load
                    seconds, cpu, _, _ = timed(["wc", "-l", path], scratch)
                    wc.append(seconds)
                    wc_cpu.append(cpu)
                    seconds, cpu, peak_kb, code = timed([binary, file], scratch)
                    if code != 255:
                        sys.exit(f"{file}: unexpected exit status {code}")
                    prog.append(seconds)
                    prog_cpu.append(cpu)
                    peak.append(peak_kb / 1024)
                w, p, r = statistics.median(wc), statistics.median(prog), statistics.median(peak)
                # GNU time counts hundredths: wc's processor time is at least one.
                wc_c, p_c = max(statistics.median(wc_cpu), 0.01), statistics.median(prog_cpu)
                print(f"| {fmt} | {packing} | {os.path.getsize(file) / 1e6:.0f} | {w:.3f} | {p:.2f} | {p / w:.0f} "
                      f"| {wc_c:.2f} | {p_c:.2f} | {p_c / wc_c:.0f} | {r:.0f} | {r / bound_mb:.2f} |", flush=True)


if __name__ == "__main__":
    main()
