#!/bin/bash
# Runs mis_bench on every graph of a tier listed in the benchmark README,
# each under a hard time limit.
# Usage: bench/mis_bench.sh MIS_BENCH_BINARY [TIER (default 1)] [LIMIT_SECONDS (default 60)]
set -u
bin=${1:?usage: mis_bench.sh MIS_BENCH_BINARY [TIER] [LIMIT_SECONDS]}
tier=${2:-1}
limit=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
graphs=${GRAPHS_DIR:-$here/../../shared/graphs}
[ -d "$graphs/dimacs" ] || graphs=/work/shared/graphs
# README table rows: | name | nodes | edges | chi | tier | alpha | seconds |
awk -F'|' -v t="$tier" 'NF > 7 { gsub(/ /, "", $2); gsub(/ /, "", $6); if ($6 == t) print $2 }' \
    "$graphs/README.md" | while read -r name; do
    out=$(timeout "$limit" "$bin" "$graphs/dimacs/$name.col" | tail -n 1)
    if [ -n "$out" ]; then echo "$out"; else printf '%-16s timed out after %s s\n' "$name" "$limit"; fi
done
