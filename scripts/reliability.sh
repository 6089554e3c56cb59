#!/bin/bash
# The reliability report: builds both trees, runs the fuzz targets for a
# while, runs the reliability programs under Wine with their full counts
# (faults of the box and the line, 1000 load-unload cycles, 100000
# exchanges, the calling contract under a Delphi host's FPU settings,
# configuration abuse), and ends with the table of what was measured:
# rows printed by the programs and by this script, made into a table by
# scripts/table.sh. Exit status 0 only when every program passed and gave
# its rows, every goal in the table was met and the fuzzers found nothing.
#
#   scripts/reliability.sh [--no-build] [--fuzz-seconds N] [--no-fuzz] [--doc]
#
# --doc also puts the table into docs/reliability.md.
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
write_doc=
fuzz_seconds=${FUZZ_SECONDS:-60}
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) build=0 ;;
    --no-fuzz) fuzz=0 ;;
    --doc) write_doc=docs/reliability.md ;;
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
rows=$logs/rows.tsv
: >"$rows"
load_at_start=$(cut -d' ' -f1 /proc/loadavg)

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
    # "target executions corpus findings", a line each after the heading
    awk -v s="$fuzz_seconds" 'NR > 1 && NF == 4 {
            printf "fuzzing %s: executions in %s s\t%s (corpus %s)\tno finding\t%s\n", $1, s, $2, $3,
                   ($4 == "0" ? "yes" : "no")
        }' "$fuzz_table" >>"$rows"
fi

# --- the reliability programs under Wine ------------------------------------
# Each program's rows follow a row of this script's saying how it ended.
for p in "${programs[@]}"; do
    echo "running $p" >&2
    started=$(date +%s)
    ( cd "$programs_dir" &&
      timeout --kill-after=30 "$program_timeout" \
          "$repo/tests/win/wine_run.sh" "$prefix" "$box_sim" "$p.exe" ) >"$logs/$p.log" 2>&1
    rc=$?
    seconds=$(( $(date +%s) - started ))
    tests=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\./\1/p' "$logs/$p.log" | tail -1)
    if [ $rc = 0 ]; then
        result=passed
    elif [ $rc = 124 ] || [ $rc = 137 ]; then
        result="hung (killed after ${program_timeout} s)"
        fail "$p did not end"
    elif [ $rc = 3 ] && grep -qE '^exception [0-9A-F]{8} at' "$logs/$p.log"; then
        # the rig's report of an exception inside the program or a driver
        result=crashed
        fail "$p crashed: $(grep -m1 -E '^exception [0-9A-F]{8} at' "$logs/$p.log")"
    else
        result="failed (status $rc)"
        fail "$p failed, see $logs/$p.log"
    fi
    program_rows=$(scripts/table.sh rows <"$logs/$p.log")
    [ -n "$program_rows" ] || fail "$p printed no rows"
    if [ $rc = 0 ]; then
        printf '%s under Wine\tpassed, %s tests, %s s\tpasses\tyes\n' "$p" "${tests:-0}" "$seconds"
    else
        printf '%s under Wine\t%s, %s tests passed, %s s\tpasses\tno\n' "$p" "$result" "${tests:-0}" "$seconds"
    fi >>"$rows"
    [ -z "$program_rows" ] || echo "$program_rows" >>"$rows"
done
if [ "${RELIABILITY_KEEP_SERVER:-0}" != 1 ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
fi

# --- the table -------------------------------------------------------------
while read -r figure; do
    fail "goal not met: $figure"
done < <(awk -F'\t' '$4 == "no" { print $1 }' "$rows")

if [ $fuzz = 1 ]; then
    fuzzing="${fuzz_seconds} s per fuzz target"
else
    fuzzing="no fuzzing"
fi
counts="$RELIABILITY_CYCLES cycles, $RELIABILITY_EXCHANGES serial exchanges, $RELIABILITY_USB_CALLS USB calls,"
counts="$counts $RELIABILITY_CONTRACT_ROUNDS contract rounds, $fuzzing"
measured="Measured $(date +%F) with \`scripts/reliability.sh\` ($counts) on $(nproc) cores"
measured="$measured (load average $load_at_start at the start), $(wine --version 2>/dev/null || echo Wine)."
echo
scripts/table.sh show "$rows" "$measured" $write_doc || fail "the table could not be made"
echo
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
