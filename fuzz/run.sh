#!/usr/bin/env bash
# Builds the libFuzzer target fuzz/graph_fuzz.cpp with AddressSanitizer and
# UndefinedBehaviorSanitizer and fuzzes the graph loader and the solver for a
# while.
#
#   bash fuzz/run.sh [seconds]      (default 180; run from anywhere, as root)
#
# Exit status 0 when the run ends without a finding; non-zero on any finding
# (crash, failed check, leak, timeout, out of memory, sanitizer report), after
# printing each artifact as a quoted byte string ready to become a regression
# case. The committed seed corpus fuzz/corpus is only read: the fuzzer works
# on a scratch copy under build/fuzz, which is replaced on every run.
set -euo pipefail

seconds=${1:-180}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
    echo "usage: bash fuzz/run.sh [seconds]" >&2
    exit 2
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
work=$repo/build/fuzz
objects=$work/obj
corpus=$work/corpus-work
artifacts=$work/artifacts
binary=$work/graph_fuzz
log=$work/fuzz.log
cxx=${CXX_FUZZ:-clang++}

# True when $cxx can link a libFuzzer target with both sanitizers, i.e. clang
# and its runtime libraries are all there.
can_build_fuzzers() {
    command -v "$cxx" >/dev/null 2>&1 || return 1
    local probe
    probe=$(mktemp -d)
    printf '%s\n' 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
        >"$probe/probe.cpp"
    local ok=0
    "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || ok=1
    rm -rf "$probe"
    return $ok
}

if ! can_build_fuzzers; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "fuzz/run.sh: clang with libFuzzer is missing; run as root to install it" >&2
        exit 2
    fi
    echo "== installing clang and libclang-rt-14-dev"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null >/dev/null
    apt-get install -y -qq clang libclang-rt-14-dev </dev/null >/dev/null
    if ! can_build_fuzzers; then
        echo "fuzz/run.sh: $cxx still cannot build a libFuzzer target" >&2
        exit 2
    fi
fi

# --- Build -------------------------------------------------------------------
# Every source file of the program, the driver included: main.cpp is compiled
# with main renamed so that the target can run the real command line. The
# harness itself must compile without a warning; the program's own sources
# get the project's warning flags but are not failed on them here (their own
# builds do that).
echo "== building $binary"
mkdir -p "$objects"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all -Wall -Wextra -Wpedantic -I"$repo/src" -I"$repo/src/engine" -I"$repo/tests")
objs=()
for source in "$repo"/src/*.cpp "$repo"/src/engine/*.cpp "$repo/fuzz/graph_fuzz.cpp"; do
    name=$(basename "$source" .cpp)
    extra=()
    case $name in
    main) extra=(-Dmain=hueweaver_main) ;;
    graph_fuzz) extra=(-Werror) ;;
    esac
    "$cxx" "${flags[@]}" "${extra[@]}" -c "$source" -o "$objects/$name.o"
    objs+=("$objects/$name.o")
done
"$cxx" -fsanitize=fuzzer,address,undefined "${objs[@]}" -o "$binary"

# --- Fuzz --------------------------------------------------------------------
rm -rf "$corpus" "$artifacts"
mkdir -p "$corpus" "$artifacts"
cp "$repo"/fuzz/corpus/* "$corpus"/

# Prints a file's bytes as one double-quoted C string. A hex escape takes
# every hex digit after it, so one followed by such a digit ends the string
# literal there and a new one starts ("\x01""2").
quote_bytes() {
    local out='"' byte char after_hex=0
    for byte in $(od -An -v -tx1 "$1"); do
        case $byte in
        0a) out+='\n' after_hex=0 ;;
        09) out+='\t' after_hex=0 ;;
        0d) out+='\r' after_hex=0 ;;
        22) out+='\"' after_hex=0 ;;
        5c) out+='\\' after_hex=0 ;;
        2[0-9a-f] | [3-6][0-9a-f] | 7[0-9a-e])
            printf -v char "\\x$byte"
            if ((after_hex)) && [[ $char == [0-9a-fA-F] ]]; then
                out+='""'
            fi
            out+=$char after_hex=0
            ;;
        *) out+="\\x$byte" after_hex=1 ;;
        esac
    done
    printf '%s"\n' "$out"
}

echo "== fuzzing for ${seconds}s (corpus $corpus, artifacts $artifacts)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
started=$SECONDS
"$binary" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" </dev/null >"$log" 2>&1 || status=$?
elapsed=$((SECONDS - started))

findings=("$artifacts"/*)
if [[ $status -ne 0 || -e ${findings[0]} ]]; then
    echo "== the fuzzer reported a finding (exit status $status); the end of its log:"
    grep -v -e '^#[0-9]' "$log" | tail -n 80
    for artifact in "${findings[@]}"; do
        [[ -e $artifact ]] || continue
        echo "== artifact $artifact ($(wc -c <"$artifact") bytes):"
        quote_bytes "$artifact"
    done
    [[ $status -ne 0 ]] || status=1
fi

echo "== summary"
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
done_line=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1 || true)
echo "executions: ${executions:-unknown}"
echo "executions per second: ${per_second:-unknown}"
echo "fuzzing time: ${elapsed}s of ${seconds}s requested${done_line:+ ($done_line)}"
echo "corpus: $(find "$corpus" -type f | wc -l) files"
if [[ $status -eq 0 ]]; then
    echo "== no findings"
fi
exit "$status"
