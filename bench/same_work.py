#!/usr/bin/env python3
"""Whether a change kept the engine's work the same: node counts and reports, graph by graph.

  bench/same_work.py record DIR --hueweaver BIN --mis-bench BIN [--graphs DIR] [--jobs 2]
                                [--cap SECONDS] [--only NAME,...]
  bench/same_work.py compare OLD_DIR NEW_DIR

record writes, for each graph (default: every graph of tiers 1 and 2 of the shared README's table
and the tier 3 graphs that finish, see TIER3_FINISHING), three files into DIR:

  NAME.mis  mis_bench --verbose on one thread (HUEWEAVER_THREADS=1), every seconds figure masked:
            per class its size, the dense search's size and order nodes and queries, the sparse
            tie-break's and the exact solver's counters; then the summary row
  NAME.t1   hueweaver's standard output and exit status, HUEWEAVER_THREADS=1
  NAME.t2   the same with HUEWEAVER_THREADS=2

One graph per mis_bench process, as hueweaver runs one engine per process: the bitset search's
incremental bound starts after a count of nodes that an engine keeps across its classes.

compare prints the graphs whose files differ, the first differing line of each, and a summary;
exit status 0 when every file is identical. Standard library only.
"""

import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys

TIER3_FINISHING = [
    "3-FullIns_5", "5-FullIns_4", "DSJR500.1", "homer", "le450_15b", "le450_25a", "le450_25b",
    "le450_25c", "le450_25d", "le450_5c", "le450_5d", "r250.1",
]

SECONDS = re.compile(r"\d+\.\d+ s,")


def default_graphs_dir():
    here = pathlib.Path(__file__).resolve().parent
    beside = here.parent.parent / "shared" / "graphs"
    return beside if (beside / "dimacs").is_dir() else pathlib.Path("/work/shared/graphs")


def tier_graphs(graphs_dir, tiers):
    """Graph names of the README table's rows in the given tiers, in table order."""
    names = []
    for line in (graphs_dir / "README.md").read_text().splitlines():
        cells = [c.strip() for c in line.split("|")]
        if len(cells) > 7 and cells[5] in tiers:
            names.append(cells[1])
    return names


def mask_mis_bench(text):
    """mis_bench's output without its timings: the per-class seconds and the summary's column."""
    out = []
    for line in text.splitlines():
        line = SECONDS.sub("* s,", line)
        if not line.startswith(" ") and not line.startswith("graph "):
            fields = line.split()
            if len(fields) > 3:
                fields[3] = "*"
            line = " ".join(fields)
        out.append(line)
    return "\n".join(out) + "\n"


def run(cmd, threads, cap):
    env = dict(os.environ, HUEWEAVER_THREADS=str(threads))
    try:
        done = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=cap, check=False)
        return done.stdout.decode(errors="replace"), f"exit {done.returncode}"
    except subprocess.TimeoutExpired as e:
        partial = e.stdout.decode(errors="replace") if e.stdout else ""
        return partial, f"timed out after {cap} s"


def record_one(job):
    kind, name, path, args, out_dir = job
    if kind == "mis":
        text, status = run([args.mis_bench, "--verbose", str(path)], 1, args.cap)
        (out_dir / f"{name}.mis").write_text(mask_mis_bench(text) + status + "\n")
    else:
        threads = 1 if kind == "t1" else 2
        text, status = run([args.hueweaver, str(path)], threads, args.cap)
        (out_dir / f"{name}.{kind}").write_text(text + status + "\n")
    return f"{name}.{kind}: {status}"


def record(args):
    graphs_dir = pathlib.Path(args.graphs) if args.graphs else default_graphs_dir()
    names = args.only.split(",") if args.only else tier_graphs(graphs_dir, {"1", "2"}) + TIER3_FINISHING
    out_dir = pathlib.Path(args.dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    jobs = []
    for name in names:
        path = graphs_dir / "dimacs" / f"{name}.col"
        for kind in ("mis", "t1", "t2"):
            jobs.append((kind, name, path, args, out_dir))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for line in pool.map(record_one, jobs):
            print(line, flush=True)
    return 0


def compare(args):
    old_dir, new_dir = pathlib.Path(args.old), pathlib.Path(args.new)
    old_files = {p.name for p in old_dir.iterdir() if p.is_file()}
    new_files = {p.name for p in new_dir.iterdir() if p.is_file()}
    differing = []
    for name in sorted(old_files | new_files):
        if name not in old_files or name not in new_files:
            differing.append(name)
            print(f"{name}: only in {'NEW' if name in new_files else 'OLD'}")
            continue
        a = (old_dir / name).read_text().splitlines()
        b = (new_dir / name).read_text().splitlines()
        if a == b:
            continue
        differing.append(name)
        i = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
        print(f"{name}: line {i + 1} differs\n  old: {a[i] if i < len(a) else '(end)'}\n"
              f"  new: {b[i] if i < len(b) else '(end)'}")
    timed_out = [n for n in sorted(new_files) if "timed out" in (new_dir / n).read_text()]
    graphs = {n.rsplit(".", 1)[0] for n in old_files | new_files}
    print(f"{len(graphs)} graphs, {len(old_files | new_files)} files, {len(differing)} differing"
          + (f"; timed out: {', '.join(timed_out)}" if timed_out else ""))
    return 0 if not differing else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    rec = sub.add_parser("record")
    rec.add_argument("dir")
    rec.add_argument("--hueweaver", required=True)
    rec.add_argument("--mis-bench", required=True)
    rec.add_argument("--graphs", help="the shared graphs' folder (with README.md and dimacs/)")
    rec.add_argument("--jobs", type=int, default=2, help="runs at once (default 2)")
    rec.add_argument("--cap", type=float, default=900, help="seconds before a run is killed (default 900)")
    rec.add_argument("--only", help="comma-separated graph names (default: tiers 1-2 and the finishing tier 3)")
    cmp_ = sub.add_parser("compare")
    cmp_.add_argument("old")
    cmp_.add_argument("new")
    args = parser.parse_args()
    return record(args) if args.command == "record" else compare(args)


if __name__ == "__main__":
    sys.exit(main())
