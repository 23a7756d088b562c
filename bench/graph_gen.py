#!/usr/bin/env python3
"""Large sparse test graphs, deterministic from a seed, as DIMACS edge files or plain files.

Families:

  tree-recursive N   node i (2..N) hangs from a uniformly random earlier node
  tree-uniform N     a uniform random labelled tree, decoded from a random Pruefer sequence in O(N)
  grid A B           the A x B grid graph, nodes numbered row by row
  udg N D            unit-disk graph: N random points in the unit square, an edge between two
                     points closer than r = sqrt(D / (pi N)), so that the expected average degree
                     is D (border effects ignored); nodes numbered in the order the points were drawn
  gnm N M            a uniform random graph with exactly M distinct edges

--order as-is keeps the family's own numbering, shuffled relabels the nodes by a random
permutation, sorted-x (udg only) numbers the points from left to right.

Every edge is written once, as "e U V" with U < V; the p line carries the number of distinct edges.
The same family, sizes, seed and order always give the same file. 10^6 nodes take a few seconds.

usage: bench/graph_gen.py FAMILY SIZE... [--seed S] [--order as-is|shuffled|sorted-x]
                          [--format dimacs|plain] [-o FILE]

As a module: generate(family, sizes, seed, order) -> (n, edges); write_graph(path, n, edges, fmt).
"""
import argparse
import gc
import math
import random
import sys

FAMILIES = {"tree-recursive": 1, "tree-uniform": 1, "grid": 2, "udg": 2, "gnm": 2}
ORDERS = ("as-is", "shuffled", "sorted-x")


def tree_recursive(n, rng):
    """Edges (parent, i) for i = 2..n, the parent uniform among 1..i-1."""
    rnd = rng.random
    return [(int(rnd() * (i - 1)) + 1, i) for i in range(2, n + 1)]


def tree_uniform(n, rng):
    """The n - 1 edges of the tree whose Pruefer sequence is n - 2 uniform draws from 1..n.

    Linear decoding: `leaf` is always the smallest leaf not yet removed. After the
    sequence's element x loses its last child, x itself is that smallest leaf when
    x < ptr (every node below ptr is either removed or still has children); otherwise
    the scan for the next leaf goes on from ptr, which therefore only moves forward.
    """
    if n < 2:
        return []
    rnd = rng.random
    seq = [int(rnd() * n) + 1 for _ in range(n - 2)]
    degree = [1] * (n + 1)
    for x in seq:
        degree[x] += 1
    ptr = 1
    while degree[ptr] != 1:
        ptr += 1
    leaf = ptr
    edges = []
    for x in seq:
        edges.append((leaf, x) if leaf < x else (x, leaf))
        degree[x] -= 1
        if degree[x] == 1 and x < ptr:
            leaf = x
        else:
            ptr += 1
            while degree[ptr] != 1:
                ptr += 1
            leaf = ptr
    edges.append((leaf, n))
    return edges


def grid(a, b):
    """The a x b grid; node (row r, column c), both from 0, is r * b + c + 1."""
    edges = []
    for r in range(a):
        base = r * b
        edges.extend((base + c + 1, base + c + 2) for c in range(b - 1))
        if r + 1 < a:
            edges.extend((base + c + 1, base + b + c + 1) for c in range(b))
    return edges


def udg_points(n, rng):
    rnd = rng.random
    return [rnd() for _ in range(n)], [rnd() for _ in range(n)]


def udg(n, degree, xs, ys):
    """Pairs of points closer than r = sqrt(degree / (pi n)), found through a grid of cells.

    The k x k cells are at least r wide, so a point's neighbours lie in its own cell or one
    of the 8 around it. Each pair of cells is visited once: the cell itself, then its
    neighbours up-right, right, down-right and down (offsets below), so every edge is found
    exactly once. Cell (cx, cy) has key cx * (k + 1) + cy: the spare key per column makes
    every step past the border land on a key that holds no points, so no border checks.
    """
    if n < 2 or degree <= 0:
        return []
    r = math.sqrt(degree / (math.pi * n))
    r2 = r * r
    k = max(1, min(int(1.0 / r), 1 << 15))
    stride = k + 1
    cells = {}
    get = cells.get
    for i, x, y in zip(range(1, n + 1), xs, ys):
        cx = int(x * k)
        cy = int(y * k)
        key = (cx if cx < k else k - 1) * stride + (cy if cy < k else k - 1)
        bucket = get(key)
        if bucket is None:
            cells[key] = [(x, y, i)]
        else:
            bucket.append((x, y, i))
    edges = []
    add = edges.append
    offsets = (stride - 1, stride, stride + 1, 1)
    for key, pts in cells.items():
        if len(pts) > 1:
            for a in range(len(pts) - 1):
                xa, ya, ia = pts[a]
                for xb, yb, ib in pts[a + 1:]:
                    dx = xa - xb
                    dy = ya - yb
                    if dx * dx + dy * dy < r2:
                        add((ia, ib) if ia < ib else (ib, ia))
        for off in offsets:
            other = get(key + off)
            if other is None:
                continue
            for xa, ya, ia in pts:
                for xb, yb, ib in other:
                    dx = xa - xb
                    dy = ya - yb
                    if dx * dx + dy * dy < r2:
                        add((ia, ib) if ia < ib else (ib, ia))
    return edges


def gnm(n, m, rng):
    """m distinct pairs, every set of m pairs out of the n (n - 1) / 2 equally likely.

    Sparse (m at most a quarter of all pairs): uniform pairs are drawn and repeats
    rejected, which keeps each new pair uniform among those not yet taken. Denser: the
    pairs are numbered b (b - 1) / 2 + a for 0 <= a < b < n, m numbers are sampled without
    replacement and decoded.
    """
    total = n * (n - 1) // 2
    if m > total:
        raise ValueError(f"gnm: {m} edges do not fit into {n} nodes (at most {total})")
    edges = []
    if 4 * m <= total:
        rnd = rng.random
        seen = set()
        while len(edges) < m:
            a = int(rnd() * n)
            b = int(rnd() * n)
            if a == b:
                continue
            if a > b:
                a, b = b, a
            key = a * n + b
            if key not in seen:
                seen.add(key)
                edges.append((a + 1, b + 1))
        return edges
    for idx in rng.sample(range(total), m):
        b = (1 + math.isqrt(1 + 8 * idx)) // 2
        while b * (b - 1) // 2 > idx:
            b -= 1
        while (b + 1) * b // 2 <= idx:
            b += 1
        a = idx - b * (b - 1) // 2
        edges.append((a + 1, b + 1))
    return edges


def count(word):
    """A size from the command line, at least 0; 1e6 and 10**6 style spellings included."""
    if "**" in word:
        base, exp = word.split("**", 1)
        return int(base) ** int(exp)
    value = float(word) if any(c in word for c in ".eE") else int(word)
    if value != int(value) or value < 0:
        raise ValueError(f"{word!r} is not a whole number of at least 0")
    return int(value)


def relabel(edges, perm):
    """Edges with node v renamed perm[v] (perm[0] unused), each again as (smaller, larger)."""
    out = []
    add = out.append
    for u, v in edges:
        pu, pv = perm[u], perm[v]
        add((pu, pv) if pu < pv else (pv, pu))
    return out


def generate(family, sizes, seed=1, order="as-is"):
    """(node count, list of distinct edges (u, v) with u < v) of one graph of the family.

    sizes are the family's numbers (N; A B; N D; N M), as given on the command line.
    The draws come from one random.Random(seed), the relabelling's after the graph's.
    The collector is off meanwhile: it would scan the millions of new tuples again and
    again, for nothing, since they form no cycles.
    """
    collecting = gc.isenabled()
    gc.disable()
    try:
        return _generate(family, sizes, seed, order)
    finally:
        if collecting:
            gc.enable()


def _generate(family, sizes, seed, order):
    if family not in FAMILIES:
        raise ValueError(f"unknown family {family!r}; one of {', '.join(FAMILIES)}")
    if len(sizes) != FAMILIES[family]:
        raise ValueError(f"{family} takes {FAMILIES[family]} number(s)")
    if order not in ORDERS:
        raise ValueError(f"unknown order {order!r}; one of {', '.join(ORDERS)}")
    if order == "sorted-x" and family != "udg":
        raise ValueError("--order sorted-x is for udg only")
    rng = random.Random(seed)
    xs = None
    if family == "tree-recursive":
        n = count(sizes[0])
        edges = tree_recursive(n, rng)
    elif family == "tree-uniform":
        n = count(sizes[0])
        edges = tree_uniform(n, rng)
    elif family == "grid":
        a, b = count(sizes[0]), count(sizes[1])
        n = a * b
        edges = grid(a, b)
    elif family == "udg":
        n, degree = count(sizes[0]), float(sizes[1])
        xs, ys = udg_points(n, rng)
        edges = udg(n, degree, xs, ys)
    else:
        n, m = count(sizes[0]), count(sizes[1])
        edges = gnm(n, m, rng)
    if order == "shuffled":
        perm = list(range(1, n + 1))
        rng.shuffle(perm)
        edges = relabel(edges, [0] + perm)
    elif order == "sorted-x":
        by_x = sorted(range(n), key=xs.__getitem__)
        perm = [0] * (n + 1)
        for rank, i in enumerate(by_x, 1):
            perm[i + 1] = rank
        edges = relabel(edges, perm)
    return n, edges


def write_graph(path, n, edges, fmt="dimacs", comment=None):
    """Writes the graph in one piece: DIMACS (`p edge N M`, `e U V`) or plain (N, then `U V`)."""
    if fmt == "dimacs":
        head = (f"c {comment}\n" if comment else "") + f"p edge {n} {len(edges)}\n"
        body = "\n".join(["e %d %d" % e for e in edges])
    elif fmt == "plain":
        head = f"{n}\n"
        body = "\n".join(["%d %d" % e for e in edges])
    else:
        raise ValueError(f"unknown format {fmt!r}")
    tail = "\n" if edges else ""
    if path in (None, "-"):
        sys.stdout.write(head)
        sys.stdout.write(body)
        sys.stdout.write(tail)
    else:
        with open(path, "w") as f:
            f.write(head)
            f.write(body)
            f.write(tail)


def main():
    parser = argparse.ArgumentParser(description="Deterministic large sparse graphs for benchmarks.")
    parser.add_argument("family", choices=list(FAMILIES))
    parser.add_argument("sizes", nargs="+", help="N | A B | N D | N M")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--order", choices=ORDERS, default="as-is")
    parser.add_argument("--format", choices=("dimacs", "plain"), default="dimacs")
    parser.add_argument("-o", "--output", default="-", help="file to write (default: standard output)")
    args = parser.parse_args()
    try:
        n, edges = generate(args.family, args.sizes, args.seed, args.order)
    except ValueError as e:
        parser.error(str(e))
    comment = f"graph_gen.py {args.family} {' '.join(args.sizes)} --seed {args.seed} --order {args.order}"
    write_graph(args.output, n, edges, args.format, comment)


if __name__ == "__main__":
    sys.exit(main())
