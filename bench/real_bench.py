#!/usr/bin/env python3
"""Real graphs: the whole colouring against the best exact solvers' one maximum set.

Reads the graphs of ../shared/graphs/real (PACE 2019 exact track `.gr`, DIMACS road networks
`.gr`, SNAP edge lists; xz-compressed) and the published independence numbers of its README.
Each graph is unpacked once into a work directory (--work, default a temporary one) in the
layouts the programs read: a DIMACS edge file (SNAP ids relabelled in numeric order, so the
report's order is the same as for the original file), a PACE `.gr` file and a METIS file.

Per graph: hueweaver's whole-process wall seconds for the whole colouring (median of --runs,
capped at --cap), its peak resident memory (GNU time, first run) against the bound of 30 MB
+ 150 bytes x (nodes + edges), the number of colours, and a check of the report: every class
independent, the classes disjoint and covering every node, and the first class as large as the
published maximum (where there is one). Every class's maximality is not checked here (the
tests do that on small graphs); a first class below the published size is flagged.

Peers, each run on the same graph under the same cap, only when their path is given:
  HUEWEAVER_PEER_KAMIS    KaMIS's exact `weighted_branch_reduce` (unit weights), on the METIS
                          file; its seconds count only when it ends within the cap with the
                          published size (or, without one, at all)
  HUEWEAVER_PEER_PACE     the PACE 2019 winner's solver, PACE `.gr` on standard input; it
                          prints a proven minimum vertex cover, so alpha = nodes - cover
Nothing of them is part of this project: build them elsewhere and point the variables at the
binaries. hueweaver is given the DIMACS file unless --native, which gives it the original
compressed file as it comes.

  bench/real_bench.py --only 'vc-exact_00*' --cap 10
  bench/real_bench.py --sets snap --cap 60 --runs 3
  bench/real_bench.py --baseline /work/baseline/hueweaver-OLD --sets pace --cap 60

usage: bench/real_bench.py [--build build/release] [--binary PATH] [--baseline PATH] [--real DIR]
                           [--sets pace,snap,road] [--cap S] [--runs N] [--only PATTERNS]
                           [--skip PATTERNS] [--work DIR] [--threads N] [--native]
"""
import argparse
import datetime
import fnmatch
import lzma
import os
import platform
import re
import statistics
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ left in bench/ by the import below
from bench_runs import run_once  # noqa: E402  (the capped, timed run of one command)

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
MIB = 1 << 20


def find_real(given):
    for d in [given, os.path.join(REPO, "..", "shared", "graphs", "real"), "/work/shared/graphs/real"]:
        if d and os.path.isdir(d):
            return os.path.abspath(d)
    sys.exit("real_bench: no real graphs directory (--real DIR)")


def published_alpha(real):
    """{graph name: alpha} from the README's tables (rows with an alpha column)."""
    alpha = {}
    with open(os.path.join(real, "README.md")) as f:
        header = None
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not line.startswith("|"):
                header = None
                continue
            if header is None:
                header = [c.lower() for c in cells]
                continue
            if set(line.strip()) <= set("|-: "):
                continue
            col = next((i for i, h in enumerate(header) if h.startswith("alpha")), None)
            if col is None or col >= len(cells):
                continue
            value = cells[col].replace(",", "")
            name = cells[0].split(" ")[0]
            if value.isdigit():
                alpha[name] = int(value)
    return alpha


def read_graph(path):
    """(n, sorted distinct edges (a < b) over 1..n) of a PACE/road `.gr` or SNAP file."""
    opener = lzma.open if path.endswith(".xz") else open
    edges = set()
    n = None
    with opener(path, "rt") as f:
        for line in f:
            s = line.split()
            if not s or s[0][0] in "c#%":
                continue
            if s[0] == "p":
                n = int(s[2])
                continue
            a, b = int(s[0]), int(s[1])
            if a != b:
                edges.add((min(a, b), max(a, b)))
    if n is None:  # SNAP: the ids that occur, in numeric order, become 1..k
        ids = sorted({x for e in edges for x in e})
        rank = {v: i + 1 for i, v in enumerate(ids)}
        n = len(ids)
        edges = {(rank[a], rank[b]) for a, b in edges}
    return n, sorted(edges)


class Graph:
    def __init__(self, name, source, work):
        self.name = name
        self.source = source
        stem = os.path.join(work, name)
        self.col, self.gr, self.metis = stem + ".col", stem + ".gr", stem + ".graph"
        if not all(os.path.exists(p) for p in (self.col, self.gr, self.metis)):
            n, edges = read_graph(source)
            with open(self.col, "w") as f:
                f.write(f"p edge {n} {len(edges)}\n")
                f.writelines(f"e {a} {b}\n" for a, b in edges)
            with open(self.gr, "w") as f:
                f.write(f"p td {n} {len(edges)}\n")
                f.writelines(f"{a} {b}\n" for a, b in edges)
            adj = [[] for _ in range(n + 1)]
            for a, b in edges:
                adj[a].append(b)
                adj[b].append(a)
            with open(self.metis, "w") as f:
                f.write(f"{n} {len(edges)}\n")
                for v in range(1, n + 1):
                    f.write(" ".join(map(str, sorted(adj[v]))) + "\n")
        with open(self.col) as f:
            _, _, n, m = f.readline().split()
        self.n, self.m = int(n), int(m)

    def id_rank(self):
        """{the source file's node id: 1..n} for an edge list (ids in numeric order, as the
        program numbers them), or None for files whose ids are already 1..n."""
        opener = lzma.open if self.source.endswith(".xz") else open
        ids = set()
        with opener(self.source, "rt") as f:
            for line in f:
                s = line.split()
                if not s or s[0][0] in "c%#":
                    continue
                if s[0] == "p":
                    return None
                if s[0] != s[1]:
                    ids.update((int(s[0]), int(s[1])))
        return {v: i + 1 for i, v in enumerate(sorted(ids))}

    def edges(self):
        with open(self.col) as f:
            f.readline()
            for line in f:
                _, a, b = line.split()
                yield int(a), int(b)


def check_report(graph, out, native=False):
    """(colours, first class size, problem or None) of a hueweaver report; native: the report
    of the original file, whose edge-list ids are mapped to 1..n first."""
    text = out.decode("ascii", "replace").splitlines()
    classes = [list(map(int, line.split(":", 1)[1].split())) for line in text
               if line.startswith("Nodes with common color:")]
    colours = next((int(line.split(":")[1]) for line in text if line.startswith("Number of colors:")), None)
    if colours is None or colours != len(classes):
        return None, None, "no report"
    rank = graph.id_rank() if native else None
    if rank is not None:
        classes = [[rank.get(v, 0) for v in members] for members in classes]
    colour = [0] * (graph.n + 1)
    for c, members in enumerate(classes, 1):
        for v in members:
            if not 1 <= v <= graph.n or colour[v]:
                return colours, len(classes[0]), f"node {v} twice or out of range"
            colour[v] = c
    if not all(colour[1:]):
        return colours, len(classes[0]), "a node without a class"
    for a, b in graph.edges():
        if colour[a] == colour[b]:
            return colours, len(classes[0]), f"edge {a}-{b} inside class {colour[a]}"
    return colours, len(classes[0]), None


def run_hueweaver(binary, graph, args, env):
    times, first = [], None
    path = graph.source if args.native else graph.col
    for i in range(args.runs):
        seconds, peak, status, out = run_once([binary, path], args.cap, memory=i == 0, env=env)
        if seconds is None:
            return None, first
        if i == 0:
            first = (peak, status, out)
        times.append(seconds)
    return statistics.median(times), first


def run_kamis(path, graph, cap):
    seconds, _, status, out = run_once([path, graph.metis, f"--time_limit={cap}", "--console_log"], cap + 5)
    if seconds is None or status != 0:
        return None, None
    m = re.search(rb"MIS_weight (\d+)", out)
    # It stops at its time limit with the best set so far: only an answer well inside the cap
    # counts as proven.
    return (seconds if seconds < cap else None), (int(m.group(1)) if m else None)


def run_pace(path, graph, cap):
    seconds, _, status, out = run_once([path], cap, stdin=graph.gr)
    if seconds is None or status != 0:
        return None, None
    m = re.search(rb"s vc (\d+) (\d+)", out)
    return seconds, (graph.n - int(m.group(2)) if m else None)


def fmt(seconds, cap):
    return f"> {cap:g}" if seconds is None else f"{seconds:.3g}"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(REPO, "build", "release"))
    ap.add_argument("--binary", help="the hueweaver to measure (default BUILD/hueweaver)")
    ap.add_argument("--baseline")
    ap.add_argument("--real")
    ap.add_argument("--sets", default="pace,snap,road")
    ap.add_argument("--cap", type=float, default=60)
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--only")
    ap.add_argument("--skip")
    ap.add_argument("--work")
    ap.add_argument("--threads", type=int)
    ap.add_argument("--native", action="store_true")
    args = ap.parse_args()

    real = find_real(args.real)
    alpha = published_alpha(real)
    work = args.work or tempfile.mkdtemp(prefix="real_bench_")
    os.makedirs(work, exist_ok=True)
    binary = args.binary or os.path.join(args.build, "hueweaver")
    if not os.access(binary, os.X_OK):
        sys.exit(f"real_bench: no program at {binary}")
    env = dict(os.environ)
    if args.threads:
        env["HUEWEAVER_THREADS"] = str(args.threads)
    kamis, pace = os.environ.get("HUEWEAVER_PEER_KAMIS"), os.environ.get("HUEWEAVER_PEER_PACE")

    def wanted(name):
        def match(patterns):
            return any((fnmatch.fnmatch(name, p) if any(c in p for c in "*?[") else p in name)
                       for p in patterns.split(","))
        return (not args.only or match(args.only)) and not (args.skip and match(args.skip))

    dirs = {"pace": "pace2019", "snap": "snap", "road": "road"}
    sources = []
    for s in args.sets.split(","):
        d = os.path.join(real, dirs[s])
        for f in sorted(os.listdir(d)):
            name = re.sub(r"\.(gr|txt)\.xz$", "", f)
            if wanted(name):
                sources.append((s, name, os.path.join(d, f)))

    print(f"# real_bench {datetime.date.today()} on {platform.node()} ({os.cpu_count()} cores)")
    print(f"command: {' '.join(sys.argv)}; cap {args.cap:g} s, median of {args.runs}; "
          f"threads {args.threads or 'default'}\n")
    cols = ["graph", "nodes", "edges", "alpha", "hueweaver s", "colours", "first class", "check", "peak MB",
            "within bound"]
    if args.baseline:
        cols += ["baseline s", "same report"]
    if kamis:
        cols += ["KaMIS s"]
    if pace:
        cols += ["PACE winner s"]
    print("| " + " | ".join(cols) + " |")
    print("|" + "---|" * len(cols))
    finished = 0
    for s, name, path in sources:
        g = Graph(name, path, work)
        seconds, first = run_hueweaver(binary, g, args, env)
        a = alpha.get(name)
        row = [name, str(g.n), str(g.m), str(a) if a else ""]
        colours = size = problem = None
        if seconds is not None:
            peak, status, out = first
            colours, size, problem = check_report(g, out, args.native)
            if problem is None and a is not None and size != a:
                problem = f"first class {size}, published {a}"
            ok = problem is None and status == 0
            finished += ok
            bound = 30 * MIB + 150 * (g.n + g.m)
            row += [fmt(seconds, args.cap), str(colours), str(size), "ok" if ok else (problem or f"status {status}"),
                    f"{peak / 1024:.0f}" if peak else "", ("yes" if peak * 1024 <= bound else "NO") if peak else ""]
        else:
            row += [fmt(None, args.cap), "", "", "", "", ""]
        if args.baseline:
            bs, bfirst = run_hueweaver(args.baseline, g, args, env)
            same = "" if bs is None or seconds is None else ("yes" if bfirst[2] == first[2] else "NO")
            row += [fmt(bs, args.cap), same]
        if kamis:
            ks, kalpha = run_kamis(kamis, g, args.cap)
            bad = ks is not None and a is not None and kalpha != a
            row += [fmt(None if bad else ks, args.cap) + (f" (best {kalpha})" if ks is None and kalpha else "")]
        if pace:
            ps, palpha = run_pace(pace, g, args.cap)
            bad = ps is not None and a is not None and palpha != a
            row += [fmt(None if bad else ps, args.cap) + (" (wrong size)" if bad else "")]
        print("| " + " | ".join(row) + " |", flush=True)
    print(f"\ncoloured whole within {args.cap:g} s, checked: {finished} of {len(sources)}")


if __name__ == "__main__":
    main()
