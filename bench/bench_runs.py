"""Running the program and reading what it printed: the helpers the benchmark scripts share
(sparse_bench.py, real_bench.py). Each run is timed here, capped, killed with its whole process
group past the cap, and optionally measured for its peak resident memory under GNU time."""
import os
import pty
import re
import select
import signal
import statistics
import subprocess
import tempfile
import time

GNU_TIME = "/usr/bin/time"


# ---------------------------------------------------------------------------------------------
# Running programs


class Run:
    """One program's result on one graph: median seconds (None when a run hit the cap), peak
    resident KiB of the first run (None when not measured), exit status and standard output
    (bytes) of the first run."""

    def __init__(self, seconds, peak_kib, status, out):
        self.seconds = seconds
        self.peak_kib = peak_kib
        self.status = status
        self.out = out

    @property
    def capped(self):
        return self.seconds is None


def run_once(cmd, cap, memory=False, env=None, stdin=None):
    """(wall seconds or None past the cap, peak KiB or None, exit status, stdout bytes).

    env, when given, is the program's whole environment; else it inherits this process's.
    stdin, when given, is a file the program reads on standard input; else it reads nothing.

    The program runs in a session of its own so that, past the cap, the whole group is killed:
    under GNU time, killing only `time` would leave the program running on. The seconds are
    taken here (GNU time's own clock counts hundredths); GNU time writes the peak to a file of
    its own, so the program's standard error stays out of it.
    """
    peak_file = None
    if memory and os.access(GNU_TIME, os.X_OK):
        fd, peak_file = tempfile.mkstemp(prefix="sparse_bench_peak_")
        os.close(fd)
        cmd = [GNU_TIME, "-f", "%M", "-o", peak_file] + cmd
    infile = open(stdin, "rb") if stdin else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdin=infile, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                start_new_session=True, env=env)
        try:
            out, _ = proc.communicate(timeout=cap)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            return None, None, None, b""
        seconds = time.perf_counter() - start
        peak = None
        if peak_file:
            with open(peak_file) as f:
                words = f.read().split()
            # After a signal GNU time writes "Command terminated by signal N" first.
            peak = int(words[-1]) if words and words[-1].isdigit() else None
        return seconds, peak, proc.returncode, out
    finally:
        if stdin:
            infile.close()
        if peak_file:
            os.unlink(peak_file)


def measure(binaries, path, cap, runs, memory=False, envs=None):
    """One Run per binary on the graph file, the binaries' runs interleaved.

    With memory set, each binary's first run is under GNU time; a binary stops at its first
    run past the cap. envs, when given, holds one environment (or None: inherit) per binary.
    """
    envs = envs or [None] * len(binaries)
    times = [[] for _ in binaries]
    first = [None] * len(binaries)
    capped = [False] * len(binaries)
    for i in range(runs):
        for b, binary in enumerate(binaries):
            if capped[b]:
                continue
            seconds, peak, status, out = run_once([binary, path], cap, memory=memory and i == 0,
                                                  env=envs[b])
            if seconds is None:
                capped[b] = True
                continue
            if i == 0:
                first[b] = (peak, status, out)
            times[b].append(seconds)
    results = []
    for b in range(len(binaries)):
        if capped[b]:
            results.append(Run(None, None, None, b""))
        else:
            peak, status, out = first[b]
            results.append(Run(statistics.median(times[b]), peak, status, out))
    return results


def run_lines(cmd, cap, env=None):
    """(lines of standard output, killed at the cap, exit status or None when killed) of a run
    whose output is wanted up to the moment it is killed.

    The program writes through C stdio, which holds output to a pipe or a file in a block
    buffer that is lost with the process when it is killed; on a terminal it writes each line
    as it ends. So its standard output is a pseudo-terminal, read as the lines come (a full
    terminal buffer would otherwise stop the program), and drained after the kill. The
    program runs in a session of its own, killed as a group as in run_once().
    """
    master, slave = pty.openpty()
    try:
        proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.DEVNULL,
                                start_new_session=True, env=env)
    finally:
        os.close(slave)
    chunks = []
    deadline = time.monotonic() + cap
    killed = False
    try:
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                os.killpg(proc.pid, signal.SIGKILL)
                killed = True
                break
            if not select.select([master], [], [], min(remaining, 1.0))[0]:
                continue
            try:
                data = os.read(master, 1 << 16)
            except OSError:  # EIO: the program closed its end, everything written is read
                data = b""
            if not data:
                break
            chunks.append(data)
        status = proc.wait()
        if killed:
            # What the program wrote before the kill is still in the terminal's buffer.
            while select.select([master], [], [], 0.5)[0]:
                try:
                    data = os.read(master, 1 << 16)
                except OSError:
                    break
                if not data:
                    break
                chunks.append(data)
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        os.close(master)
    # The terminal turns each "\n" into "\r\n".
    lines = b"".join(chunks).decode(errors="replace").replace("\r", "").splitlines()
    return lines, killed, None if killed else status


# ---------------------------------------------------------------------------------------------
# Reading reports and tables


def colours(run):
    """The report's number of colours; '—' past the cap, 'exit S' for a run that failed."""
    if run.capped:
        return "—"
    if run.status != 0:
        return f"exit {run.status}"
    m = re.search(rb"Number of colors: (\d+)", run.out)
    return m.group(1).decode() if m else "?"


def first_class_size(run):
    """Nodes on the report's first "Nodes with common color:" line, or None."""
    if run.capped or run.status != 0:
        return None
    for line in run.out.splitlines():
        if line.startswith(b"Nodes with common color:"):
            return len(line.split(b":", 1)[1].split())
    return None


def last_line(run):
    lines = run.out.decode(errors="replace").strip().splitlines()
    return lines[-1].strip() if lines else ""


def secs(x, cap=None):
    if x is None:
        return f"> {cap:g}" if cap is not None else "—"
    return f"{x:.3f}"


def mib(kib):
    return "—" if kib is None else f"{kib / 1024:.1f}"


def ratio(new, old):
    return "—" if new is None or old is None or old <= 0 else f"{new / old:.2f}"


def same_report(new, old):
    if new.capped or old.capped:
        return "—"
    return "yes" if new.out == old.out and new.status == old.status else "NO"


def read_graph_table(graphs_dir):
    """Rows (name, nodes, tier) of the graphs' README table, in its order.

    The table is the one whose fifth column is the tier: graph | nodes | edges | χ | tier | ...
    """
    rows = []
    with open(os.path.join(graphs_dir, "..", "README.md")) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) >= 5 and cells[1].isdigit() and cells[4].isdigit():
                rows.append((cells[0], int(cells[1]), int(cells[4])))
    return rows


def read_dimacs(path):
    """(n, sorted distinct edges (u, v) with u <= v) of a DIMACS edge file."""
    n = 0
    edges = set()
    with open(path, newline="\n") as f:  # a lone '\r' inside a line is a blank, not a line break
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "p":
                n = int(parts[2])
            elif parts[0] == "e":
                a, b = int(parts[1]), int(parts[2])
                edges.add((a, b) if a <= b else (b, a))
    return n, sorted(edges)
