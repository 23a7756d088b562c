#!/usr/bin/env python3
"""Sparse graphs at scale: benchmarks that print markdown tables (machine, date and command on top).

Sections (--sections, comma-separated; default scale,cbc,tier3; --ladder adds ladder):

  scale   generated sparse graphs (bench/graph_gen.py, seed 1): random trees, recursive and
          uniform, of 10^4, 10^5 and 10^6 nodes, in generation order and shuffled; grids
          100x100 and 300x300, row by row and shuffled; unit-disk graphs of average degree 6
          with 1,000, 1,500 and 10^4 points, in generation order and sorted by x; G(n, m) with
          (300, 750) and (1000, 1500). Per case: whole-process wall seconds (median of --runs,
          default 3; the first run goes under GNU time for the peak resident memory), the
          number of colours, and whether the peak stays within 30 MB + 150 bytes x (nodes +
          edges). MB here is 2^20 bytes, as in GNU time's kilobytes / 1024.
  cbc     one maximum independent set by CBC (the edge formulation as a CPLEX LP file:
          maximise the sum of x_v, x_u + x_v <= 1 per distinct edge, x binary; `cbc FILE.lp
          solve`) beside hueweaver's whole colouring report, on the unit-disk graphs of 1,500
          and 10^4 points and the shared ash331GPIA, will199GPIA and DSJR500.1. The sizes
          compared: the objective CBC proves and hueweaver's first class, which is a maximum
          independent set of the whole graph. Installs coinor-cbc when cbc is missing and
          this runs as root.
  tier3   every tier 3 graph of the shared graphs' README table: finished within the cap,
          seconds, colours. Each graph past the cap is run again under `mis_bench --verbose`
          (--mis-bench, default BUILD/bench/mis_bench: the same engine, one line per class with
          the seconds since loading), killed at --long-cap (600 s): the classes finished within
          the cap and before the kill, with the nodes they colour. --no-long leaves these runs out.
  ladder  every tier 1 and tier 2 graph of that table, hueweaver against --baseline (one run
          each unless --runs), with totals per tier and the graphs more than 20 % slower.
  threads every tier 1, 2 and 3 graph of that table, run once with HUEWEAVER_THREADS=1; those
          taking at least --min-seconds (2) and finishing within the cap (60 s) are run --runs
          (3) rounds of HUEWEAVER_THREADS=1, 2 (--thread-counts) in turn: median seconds per
          count, the speed-up against 1 thread (median of the rounds' ratios), and whether every
          report is byte-identical to the 1-thread one; the median speed-up over the graphs.

--threads N runs the hueweaver under test and the baseline (not CBC) with HUEWEAVER_THREADS=N,
and mis_bench with the same count; without it the caller's environment is left as it is
(mis_bench, whose own default is 1 thread, then gets hueweaver's: the caller's value, else
every hardware thread). The threads section sets its own counts.

--baseline PATH runs every selected case of every section with that binary as well (runs of
the two interleaved, so both see the same machine load): both times, the ratio new / old,
and whether the two reports (the whole standard output) are byte-identical.

The caps (--cap) are 120 s for scale, cbc and ladder and 60 s for tier3 and threads unless given; a run
past the cap is killed and shown as "> cap". --only / --skip take comma-separated patterns,
matched against the case or graph names as shell globs or, without glob characters, as
substrings; --sizes small leaves out the 10^6-node trees. Generated graphs and LP files go to
a temporary directory, or to --keep DIR. The shared DIMACS files are read where they are.

Quick check of every section (a few minutes at most, even with a slow engine):

  bench/sparse_bench.py --sizes small --cap 5 --runs 1 --only 'tree-*-1e4*,grid-100x100*,udg-1500*,gnm-300-*,DSJR500.1,homer,r250.1'
  bench/sparse_bench.py --sections ladder --baseline /work/baseline/hueweaver-90f1648 --only 'myciel*,queen1*'
  bench/sparse_bench.py --sections threads --only 'le450_25a,DSJR500.1' --runs 1
  bench/sparse_bench.py --sections tier3 --only le450_15a --cap 5 --long-cap 20

usage: bench/sparse_bench.py [--build build/release] [--baseline PATH] [--graphs DIR]
                             [--sections scale,cbc,tier3,ladder,threads] [--ladder] [--runs N]
                             [--cap S] [--sizes small|all] [--only PATTERNS] [--skip PATTERNS]
                             [--keep DIR] [--threads N] [--thread-counts LIST] [--min-seconds S]
                             [--long-cap S] [--no-long] [--mis-bench PATH]
"""
import argparse
import datetime
import fnmatch
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ left in bench/ by the import below
import graph_gen  # noqa: E402
from bench_runs import (  # noqa: E402
    GNU_TIME, colours, first_class_size, last_line, measure, mib, ratio, read_dimacs, read_graph_table,
    run_lines, run_once, same_report, secs)

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
SHARED_GRAPHS = "/work/shared/graphs/dimacs"
MIB = 1 << 20


# ---------------------------------------------------------------------------------------------
# Selection and output


class Bench:
    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.program = os.path.join(args.build, "hueweaver")
        self.binaries = [self.program] + ([args.baseline] if args.baseline else [])
        # --threads goes to the baseline as well: left to the caller's environment, it ran on
        # every hardware thread beside a binary on two, and took the cores the other runs needed.
        # A binary older than the variable ignores it.
        env = thread_env(args.threads) if args.threads else None
        self.envs = [env] * len(self.binaries)

    def measure(self, path, cap, runs, memory=False):
        """One Run per binary (the one under test first), as measure() above."""
        return measure(self.binaries, path, cap, runs, memory=memory, envs=self.envs)

    def selected(self, name):
        def hit(pattern):
            pattern = pattern.strip()
            if any(c in pattern for c in "*?["):
                return fnmatch.fnmatchcase(name, pattern)
            return pattern in name
        only = [p for p in (self.args.only or "").split(",") if p.strip()]
        skip = [p for p in (self.args.skip or "").split(",") if p.strip()]
        return (not only or any(hit(p) for p in only)) and not any(hit(p) for p in skip)

    def cap(self, default):
        return self.args.cap if self.args.cap is not None else default

    def runs(self, default):
        return self.args.runs if self.args.runs is not None else default

    def baseline_head(self):
        return " old s | new / old | same report |" if self.args.baseline else ""

    def baseline_rule(self):
        return "---|---|---|" if self.args.baseline else ""

    def baseline_cells(self, results, cap):
        if not self.args.baseline:
            return ""
        new, old = results
        return f" {secs(old.seconds, cap)} | {ratio(new.seconds, old.seconds)} | {same_report(new, old)} |"


def thread_env(count):
    """This process's environment with HUEWEAVER_THREADS set to count."""
    return dict(os.environ, HUEWEAVER_THREADS=str(count))


def engine_threads(args):
    """The thread count the binary under test runs with, as hueweaver reads it: --threads, else
    the caller's HUEWEAVER_THREADS, else every hardware thread."""
    return args.threads or os.environ.get("HUEWEAVER_THREADS") or str(os.cpu_count() or 1)


def header(args):
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), cpu)
    except OSError:
        pass
    mem = ""
    try:
        with open("/proc/meminfo") as f:
            kib = next(int(l.split()[1]) for l in f if l.startswith("MemTotal"))
        mem = f", {kib / MIB:.0f} GiB"
    except (OSError, StopIteration):
        pass
    load = ", load average %.2f %.2f %.2f at start" % os.getloadavg()
    commit = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", "HEAD"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True).stdout.strip() or "unknown"
    command = shlex.join(["bench/sparse_bench.py"] + sys.argv[1:])
    print("# Sparse graphs at scale\n")
    print(f"- Machine: {platform.node()}, {cpu}, {os.cpu_count()} cores{mem}, "
          f"Linux {platform.release()}{load}")
    print(f"- Date: {datetime.datetime.now().astimezone().strftime('%Y-%m-%d %H:%M %Z')}")
    print(f"- Command: `{command}`")
    print(f"- Binary: `{args.build}/hueweaver` (checkout at {commit})"
          + (f"; baseline: `{args.baseline}`" if args.baseline else ""))
    if args.threads:
        threads = f"HUEWEAVER_THREADS={args.threads} (--threads)"
    elif "HUEWEAVER_THREADS" in os.environ:
        threads = f"HUEWEAVER_THREADS={os.environ['HUEWEAVER_THREADS']} from the environment"
    else:
        threads = f"HUEWEAVER_THREADS unset: every hardware thread ({os.cpu_count()})"
    print(f"- Threads: {threads}"
          + ("; the baseline likewise" if args.baseline and args.threads else "")
          + ("; the threads section sets its own counts" if "threads" in args.section_list else ""))
    print()


# ---------------------------------------------------------------------------------------------
# Sections


def scale_cases(sizes):
    """(name, family, sizes, order, big) of the scale section, in table order."""
    cases = []
    for family in ("tree-recursive", "tree-uniform"):
        for n, label in ((10**4, "1e4"), (10**5, "1e5"), (10**6, "1e6")):
            for order in ("as-is", "shuffled"):
                name = f"{family}-{label}" + ("-shuffled" if order == "shuffled" else "")
                cases.append((name, family, [str(n)], order, n >= 10**6))
    for a in (100, 300):
        for order in ("as-is", "shuffled"):
            name = f"grid-{a}x{a}" + ("-shuffled" if order == "shuffled" else "")
            cases.append((name, "grid", [str(a), str(a)], order, False))
    for n in (1000, 1500, 10**4):
        for order in ("as-is", "sorted-x"):
            name = f"udg-{n}-d6" + ("-sorted-x" if order == "sorted-x" else "")
            cases.append((name, "udg", [str(n), "6"], order, False))
    for n, m in ((300, 750), (1000, 1500)):
        cases.append((f"gnm-{n}-{m}", "gnm", [str(n), str(m)], "as-is", False))
    if sizes == "small":
        cases = [c for c in cases if not c[4]]
    return cases


def generated(bench, name, family, sizes, order):
    """Path, node count and edge count of a generated graph (seed 1), written to the work directory."""
    n, edges = graph_gen.generate(family, sizes, 1, order)
    path = os.path.join(bench.workdir, name + ".col")
    graph_gen.write_graph(path, n, edges, "dimacs",
                          f"graph_gen.py {family} {' '.join(sizes)} --seed 1 --order {order}")
    return path, n, edges


def section_scale(bench):
    cap, runs = bench.cap(120), bench.runs(3)
    cases = [c for c in scale_cases(bench.args.sizes) if bench.selected(c[0])]
    print("## Scale: generated sparse graphs\n")
    print(f"Whole process, wall seconds (median of {runs}), capped at {cap:g} s; peak resident memory "
          "of the first run (GNU time); bound = 30 MB + 150 bytes x (nodes + edges), MB = 2^20 bytes. "
          "Seed 1; a shuffled or sorted case is the same graph as the one above it, renumbered.\n")
    if not cases:
        print("(no case selected)\n")
        return
    print("| case | nodes | edges | colours | seconds | peak MB | bound MB | within bound |"
          + bench.baseline_head())
    print("|---|---|---|---|---|---|---|---|" + bench.baseline_rule())
    within, finished, failures = 0, 0, []
    for name, family, sizes, order, _ in cases:
        path, n, edges = generated(bench, name, family, sizes, order)
        m = len(edges)
        del edges
        results = bench.measure(path, cap, runs, memory=True)
        new = results[0]
        bound = 30 * MIB + 150 * (n + m)
        ok = "—"
        if not new.capped and new.status != 0:
            failures.append((name, new))
        elif new.peak_kib is not None and not new.capped:
            finished += 1
            ok = "yes" if new.peak_kib * 1024 <= bound else "NO"
            within += ok == "yes"
        print(f"| {name} | {n} | {m} | {colours(new)} | {secs(new.seconds, cap)} | {mib(new.peak_kib)} | "
              f"{bound / MIB:.1f} | {ok} |" + bench.baseline_cells(results, cap), flush=True)
    print(f"\n- within the memory bound: {within} of {finished} finished runs")
    for name, run in failures:
        print(f"- {name}: exit {run.status}, last line `{last_line(run)}`")
    print()


def write_lp(path, name, n, edges):
    """The edge formulation of a maximum independent set, CPLEX LP format.

    A self-loop v v becomes x_v <= 0: such a node is in no independent set.
    """
    lines = [f"\\ maximum independent set of {name}: edge formulation", "Maximize"]
    terms = [f"x{v}" for v in range(1, n + 1)]
    for i in range(0, len(terms), 10):
        lines.append((" obj: " if i == 0 else "  + ") + " + ".join(terms[i:i + 10]))
    lines.append("Subject To")
    for k, (u, v) in enumerate(edges, 1):
        lines.append(f" e{k}: x{u} + x{v} <= 1" if u != v else f" e{k}: x{u} <= 0")
    lines.append("Binary")
    for i in range(0, len(terms), 10):
        lines.append(" " + " ".join(terms[i:i + 10]))
    lines.append("End")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def find_cbc():
    """Path of cbc; installs coinor-cbc when it is missing and this runs as root, else None."""
    path = shutil.which("cbc")
    if path or os.geteuid() != 0 or not shutil.which("apt-get"):
        return path
    print("cbc is missing: apt-get install -y coinor-cbc", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    quiet = {"stdout": sys.stderr, "stderr": sys.stderr, "env": env}
    if subprocess.run(["apt-get", "install", "-y", "coinor-cbc"], **quiet).returncode != 0:
        subprocess.run(["apt-get", "update"], **quiet)
        subprocess.run(["apt-get", "install", "-y", "coinor-cbc"], **quiet)
    return shutil.which("cbc")


def run_cbc(cbc, lp, cap):
    """(wall seconds or None, proven optimum or None) of `cbc LP solve`."""
    seconds, _, _, out = run_once([cbc, lp, "solve"], cap)
    if seconds is None:
        return None, None
    text = out.decode(errors="replace")
    m = re.search(r"Objective value:\s+(-?[\d.]+)", text)
    if "Result - Optimal solution found" not in text or not m:
        return seconds, None
    return seconds, abs(round(float(m.group(1))))


def section_cbc(bench):
    cap, runs = bench.cap(120), bench.runs(1)
    print("## One maximum independent set by CBC against the whole colouring\n")
    print(f"CBC: `cbc FILE.lp solve` on the edge formulation, one run, capped at {cap:g} s, wall seconds "
          "including reading the LP file. hueweaver: the whole colouring report, wall seconds "
          f"(median of {runs}); its first class is a maximum independent set of the whole graph, "
          "so its size is α.\n")
    cases = [(f"udg-{n}-d6", ("udg", [str(n), "6"])) for n in (1500, 10**4)]
    cases += [(g, None) for g in ("ash331GPIA", "will199GPIA", "DSJR500.1")]
    cases = [c for c in cases if bench.selected(c[0])]
    if not cases:
        print("(no case selected)\n")
        return
    cbc = find_cbc()
    if cbc is None:
        print("CBC is not installed: run `sudo apt-get install coinor-cbc` (Debian/Ubuntu), "
              "or run this script as root to have it installed.\n")
        return
    print("| graph | nodes | edges | CBC s | CBC α (proven) | hueweaver s | colours | hueweaver α | agree |"
          + bench.baseline_head())
    print("|---|---|---|---|---|---|---|---|---|" + bench.baseline_rule())
    for name, gen in cases:
        if gen:
            path, n, edges = generated(bench, name, gen[0], gen[1], "as-is")
        else:
            path = os.path.join(bench.args.graphs, name + ".col")
            if not os.path.exists(path):
                print(f"| {name} | missing: {path} | | | | | | | |")
                continue
            n, edges = read_dimacs(path)
        lp = os.path.join(bench.workdir, name + ".lp")
        write_lp(lp, name, n, edges)
        c_seconds, c_alpha = run_cbc(cbc, lp, cap)
        results = bench.measure(path, cap, runs)
        new = results[0]
        alpha = first_class_size(new)
        agree = "—" if alpha is None or c_alpha is None else ("yes" if alpha == c_alpha else "NO")
        shown_alpha = "—" if c_alpha is None else str(c_alpha)
        print(f"| {name} | {n} | {len(edges)} | {secs(c_seconds, cap)} | {shown_alpha} | "
              f"{secs(new.seconds, cap)} | {colours(new)} | {'—' if alpha is None else alpha} | {agree} |"
              + bench.baseline_cells(results, cap), flush=True)
    print()


def shared_graph(bench, name):
    path = os.path.join(bench.args.graphs, name + ".col")
    return path if os.path.exists(path) else None


CLASS_LINE = re.compile(r"^\s*class (\d+): size (\d+), ([\d.]+) s,")


def class_progress(lines, cap=None):
    """(classes, nodes coloured) of mis_bench --verbose's `class K: size S, T s, ...` lines,
    only those with T <= cap when a cap is given."""
    classes = nodes = 0
    for line in lines:
        m = CLASS_LINE.match(line)
        if m and (cap is None or float(m.group(3)) <= cap):
            classes += 1
            nodes += int(m.group(2))
    return classes, nodes


def duration(seconds):
    """60 -> "60 s", 600 -> "10 min", 90 -> "90 s"."""
    if seconds >= 120 and seconds % 60 == 0:
        return f"{seconds / 60:g} min"
    return f"{seconds:g} s"


def long_run(bench, path, cap, long_cap):
    """The two progress cells of a graph past the cap: mis_bench --verbose, killed at long_cap;
    "classes (nodes coloured)" with T <= cap, and all of them at the kill (or at the end)."""
    lines, killed, status = run_lines([bench.args.mis_bench, "--verbose", path], long_cap,
                                      env=thread_env(engine_threads(bench.args)))
    at_cap = "%d (%d)" % class_progress(lines, cap)
    classes, nodes = class_progress(lines)
    if killed:
        return at_cap, f"{classes} ({nodes})"
    if status != 0:
        return at_cap, f"{classes} ({nodes}), exit {status}"
    last = [float(m.group(3)) for m in map(CLASS_LINE.match, lines) if m]
    return at_cap, f"{classes} ({nodes}), all by {last[-1] if last else 0:.1f} s"


def section_tier3(bench):
    cap, runs = bench.cap(60), bench.runs(1)
    long_cap = None if bench.args.no_long else bench.args.long_cap
    rows = [r for r in read_graph_table(bench.args.graphs) if r[2] == 3 and bench.selected(r[0])]
    print("## Tier 3\n")
    print(f"The whole colouring report, capped at {cap:g} s, wall seconds (median of {runs}).", end="")
    if long_cap:
        print(f" A graph past the cap is run again under `mis_bench --verbose` (the same engine, "
              f"HUEWEAVER_THREADS={engine_threads(bench.args)}), killed at {long_cap:g} s: the classes "
              f"it finished within {cap:g} s and before the kill, with the nodes they colour "
              "(its clock starts once the graph is loaded). \"all by T s\": it coloured the whole "
              "graph before the kill.", end="")
    print("\n")
    if not rows:
        print("(no case selected)\n")
        return
    long_head = (f" classes at {duration(cap)} (nodes coloured) | classes at {duration(long_cap)} "
                 "(nodes coloured) |") if long_cap else ""
    long_rule = "---|---|" if long_cap else ""
    long_blank = " | |" if long_cap else ""
    print("| graph | nodes | finished | seconds | colours |" + long_head + bench.baseline_head())
    print("|---|---|---|---|---|" + long_rule + bench.baseline_rule())
    finished = 0
    for name, nodes, _ in rows:
        path = shared_graph(bench, name)
        if path is None:
            print(f"| {name} | {nodes} | missing file | | |" + long_blank)
            continue
        results = bench.measure(path, cap, runs)
        new = results[0]
        done = not new.capped and new.status == 0
        finished += done
        long_cells = ""
        if long_cap:
            long_cells = " — | — |"
            if new.capped:
                long_cells = " %s | %s |" % long_run(bench, path, cap, long_cap)
        print(f"| {name} | {nodes} | {'yes' if done else 'no'} | {secs(new.seconds, cap)} | {colours(new)} |"
              + long_cells + bench.baseline_cells(results, cap), flush=True)
    print(f"\n- finished within {cap:g} s: {finished} of {len(rows)}\n")


def section_threads(bench):
    cap, runs, least = bench.cap(60), bench.runs(3), bench.args.min_seconds
    counts = bench.args.thread_counts
    others = [k for k in counts if k != 1]
    rows = [r for r in read_graph_table(bench.args.graphs) if r[2] in (1, 2, 3) and bench.selected(r[0])]
    print("## Threads\n")
    print(f"The whole colouring report of `{bench.program}` with HUEWEAVER_THREADS = "
          f"{', '.join(map(str, counts))}. Each selected graph of tiers 1 to 3 is run once with 1 thread; those "
          f"taking at least {least:g} s and finishing within {cap:g} s are measured: {runs} round{'s' if runs > 1 else ''}, each "
          "running every thread count once in turn, wall seconds (median), the speed-up of k threads "
          "as the median of the rounds' ratios (1-thread seconds / k-thread seconds), and whether "
          "every report (standard output and exit status) is byte-identical to the first 1-thread "
          "report.\n")
    print(f"- cores: {os.cpu_count()} (os.cpu_count())")
    if not rows:
        print("\n(no case selected)\n")
        return
    chosen, quick, capped, failed, missing = [], 0, [], [], []
    for name, nodes, tier in rows:
        path = shared_graph(bench, name)
        if path is None:
            missing.append(name)
            continue
        seconds, _, status, out = run_once([bench.program, path], cap, env=thread_env(1))
        if seconds is None:
            capped.append(name)
        elif status != 0:
            failed.append(f"{name} (exit {status})")
        elif seconds < least:
            quick += 1
        else:
            chosen.append((name, tier, nodes, path, out))
    listed = lambda names: f"{len(names)}" + (f" ({', '.join(names)})" if names else "")
    print(f"- screened with 1 thread: {len(rows)} graph{'s' if len(rows) > 1 else ''}; under {least:g} s: {quick}; past {cap:g} s: "
          f"{listed(capped)}; failed: {listed(failed)}; missing files: {listed(missing)}; "
          f"measured: {len(chosen)}\n")
    if not chosen:
        print("(no graph to measure)\n")
        return
    print("| graph | tier | nodes |" + "".join(f" {k} thread{'s' if k > 1 else ''} s |" for k in counts)
          + "".join(f" speed-up {k} |" for k in others) + " same reports |")
    print("|---|---|---|" + "---|" * (len(counts) + len(others)) + "---|")
    speedups = {k: [] for k in others}
    differ = []
    for name, tier, nodes, path, reference in chosen:
        times = {k: [] for k in counts}  # per round; None past the cap
        differs = set()
        for _ in range(runs):
            for k in counts:
                seconds, _, status, out = run_once([bench.program, path], cap, env=thread_env(k))
                times[k].append(seconds)
                if seconds is not None and (status != 0 or out != reference):
                    differs.add(k)
        cells = []
        for k in counts:
            done = [t for t in times[k] if t is not None]
            cells.append(secs(statistics.median(done)) if len(done) == runs
                         else f"> {cap:g} ({runs - len(done)} of {runs})")
        for k in others:
            pairs = [a / b for a, b in zip(times[1], times[k]) if a is not None and b is not None and b > 0]
            if pairs:
                speedups[k].append(statistics.median(pairs))
                cells.append(f"{speedups[k][-1]:.2f}")
            else:
                cells.append("—")
        if differs:
            differ.append(name)
        same = "NO (" + ", ".join(f"{k} thread{'s' if k > 1 else ''}" for k in sorted(differs)) + ")" \
            if differs else "yes"
        print(f"| {name} | {tier} | {nodes} | " + " | ".join(cells) + f" | {same} |", flush=True)
    print()
    for k in others:
        got = speedups[k]
        if got:
            print(f"- median speed-up with {k} threads over {len(got)} graph{'s' if len(got) > 1 else ''}: {statistics.median(got):.2f} "
                  f"(from {min(got):.2f} to {max(got):.2f})")
        else:
            print(f"- median speed-up with {k} threads: — (no graph with a finished pair)")
    print(f"- reports byte-identical on every graph: " + ("yes" if not differ else f"NO ({', '.join(differ)})"))
    print("- load average %.2f %.2f %.2f at the end\n" % os.getloadavg())


def slower(new, old):
    """More than 20 % slower, and by more than 5 ms (below that it is process start-up noise)."""
    if new.capped:
        return not old.capped
    if old.capped:
        return False
    return new.seconds > 1.2 * old.seconds and new.seconds - old.seconds > 0.005


def section_ladder(bench):
    cap, runs = bench.cap(120), bench.runs(1)
    print("## Tier 1 and 2 ladder against the baseline\n")
    if not bench.args.baseline:
        print("Needs `--baseline PATH` (the binary to compare against).\n")
        return
    rows = [r for r in read_graph_table(bench.args.graphs) if r[2] in (1, 2) and bench.selected(r[0])]
    print(f"The whole colouring report of both binaries, runs interleaved, wall seconds (median of {runs}), "
          f"capped at {cap:g} s. \"slower\" marks new > 1.2 x old and by more than 5 ms; such a graph is "
          "run again, both binaries interleaved at least 5 times, and the row shows that series.\n")
    if not rows:
        print("(no case selected)\n")
        return
    print("| graph | tier | nodes | colours | new s | old s | new / old | same report | slower |")
    print("|---|---|---|---|---|---|---|---|---|")
    totals = {}
    for name, nodes, tier in rows:
        path = shared_graph(bench, name)
        if path is None:
            print(f"| {name} | {tier} | {nodes} | missing file | | | | | |")
            continue
        new, old = bench.measure(path, cap, runs)
        flag = slower(new, old)
        note = "SLOWER" if flag else ""
        if flag and not new.capped:
            # One slow sample on a shared machine is often just another process's time
            # slice: a flag stands only if a longer interleaved series repeats it.
            again = max(5, 2 * runs)
            new, old = bench.measure(path, cap, again)
            flag = slower(new, old)
            note = f"{'SLOWER' if flag else 'no'} (rerun of {again})"
        same = same_report(new, old)
        t = totals.setdefault(tier, {"graphs": 0, "new": 0.0, "old": 0.0, "slower": [], "differ": [], "capped": []})
        t["graphs"] += 1
        if new.capped or old.capped:
            t["capped"].append(name)
        else:
            t["new"] += new.seconds
            t["old"] += old.seconds
        if flag:
            t["slower"].append(name)
        if same == "NO":
            t["differ"].append(name)
        print(f"| {name} | {tier} | {nodes} | {colours(new)} | {secs(new.seconds, cap)} | "
              f"{secs(old.seconds, cap)} | {ratio(new.seconds, old.seconds)} | {same} | "
              f"{note} |", flush=True)
    print("\n| tier | graphs | new s total | old s total | new / old | slower by > 20 % | reports differ | capped |")
    print("|---|---|---|---|---|---|---|---|")
    for tier in sorted(totals):
        t = totals[tier]
        listed = lambda names: f"{len(names)}" + (f" ({', '.join(names)})" if names else "")
        print(f"| {tier} | {t['graphs']} | {t['new']:.3f} | {t['old']:.3f} | {ratio(t['new'], t['old'])} | "
              f"{listed(t['slower'])} | {listed(t['differ'])} | {listed(t['capped'])} |")
    print("\nTotals leave out graphs where either binary hit the cap.\n")


# ---------------------------------------------------------------------------------------------


def thread_count(text):
    """A thread count as hueweaver reads HUEWEAVER_THREADS: decimal digits, at least 1."""
    text = text.strip()
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"not a whole number of at least 1: {text!r}")
    return int(text)


def thread_counts(text):
    """The comma-separated counts of the threads section, 1 first (the others are set against
    it), each once."""
    counts = [thread_count(t) for t in text.split(",") if t.strip()]
    return [1] + sorted(set(counts) - {1})


def main():
    parser = argparse.ArgumentParser(description="Sparse graphs at scale: benchmarks as markdown tables.",
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(REPO, "build", "release"),
                        help="build directory holding hueweaver (default: build/release)")
    parser.add_argument("--baseline", help="a second hueweaver binary to compare against")
    parser.add_argument("--graphs", help="directory of the shared DIMACS files "
                        "(default: ../shared/graphs/dimacs beside the checkout, else " + SHARED_GRAPHS + ")")
    parser.add_argument("--sections", default="scale,cbc,tier3", help="scale,cbc,tier3,ladder,threads")
    parser.add_argument("--ladder", action="store_true", help="add the ladder section")
    parser.add_argument("--runs", type=int, help="runs per case (default: 3 for scale, 1 elsewhere)")
    parser.add_argument("--cap", type=float, help="seconds per run (default: 120; 60 for tier3)")
    parser.add_argument("--sizes", choices=("small", "all"), default="all",
                        help="small leaves out the 10^6-node graphs")
    parser.add_argument("--only", help="comma-separated patterns: run only the matching cases")
    parser.add_argument("--skip", help="comma-separated patterns: leave out the matching cases")
    parser.add_argument("--keep", metavar="DIR", help="keep generated graphs and LP files in DIR")
    parser.add_argument("--threads", type=thread_count, metavar="N",
                        help="run the hueweaver under test and the baseline with HUEWEAVER_THREADS=N (default: the "
                        "caller's environment as it is)")
    parser.add_argument("--thread-counts", type=thread_counts, default="1,2", metavar="LIST",
                        help="threads section: the HUEWEAVER_THREADS values to compare (1 is always "
                        "included; default 1,2)")
    parser.add_argument("--min-seconds", type=float, default=2.0, metavar="S",
                        help="threads section: measure only graphs taking at least S seconds with "
                        "1 thread (default 2)")
    parser.add_argument("--long-cap", type=float, default=600.0, metavar="S",
                        help="tier3: seconds after which the mis_bench run of a graph past the cap "
                        "is killed (default 600)")
    parser.add_argument("--no-long", action="store_true",
                        help="tier3: no mis_bench runs on the graphs past the cap")
    parser.add_argument("--mis-bench", metavar="PATH",
                        help="the mis_bench binary for tier3 (default: BUILD/bench/mis_bench)")
    args = parser.parse_args()

    sections = [s.strip() for s in args.sections.split(",") if s.strip()]
    if args.ladder and "ladder" not in sections:
        sections.append("ladder")
    unknown = set(sections) - {"scale", "cbc", "tier3", "ladder", "threads"}
    if unknown:
        parser.error(f"unknown section(s): {', '.join(sorted(unknown))}")
    if args.runs is not None and args.runs < 1:
        parser.error("--runs must be at least 1")
    if args.long_cap <= 0:
        parser.error("--long-cap must be positive")
    args.section_list = sections
    if args.graphs is None:
        beside = os.path.normpath(os.path.join(REPO, "..", "shared", "graphs", "dimacs"))
        args.graphs = beside if os.path.isdir(beside) else SHARED_GRAPHS
    program = os.path.join(args.build, "hueweaver")
    if not os.access(program, os.X_OK):
        sys.exit(f"no {program}: build it first (cmake --preset release && cmake --build --preset release -j2)")
    if args.baseline and not os.access(args.baseline, os.X_OK):
        sys.exit(f"no baseline binary {args.baseline}")
    if args.mis_bench is None:
        args.mis_bench = os.path.join(args.build, "bench", "mis_bench")
    if "tier3" in sections and not args.no_long and not os.access(args.mis_bench, os.X_OK):
        sys.exit(f"no {args.mis_bench}: build it (the release preset builds bench/), give --mis-bench "
                 "PATH, or leave out the long runs with --no-long")
    if not os.access(GNU_TIME, os.X_OK):
        print(f"{GNU_TIME} is missing (apt-get install time): no memory figures", file=sys.stderr)

    header(args)
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        workdir_context = None
        workdir = args.keep
    else:
        workdir_context = tempfile.TemporaryDirectory(prefix="sparse_bench_")
        workdir = workdir_context.name
    try:
        bench = Bench(args, workdir)
        for name, section in (("scale", section_scale), ("cbc", section_cbc), ("tier3", section_tier3),
                              ("ladder", section_ladder), ("threads", section_threads)):
            if name in sections:
                section(bench)
    finally:
        if workdir_context:
            workdir_context.cleanup()


if __name__ == "__main__":
    sys.exit(main())
