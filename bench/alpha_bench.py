#!/usr/bin/env python3
"""Time to prove one maximum independent set, side by side in one run: the
exact solver's older branching, its branch and reduce on one dynamic graph
(both through build/release/bench/alpha_bench), and the PACE 2019 winner's
vertex cover solver, built outside the project, whose path is taken from
HUEWEAVER_PEER_PACE (the column is left out when it is unset; it reads the
PACE .gr file on standard input and prints `s vc N K`, alpha = N - K).

Each graph is a DIMACS .col file with a PACE .gr (or .pgr) file of the same
name beside it, for the winner. The published independence numbers of the
PACE graphs are read from the shared graphs' README when it is found.

    bench/alpha_bench.py --dir DIR [--cap 60] [--old-cap 10] [NAME ...]

Prints a markdown table (seconds, or `>cap`), whether the answers agree
with each other and with the published size, and how many graphs each
solver proves within 10 s and within the cap. Wall-clock time of the
whole process, measured with Python's time.monotonic.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def published_sizes():
    for base in (os.path.join(HERE, '..', '..', 'shared', 'graphs', 'real'), '/work/shared/graphs/real'):
        path = os.path.join(base, 'README.md')
        if os.path.exists(path):
            sizes = {}
            with open(path) as f:
                for line in f:
                    m = re.match(r'\|\s*(vc-exact_\d+)\s*\|\s*\d+\s*\|\s*\d+\s*\|\s*(\d+)\s*\|', line)
                    if m:
                        sizes[m.group(1)] = int(m.group(2))
            return sizes
    return {}


def timed(cmd, cap, stdin_path=None):
    """(seconds, stdout) of one run, or (None, '') past the cap."""
    stdin = open(stdin_path) if stdin_path else subprocess.DEVNULL
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, stdin=stdin, capture_output=True, text=True, timeout=cap)
    except subprocess.TimeoutExpired:
        return None, ''
    finally:
        if stdin_path:
            stdin.close()
    return time.monotonic() - start, p.stdout


def ours(binary, solver, col, cap):
    seconds, out = timed([binary, '--solver', solver, col], cap)
    m = re.search(r'alpha\s+(\d+)', out)
    return seconds, int(m.group(1)) if m and seconds is not None else None


def winner(binary, gr, cap):
    seconds, out = timed([binary], cap, gr)
    m = re.search(r'^s vc (\d+) (\d+)', out, re.M)
    return seconds, int(m.group(1)) - int(m.group(2)) if m and seconds is not None else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--dir', required=True, help='folder of NAME.col and NAME.gr (or NAME.pgr)')
    ap.add_argument('--build', default=os.path.join(HERE, '..', 'build', 'release'))
    ap.add_argument('--cap', type=float, default=60, help='seconds per graph, new solver and winner')
    ap.add_argument('--old-cap', type=float, default=10, help='seconds per graph, older solver')
    ap.add_argument('names', nargs='*', help='graph names (default: every vc-exact_*.col in --dir)')
    args = ap.parse_args()
    binary = os.path.join(args.build, 'bench', 'alpha_bench')
    win = os.environ.get('HUEWEAVER_PEER_PACE')
    names = args.names or sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(args.dir, 'vc-exact_*.col')))
    published = published_sizes()
    head = '| graph | n | alpha | old s | new s |' + (' winner s |' if win else '') + ' agree |'
    print(head)
    print('|' + '---|' * (head.count('|') - 1))
    counts = {'old': [0, 0], 'new': [0, 0], 'winner': [0, 0]}
    for name in names:
        col = os.path.join(args.dir, name + '.col')
        gr = next((p for p in (os.path.join(args.dir, name + e) for e in ('.gr', '.pgr')) if os.path.exists(p)), None)
        with open(col) as f:
            n = next((int(l.split()[2]) for l in f if l.startswith('p ')), 0)
        results = {'old': ours(binary, 'old', col, args.old_cap), 'new': ours(binary, 'new', col, args.cap)}
        if win and gr:
            results['winner'] = winner(win, gr, args.cap)
        answers = {a for _, a in results.values() if a is not None}
        if name in published:
            answers.add(published[name])
        alpha = next(iter(answers)) if len(answers) == 1 else '?'
        cells = []
        for key in ('old', 'new', 'winner'):
            if key not in results:
                continue
            seconds, _ = results[key]
            cap = args.old_cap if key == 'old' else args.cap
            cells.append('%.2f' % seconds if seconds is not None else '>%g' % cap)
            if seconds is not None:
                counts[key][0] += seconds <= 10
                counts[key][1] += 1
        print('| %s | %d | %s | %s | %s |' % (name, n, alpha, ' | '.join(cells), 'yes' if len(answers) <= 1 else 'NO'),
              flush=True)
    print()
    for key in ('old', 'new', 'winner'):
        if key == 'winner' and not win:
            continue
        cap = args.old_cap if key == 'old' else args.cap
        print('- %s: %d of %d proven within 10 s, %d within %g s' % (key, counts[key][0], len(names),
                                                                  counts[key][1], cap))


if __name__ == '__main__':
    sys.exit(main())
