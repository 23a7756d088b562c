#!/usr/bin/env python3
"""A report's classes checked against an independent SAT solver.

On graphs whose largest independent sets are exactly the sets meeting every clique of a
partition into cliques (the PACE 2019 graphs of satisfiable SAT formulas), whether a largest
set agrees with some decisions is a satisfiability question, which MiniSat (Debian's
`minisat`, installed when missing and run as root) answers with no code of this program. The
script partitions the graph of the nodes each class was chosen from (the whole graph for the
first, less the earlier classes for the later ones) into cliques itself (cliques of three or
more grown from the vertices of least degree, the rest paired by a least-degree matching), and
where the partition has as many cliques as the class has members, checks that the class

  - is independent (so, with that many members, largest), and
  - is the one the enumeration meets first: walking the nodes in order, each node the class
    decides against the enumeration's preference (in after an even number of members, out after
    an odd one) must be one that no largest set agreeing with the decisions before it allows,
    which MiniSat must refute.

Classes whose partition is larger are left unchecked (said so). Exit status 0 when the first
class and every class checked pass, 1 when one fails, 2 when the first class can't be checked
or a tool is missing.

  bench/first_met_check.py ../shared/graphs/real/pace2019/vc-exact_131.gr.xz
  bench/first_met_check.py --binary OLD/hueweaver --jobs 8 GRAPH
"""

import argparse
import concurrent.futures
import lzma
import os
import shutil
import subprocess
import sys
import tempfile


def read_graph(path):
    """Adjacency sets of nodes 1..n from a PACE/road `.gr` or DIMACS `.col` file, xz or not."""
    opener = lzma.open if path.endswith(".xz") else open
    adj = None
    with opener(path, "rt") as f:
        for line in f:
            t = line.split()
            if not t or t[0] == "c":
                continue
            if t[0] == "p":
                adj = [set() for _ in range(int(t[2]) + 1)]
                continue
            if t[0] == "e":
                t = t[1:]
            u, v = int(t[0]), int(t[1])
            if u != v:
                adj[u].add(v)
                adj[v].add(u)
    return adj


def partition(adj):
    """A partition of nodes 1..n into cliques, as a list of lists."""
    n = len(adj) - 1
    placed = [False] * (n + 1)
    cliques = []
    for v in sorted(range(1, n + 1), key=lambda x: len(adj[x])):
        if placed[v]:
            continue
        clique = [v]
        candidates = [u for u in adj[v] if not placed[u]]
        while candidates:
            best = max(candidates, key=lambda u: len(adj[u].intersection(candidates)))
            clique.append(best)
            candidates = [u for u in candidates if u != best and u in adj[best]]
        if len(clique) >= 3:
            for u in clique:
                placed[u] = True
            cliques.append(clique)
    left = {v: sum(1 for u in adj[v] if not placed[u]) for v in range(1, n + 1) if not placed[v]}
    while left:
        v = min(left, key=lambda x: left[x])
        mates = [u for u in adj[v] if u in left]
        pair = [v]
        if mates:
            pair.append(min(mates, key=lambda u: left[u]))
        for x in pair:
            del left[x]
            for u in adj[x]:
                if u in left:
                    left[u] -= 1
        cliques.append(pair)
    return cliques


def classes(binary, path):
    out = subprocess.run([binary, path], capture_output=True, text=True, env=dict(os.environ)).stdout
    found = [[int(x) for x in line.split(":", 1)[1].split()]
             for line in out.splitlines() if line.startswith("Nodes with common color:")]
    if not found:
        sys.exit("no class in the report:\n" + out)
    return found


def refuted(base, units, literal, workdir, index):
    """Whether MiniSat refutes the base clauses with the units and one more literal."""
    path = os.path.join(workdir, f"q{index}.cnf")
    with open(path, "w") as f:
        f.write(f"p cnf {base[0]} {len(base[1]) + len(units) + 1}\n")
        f.writelines(base[1])
        f.writelines(f"{u} 0\n" for u in units)
        f.write(f"{literal} 0\n")
    status = subprocess.run(["minisat", "-verb=0", path], capture_output=True).returncode
    os.unlink(path)
    if status not in (10, 20):
        sys.exit(f"minisat ended with status {status}")
    return status == 20


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("graph")
    parser.add_argument("--binary", default="build/release/hueweaver")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    if shutil.which("minisat") is None:
        if os.geteuid() != 0 or subprocess.run(["apt-get", "install", "-y", "-qq", "minisat"]).returncode != 0:
            print("minisat is missing (apt-get install minisat)")
            return 2

    adj = read_graph(args.graph)
    name = os.path.basename(args.graph)
    left = set(range(1, len(adj)))
    status = 0
    for k, members in enumerate(classes(args.binary, args.graph), start=1):
        result = check_class(adj, left, members, args.jobs)
        print(f"{name}: class {k} of {len(members)}: {result[1]}")
        if result[0] == 1 or (k == 1 and result[0] == 2):
            status = max(status, result[0])
        left -= set(members)
    return status


def check_class(adj, left, members, jobs):
    """(0, what) when the class passes, (1, what) when it fails, (2, what) when not checked."""
    order = sorted(left)
    local = {v: i + 1 for i, v in enumerate(order)}
    sub = [set()] + [{local[u] for u in adj[v] if u in left} for v in order]
    n = len(order)
    cliques = partition(sub)
    if len(cliques) != len(members):
        return 2, f"partition of {len(cliques)} cliques, not tight: not checked"
    chosen = {local[v] for v in members}
    if any(u in chosen for v in chosen for u in sub[v]):
        return 1, "FAIL: not independent"

    # The formula: a clause per clique, a clause per edge, a variable per node.
    lines = [" ".join(map(str, c)) + " 0\n" for c in cliques]
    lines += [f"-{v} -{u} 0\n" for v in range(1, n + 1) for u in sub[v] if u > v]
    base = (n, lines)

    # The questions: each node decided against the preference, with the
    # decisions before it. A node next to a member decided before it can't
    # join, which needs no solver.
    questions = []
    taken = 0
    for v in range(1, n + 1):
        want_in = taken % 2 == 0
        is_in = v in chosen
        if is_in != want_in and not (want_in and any(u < v and u in chosen for u in sub[v])):
            units = [u if u in chosen else -u for u in range(1, v)]
            questions.append((v, v if want_in else -v, units))
        taken += is_in
    with tempfile.TemporaryDirectory() as workdir:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            answers = list(pool.map(lambda q: refuted(base, q[2], q[1], workdir, q[0]), questions))
    wrong = [order[q[0] - 1] for q, ok in zip(questions, answers) if not ok]
    if wrong:
        return 1, f"FAIL: a largest set agrees with the preference at node {wrong[0]} ({len(wrong)} such nodes)"
    return 0, f"largest, and met first ({len(questions)} decisions against the preference refuted by minisat)"


if __name__ == "__main__":
    sys.exit(main())
