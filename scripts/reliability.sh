#!/bin/bash
# The reliability report: builds both trees, runs the fuzz targets for a
# while, runs the reliability programs under Wine with their full counts
# (faults of the box and the line, 1000 load-unload cycles, 100000
# exchanges, the calling contract under a Delphi host's FPU settings,
# configuration abuse), and ends with a table of what was measured.
# Exit status 0 only when every program passed, every figure came in and
# the fuzzers found nothing.
#
#   scripts/reliability.sh [--no-build] [--fuzz-seconds N] [--no-fuzz]
#
# Environment (defaults in brackets):
#   FUZZ_SECONDS           time per fuzz target [60]
#   RELIABILITY_CYCLES     load-prepare-unload cycles per driver [1000]
#   RELIABILITY_EXCHANGES  serial soak exchanges [100000]
#   RELIABILITY_USB_CALLS  forwarded USB soak calls [100000]
#   RELIABILITY_CONTRACT_ROUNDS  rounds over all exports [100]
#   RELIABILITY_TIMEOUT    seconds one program may take before it counts as hung [1800]
#   NATIVE_BUILD, WIN_BUILD, FUZZ_BUILD   build trees [build/native, build/win, build/fuzz]
#   RELIABILITY_KEEP_SERVER=1  leave the prefix's wineserver running at the end
set -u
cd "$(dirname "$0")/.."
repo=$PWD

build=1
fuzz=1
fuzz_seconds=${FUZZ_SECONDS:-60}
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) build=0 ;;
    --no-fuzz) fuzz=0 ;;
    --fuzz-seconds) fuzz_seconds=$2; shift ;;
    -h|--help) sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

native=${NATIVE_BUILD:-$repo/build/native}
win=${WIN_BUILD:-$repo/build/win}
export FUZZ_BUILD=${FUZZ_BUILD:-$repo/build/fuzz}
export RELIABILITY_CYCLES=${RELIABILITY_CYCLES:-1000}
export RELIABILITY_EXCHANGES=${RELIABILITY_EXCHANGES:-100000}
export RELIABILITY_USB_CALLS=${RELIABILITY_USB_CALLS:-100000}
export RELIABILITY_CONTRACT_ROUNDS=${RELIABILITY_CONTRACT_ROUNDS:-100}
program_timeout=${RELIABILITY_TIMEOUT:-1800}

status=0
problems=()
fail() {
    problems+=("$1")
    status=1
}

# --- build ---------------------------------------------------------------
if [ $build = 1 ]; then
    if [ -n "${NATIVE_BUILD:-}${WIN_BUILD:-}" ]; then
        cmake --build "$native" -j"$(nproc)" >/dev/null && cmake --build "$win" -j"$(nproc)" >/dev/null ||
            { echo "build failed" >&2; exit 1; }
    else
        scripts/build.sh >/dev/null || { echo "build failed (run scripts/build.sh to see why)" >&2; exit 1; }
    fi
fi

programs_dir=$win/tests/win/reliability
programs=(reliability_faults reliability_config reliability_lifecycle reliability_soak reliability_contract)
for p in "${programs[@]}"; do
    if [ ! -f "$programs_dir/$p.exe" ]; then
        echo "$programs_dir/$p.exe is missing: is tests/win/reliability part of the Windows build?" >&2
        exit 1
    fi
done
box_sim=$(sed -n 's/^BOX_SIM:[A-Z]*=//p' "$win/CMakeCache.txt")
if [ ! -x "$box_sim" ]; then
    echo "box simulator '$box_sim' (BOX_SIM in $win/CMakeCache.txt) is not built" >&2
    exit 1
fi
prefix=$win/wineprefix

logs=$win/reliability_report
rm -rf "$logs"
mkdir -p "$logs"
figures=$logs/figures.txt
: >"$figures"

# --- fuzzing -------------------------------------------------------------
fuzz_table=$logs/fuzz.txt
if [ $fuzz = 1 ]; then
    echo "fuzzing: ${fuzz_seconds} s per target" >&2
    tests/fuzz/run_long.sh "$fuzz_seconds" >"$fuzz_table" 2>"$logs/fuzz.log"
    case $? in
    0) ;;
    1) fail "fuzzing found something (see $FUZZ_BUILD/long/<target>/findings)" ;;
    *) fail "fuzz targets did not run (see $logs/fuzz.log)" ;;
    esac
fi

# --- the reliability programs under Wine ------------------------------------
declare -A program_result program_seconds program_tests
for p in "${programs[@]}"; do
    echo "running $p" >&2
    started=$(date +%s)
    ( cd "$programs_dir" &&
      timeout --kill-after=30 "$program_timeout" \
          "$repo/tests/win/wine_run.sh" "$prefix" "$box_sim" "$p.exe" ) >"$logs/$p.log" 2>&1
    rc=$?
    program_seconds[$p]=$(( $(date +%s) - started ))
    program_tests[$p]=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\./\1/p' "$logs/$p.log" | tail -1)
    grep '^FIGURE ' "$logs/$p.log" | sed 's/^FIGURE //' >>"$figures"
    if [ $rc = 0 ]; then
        program_result[$p]=passed
    elif [ $rc = 124 ] || [ $rc = 137 ]; then
        program_result[$p]="hung (killed after ${program_timeout} s)"
        fail "$p did not end"
    elif [ $rc = 3 ] && grep -qE '^exception [0-9A-F]{8} at' "$logs/$p.log"; then
        # the rig's report of an exception inside the program or a driver
        program_result[$p]="crashed"
        fail "$p crashed: $(grep -m1 -E '^exception [0-9A-F]{8} at' "$logs/$p.log")"
    else
        program_result[$p]="failed (status $rc)"
        fail "$p failed, see $logs/$p.log"
    fi
done
if [ "${RELIABILITY_KEEP_SERVER:-0}" != 1 ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
fi

# --- the table -------------------------------------------------------------
declare -A fig
for word in $(cat "$figures"); do
    fig[${word%%=*}]=${word#*=}
done
# the value of a figure; one that never came means its program died early
get() {
    printf '%s' "${fig[$1]:-missing}"
}
row() { printf '  %-44s %s\n' "$1" "$2"; }

echo
echo "Reliability report, $(date '+%Y-%m-%d %H:%M'), $(nproc) cores, $(wine --version 2>/dev/null)"
echo
echo "Fuzzing (${fuzz_seconds} s per target)"
if [ $fuzz = 1 ] && [ -s "$fuzz_table" ]; then
    sed 's/^/  /' "$fuzz_table"
else
    echo "  not run"
fi
echo
echo "Programs under Wine"
for p in "${programs[@]}"; do
    printf '  %-24s %-32s %6s s  %s tests\n' "$p" "${program_result[$p]}" "${program_seconds[$p]}" \
        "${program_tests[$p]:-?}"
done
echo
echo "Faults of the box and the line (comZendro.dll against the box simulator)"
row "faults injected" "$(get faults_injected)"
row "faults survived" "$(get faults_survived)"
row "longest faulted exchange, ms" "$(get fault_longest_exchange_ms)"
row "configuration lookups with abused values" "$(get config_lookups)"
echo
for d in serial usb; do
    [ $d = serial ] && echo "Load-vorbereitung-unload cycles, comZendro.dll" ||
        echo "Load-vorbereitung-unload cycles, usbZendro40.dll (recording Zendro40.DLL)"
    row "cycles after warm-up" "$(get ${d}_cycles)"
    row "time per cycle, ms" "$(get ${d}_cycle_ms)"
    row "failed cycles" "$(get ${d}_bad_cycles)"
    row "open handles: after / change" "$(get ${d}_handles) / $(get ${d}_handles_delta)"
    row "heap in use, bytes: after / change" "$(get ${d}_heap_bytes) / $(get ${d}_heap_bytes_delta)"
    row "heap blocks in use: change" "$(get ${d}_heap_blocks_delta)"
    row "private bytes: after / change" "$(get ${d}_private_bytes) / $(get ${d}_private_bytes_delta)"
    row "working set: change" "$(get ${d}_working_set_delta)"
    echo
done
echo "Soak, comZendro.dll against the box simulator"
row "exchanges" "$(get serial_soak_exchanges) in $(get serial_soak_calls) commands"
row "exchanges per second, in the driver / wall" \
    "$(get serial_soak_exchanges_per_s) / $(get serial_soak_wall_exchanges_per_s)"
row "longest command, ms" "$(get serial_soak_longest_call_ms)"
row "wrong readings or frames" "$(get serial_soak_mismatches)"
row "open handles: change" "$(get serial_soak_handles_delta)"
row "heap bytes / blocks: change" "$(get serial_soak_heap_bytes_delta) / $(get serial_soak_heap_blocks_delta)"
row "private bytes: change" "$(get serial_soak_private_bytes_delta)"
echo
echo "Soak, usbZendro40.dll forwarding to the recording Zendro40.DLL"
row "forwarded calls" "$(get usb_soak_calls)"
row "calls per second, in the driver / wall" "$(get usb_soak_calls_per_s) / $(get usb_soak_wall_calls_per_s)"
row "longest call, ms (pause and lpt included)" "$(get usb_soak_longest_call_ms)"
row "wrong results or calls" "$(get usb_soak_mismatches)"
row "open handles: change" "$(get usb_soak_handles_delta)"
row "heap bytes / blocks: change" "$(get usb_soak_heap_bytes_delta) / $(get usb_soak_heap_blocks_delta)"
row "private bytes: change" "$(get usb_soak_private_bytes_delta)"
echo
echo "Calling contract under x87 control word 0x1332, both drivers"
row "calls" "$(get contract_calls)"
row "pause durations of every class of double" "$(get contract_pause_cases)"
row "breaches of the contract" "$(get contract_breaches)"
echo

missing_figures=()
for key in faults_injected faults_survived config_lookups contract_calls contract_breaches \
           serial_cycles serial_bad_cycles serial_handles_delta usb_cycles usb_bad_cycles usb_handles_delta \
           serial_soak_exchanges serial_soak_mismatches usb_soak_calls usb_soak_mismatches; do
    [ -n "${fig[$key]+set}" ] || missing_figures+=("$key")
done
if [ ${#missing_figures[@]} -gt 0 ]; then
    fail "figures missing: ${missing_figures[*]}"
fi
if [ "${fig[faults_injected]:-x}" != "${fig[faults_survived]:-y}" ]; then
    fail "not every fault was survived"
fi
echo "Logs: $logs"
if [ $status = 0 ]; then
    echo "RESULT: all passed"
else
    echo "RESULT: FAILED"
    for p in "${problems[@]}"; do
        echo "  - $p"
    done
fi
exit $status
