#!/bin/bash
# run_long.sh [seconds]: build the fuzz targets if needed, run each one for
# that long (default 300), side by side as far as the cores allow, and
# print what came of it.
#
# Each target keeps its own growing corpus across runs under
# $FUZZ_BUILD/long/<target>/corpus (FUZZ_BUILD defaults to build/fuzz in
# the repository); the seeds in tests/fuzz/corpus are only read. Findings
# (crash-, leak-, timeout-, oom- files) land in long/<target>/findings; only
# those of this run are counted. Exit status 1 when there is any.
set -euo pipefail

seconds=${1:-300}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD:-$repo/build/fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" >/dev/null
fi
cmake --build "$build" >/dev/null
if [ ! -d "$build/bin" ]; then
    echo "no fuzz targets were built (see the cmake output: clang++ with libFuzzer needed)" >&2
    exit 2
fi

targets=()
for f in "$build"/bin/fuzz_*; do
    case $f in *.dict) continue ;; esac
    [ -x "$f" ] && targets+=("$(basename "$f")")
done

cores=$(nproc 2>/dev/null || echo 1)
stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
echo "running ${#targets[@]} targets for ${seconds} s each, up to $cores at a time" >&2

for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do
        wait -n || true
    done
    work=$build/long/$t
    mkdir -p "$work/corpus" "$work/findings"
    options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/findings/")
    [ -f "$build/bin/$t.dict" ] && options+=(-dict="$build/bin/$t.dict")
    # a finding ends the fuzzer with a non-zero status; the table reports it
    ( "$build/bin/$t" "${options[@]}" "$work/corpus" "$here/corpus/$t" >"$work/log" 2>&1 || true ) &
done
wait

total=0
printf '%-22s %14s %8s %9s\n' target executions corpus findings
for t in "${targets[@]}"; do
    work=$build/long/$t
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    corpus=$( (grep -o 'corp: [0-9]*' "$work/log" || true) | tail -1 | cut -d' ' -f2)
    findings=$(find "$work/findings" -newer "$stamp" -type f \
               \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    # a crash stops the fuzzer before its final statistics
    [ -n "$runs" ] || runs=$( (grep -o '^#[0-9]*' "$work/log" || true) | tail -1 | tr -d '#')
    printf '%-22s %14s %8s %9s\n' "$t" "${runs:-?}" "${corpus:-?}" "$findings"
    total=$((total + findings))
done
if [ "$total" -gt 0 ]; then
    echo "findings: see $build/long/<target>/findings and the log beside it" >&2
    exit 1
fi
