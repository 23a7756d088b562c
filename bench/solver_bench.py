#!/usr/bin/env python3
"""Solver benchmarks; prints markdown tables (bench/RESULTS.md keeps a run).

  1. The enumeration against the search, whole process, on random graphs
     G(n, p), n = 16..30: seconds and peak memory of both, and the ratios.
  2. The DIMACS ladder from the shared benchmark graphs: seconds for the full
     report and the number of colours, capped, beside the seconds Cliquer
     (`cliquer -u -q -q` on the complement) needs for ONE maximum independent
     set. Plus random graphs in the same table.

usage: bench/solver_bench.py [--build build/release] [--graphs DIR]
                             [--sections enum,ladder] [--cap 60] [--runs 3]
                             [--tiers 1,2]
"""
import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd, cap, memory=False):
    """(seconds, peak MB, exit status, stdout) of one run; seconds None past the cap.

    Seconds are wall time taken here; with memory set the run goes under GNU
    time for its peak resident size (its own clock counts only hundredths).
    """
    prefix = ["/usr/bin/time", "-f", "%M"] if memory else []
    start = time.perf_counter()
    try:
        proc = subprocess.run(prefix + cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=cap)
    except subprocess.TimeoutExpired:
        return None, None, None, ""
    seconds = time.perf_counter() - start
    peak = int(proc.stderr.strip().splitlines()[-1]) / 1024 if memory else None
    return seconds, peak, proc.returncode, proc.stdout


def median_run(cmd, cap, runs):
    results = []
    for i in range(runs):
        r = timed(cmd, cap, memory=i == 0)
        results.append(r)
        if r[0] is None:
            break
    if any(r[0] is None for r in results):
        return None, None, None, ""
    return statistics.median(r[0] for r in results), results[0][1], results[-1][2], results[-1][3]


def random_graph(path, n, p, seed):
    rng = random.Random(seed)
    edges = [(a, b) for a in range(1, n + 1) for b in range(a + 1, n + 1) if rng.random() < p]
    with open(path, "w") as f:
        f.write(f"p edge {n} {len(edges)}\n")
        f.writelines(f"e {a} {b}\n" for a, b in edges)
    return edges


def colours(report):
    m = re.search(r"Number of colors: (\d+)", report)
    return int(m.group(1)) if m else None


def fmt(x, digits=3):
    return "—" if x is None else f"{x:.{digits}f}"


def section_enumeration(args, tmp):
    colour_with = os.path.join(args.build, "bench", "colour_with")
    print("## Enumeration against search, random graphs, whole process\n")
    print(f"Wall seconds, medians of {args.runs} runs (one run for the enumeration from n = 28 on); "
          "peak resident memory in MB.\n")
    print("| n | p | colours | enumeration s | search s | time ratio | enumeration MB | search MB | same report |")
    print("|---|---|---|---|---|---|---|---|---|")
    for n in (16, 20, 24, 28, 30):
        for p in (0.1, 0.3, 0.5):
            path = os.path.join(tmp, f"g{n}_{p}.col")
            random_graph(path, n, p, seed=n * 100 + int(p * 10))
            s_time, s_mb, _, s_out = median_run([colour_with, "search", path], args.cap, args.runs)
            runs = args.runs if n <= 24 else 1
            e_time, e_mb, _, e_out = median_run([colour_with, "exhaustive", path], 600, runs)
            ratio = None if e_time is None or s_time is None else e_time / s_time
            print(f"| {n} | {p} | {colours(s_out)} | {fmt(e_time)} | {fmt(s_time)} | "
                  f"{fmt(ratio, 0)} | {fmt(e_mb, 1)} | {fmt(s_mb, 1)} | {'yes' if e_out == s_out else 'NO'} |",
                  flush=True)
    print("\nBoth times include starting the process (about 3 ms here).\n")


def read_tiers(graphs_dir):
    tiers = {}
    readme = os.path.join(graphs_dir, "..", "README.md")
    with open(readme) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            # graph | nodes | edges | chromatic number | tier | ...
            if len(cells) >= 5 and cells[4].isdigit():
                tiers[cells[0]] = (int(cells[4]), cells[3])
    return tiers


def complement_file(src, dst):
    n = 0
    edges = set()
    with open(src, newline="\n") as f:  # a lone '\r' inside a line is a blank, not a line break
        for line in f:
            parts = line.split()
            if parts and parts[0] == "p":
                n = int(parts[2])
            elif parts and parts[0] == "e":
                a, b = int(parts[1]), int(parts[2])
                edges.add((min(a, b), max(a, b)))
    with open(dst, "w") as f:
        comp = [(a, b) for a in range(1, n + 1) for b in range(a + 1, n + 1) if (a, b) not in edges]
        f.write(f"p edge {n} {len(comp)}\n")
        f.writelines(f"e {a} {b}\n" for a, b in comp)


def section_ladder(args, tmp):
    program = os.path.join(args.build, "hueweaver")
    tiers = read_tiers(args.graphs)
    wanted = {int(t) for t in args.tiers.split(",")}
    print(f"## DIMACS ladder and random graphs\n")
    print(f"Full report, one run each, capped at {args.cap:.0f} s; Cliquer finds one maximum independent set "
          f"of the same graph (on the complement), capped at {args.cliquer_cap:.0f} s.\n")
    print("| graph | n | tier | colours | hueweaver s | goal met | Cliquer s (one set) | faster than Cliquer |")
    print("|---|---|---|---|---|---|---|---|")
    rows = []
    for name in sorted(tiers, key=str.lower):
        tier, _ = tiers[name]
        if tier in wanted:
            rows.append((name, tier, os.path.join(args.graphs, name + ".col")))
    for n, p in ((100, 0.5), (200, 0.5), (60, 0.9), (125, 0.1), (200, 0.1)):
        path = os.path.join(tmp, f"G({n},{p}).col")
        random_graph(path, n, p, seed=7 * n + int(100 * p))
        rows.append((f"G({n}, {p})", None, path))
    met = {1: [0, 0], 2: [0, 0]}
    faster = {"yes": 0, "tie": 0, "no": 0}
    for name, tier, path in rows:
        with open(path) as f:
            n = next(int(l.split()[2]) for l in f if l.startswith("p"))
        seconds, _, _, out = timed([program, path], args.cap)
        comp = os.path.join(tmp, "complement.col")
        complement_file(path, comp)
        c_seconds, _, _, _ = timed(["cliquer", "-u", "-q", "-q", comp], args.cliquer_cap)
        goal = {1: 10, 2: 60}.get(tier)
        ok = "" if goal is None else ("yes" if seconds is not None and seconds <= goal else "NO")
        if goal is not None:
            met[tier][0] += ok == "yes"
            met[tier][1] += 1
        # Within 5 ms both are the cost of starting a process: a tie.
        quicker = ""
        if seconds is not None:
            if c_seconds is None or seconds < c_seconds - 0.005:
                quicker = "yes"
            elif seconds <= c_seconds + 0.005:
                quicker = "tie"
            else:
                quicker = "no"
            faster[quicker] += 1
        shown = fmt(seconds, 3) if seconds is not None else f"> {args.cap:.0f}"
        c_shown = fmt(c_seconds, 3) if c_seconds is not None else f"> {args.cliquer_cap:.0f}"
        print(f"| {name} | {n} | {tier or ''} | {colours(out) if seconds is not None else ''} | {shown} | {ok} | "
              f"{c_shown} | {quicker} |", flush=True)
    print()
    for tier, (good, total) in met.items():
        if total:
            print(f"- tier {tier}: {good} of {total} within the goal")
    print(f"- whole colouring against Cliquer's single maximum set, of {sum(faster.values())} finished runs: "
          f"faster on {faster['yes']}, within 5 ms (both at process start-up cost) on {faster['tie']}, "
          f"slower on {faster['no']}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "release"))
    parser.add_argument("--graphs", default=os.path.join(here, "..", "..", "shared", "graphs", "dimacs"))
    parser.add_argument("--sections", default="enum,ladder")
    parser.add_argument("--cap", type=float, default=60)
    parser.add_argument("--cliquer-cap", type=float, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tiers", default="1,2")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        if "enum" in args.sections:
            section_enumeration(args, tmp)
        if "ladder" in args.sections:
            section_ladder(args, tmp)


if __name__ == "__main__":
    sys.exit(main())
