#!/bin/bash
# Builds the bench programs, runs them all and prints one table of figures:
# what an exchange costs beyond the line, how close it comes to the 9600
# baud wire, how long a silent box holds it up, how late pause ends and
# what it costs the processor, what each DLL brings into the host's
# process, how many replies an adapter's bursts cut, and what list
# decoding costs.
# A bench, not a test: it prints figures and fails only when something
# could not be measured at all. The programs print rows; scripts/table.sh
# makes the table of them.
#
#   scripts/bench.sh          build, run, print the table
#   scripts/bench.sh --doc    also put the table into docs/benchmark.md
#
# Own build trees (build/bench/native, build/bench/win) and an own Wine
# prefix, so that it does not disturb a test run in build/win. The details
# behind every figure go to build/bench/details.txt.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
write_doc=
[ "${1:-}" = "--doc" ] && write_doc=1

scripts/setup.sh
jobs=$(nproc)
native=$root/build/bench/native
win=$root/build/bench/win
box_sim=$native/sim/box/box_sim
echo "building (native: box simulator, list decoding bench; Windows: drivers, bench programs)"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$jobs" --target box_sim decode_list_bench >/dev/null
# the toolchain file only for a new tree: CMake reads it once, and warns
# when it is given again unused
toolchain=
grep -qs '^CMAKE_TOOLCHAIN_FILE:' "$win/CMakeCache.txt" || toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake -S . -B "$win" $toolchain -DCMAKE_BUILD_TYPE=Release -DBOX_SIM="$box_sim" >/dev/null
cmake --build "$win" -j"$jobs" --target bench_win >/dev/null

# how busy the machine was, for reading the figures
load_at_start=$(cut -d' ' -f1 /proc/loadavg)
prefix=$win/wineprefix
programs=$win/bench/win
details=$root/build/bench/details.txt
rows=$root/build/bench/rows.tsv
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
cleanup
: >"$details"
: >"$rows"
status=0

# run TITLE [--pace|--adapter] PROGRAM [ARGS...]: one Windows bench program
# against a fresh box simulator (paced at 9600 baud, or also behind a
# USB-serial adapter's 16 ms latency clock); its rows are kept, everything
# it prints is shown.
run() {
    local title=$1 options=
    shift
    if [ "$1" = --pace ] || [ "$1" = --adapter ]; then
        options=$1
        shift
    fi
    echo "== $title" | tee -a "$details"
    local out
    out=$(cd "$programs" && BOX_SIM_OPTIONS=$options timeout 600 "$root/tests/win/wine_run.sh" "$prefix" "$box_sim" "$@") || {
        echo "   (ended with an error)" | tee -a "$details"
        status=1
    }
    echo "$out" | tr -d '\r' | grep -v '^@row' | tee -a "$details" || true
    echo "$out" | scripts/table.sh rows >>"$rows"
}

run "exchange overhead and silent box (box answering at once)" bench_exchange.exe
run "exchanges at the pace of a 9600 baud line" --pace bench_wire.exe
run "pause, serial against a 9600 baud box, and USB" --pace bench_pause.exe
run "footprint of the two DLLs" bench_footprint.exe
run "replies through a USB-serial adapter, gap time-out 5 and 20 ms" --adapter bench_adapter.exe

echo "== list decoding, native (Google Benchmark)" | tee -a "$details"
# repetitions interleaved across the three lengths, so that a slow spell
# of the machine does not land on one of them alone
decode=$("$native/bench/native/decode_list_bench" --benchmark_repetitions=15 --benchmark_min_time=0.05 \
         --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>&1) || status=1
echo "$decode" | grep -E '_(median|cv) ' | tee -a "$details" || true
# "decode_list_text/64_median  1094 ns  1094 ns  15 ..." -> one row each,
# shortest list first
echo "$decode" | awk '/^decode_list_text\/[0-9]+_median / {
        split($1, name, "/"); items = name[2] + 0
        value = sprintf("%s %s", $2, $3)
        if (items > 1) value = value sprintf(" (%.1f %s an item)", $2 / items, $3)
        printf "%d\tdecode_list_text, %d item%s, median of 15\t%s\t-\t-\n", items, items, (items > 1 ? "s" : ""), value
    }' | sort -n | cut -f2- >>"$rows"

measured="Measured $(date +%F) on $(nproc) cores (load average $load_at_start at the start), $(wine --version 2>/dev/null || echo Wine)."
echo
scripts/table.sh show "$rows" "$measured" ${write_doc:+docs/benchmark.md} || status=1
exit $status
