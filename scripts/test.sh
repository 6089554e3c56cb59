#!/bin/bash
# The whole test suite from a fresh machine: set-up, build, the native
# tests and short fuzz runs, then the Windows test programs under Wine in
# fresh 32-bit and 64-bit Windows prefixes, then the checks of the built
# files and the rig's check that the Windows tests left nothing behind.
#
# On the screen each stage is one line with its time and its counts; then
# the output of every failing test (its last lines; the first few tests
# only, the others by name), then a closing line "N passed, N failed".
# Everything CTest prints goes to build/test.log, the whole output of each
# failing test to build/test_failures.log. Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

log=build/test.log
failures=build/test_failures.log
screen=build/test_failures.screen   # what of them goes to the screen
: >"$log"
: >"$failures"
: >"$screen"
echo "test: CTest writes to $log"

# what of the failing tests the screen shows, so that a run with many
# failures stays readable: the last lines of the first few, then names
shown_in_full=4
lines_each=30
names_at_most=20

# the Windows tests' Wine templates are made afresh, in a 32-bit and a
# 64-bit kind; each test program copies one and cleans up after itself
rm -rf build/win/wineprefix

passed=0
failed=0
status=0

# report_failure NAME WHY TEXT_FILE: the whole text into the failures log,
# its last lines (or only the name) into what the screen shows
report_failure() {
    local name=$1 why=$2 text=$3 count
    failed=$((failed + 1))
    count=$(wc -l <"$text")
    { echo "==== $name ($why), $count lines:"; cat "$text"; echo; } >>"$failures"
    if [ "$failed" -le "$shown_in_full" ]; then
        if [ "$count" -le "$lines_each" ]; then
            echo "---- $name ($why):"
        else
            echo "---- $name ($why), the last $lines_each of $count lines (all in $failures):"
        fi
        tail -n "$lines_each" "$text" | sed 's/^/    /'
    elif [ "$failed" -le $((shown_in_full + names_at_most)) ]; then
        echo "---- $name ($why), its output in $failures"
    fi >>"$screen"
}

# output_of NAME LAST_TEST_LOG: the output CTest recorded for one test
output_of() {
    LC_ALL=C awk -v name="$1" '
        $0 ~ /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); here = ($0 == name); next }
        here && /^Output:$/ { getline; inside = 1; next }
        inside && /^<end of output>$/ { inside = 0; here = 0; next }
        inside { print }' "$2"
}

# stage TITLE TREE JOBS CTEST_OPTION...: one CTest run, one line for it
stage() {
    local title=$1 tree=$2 jobs=$3 start=$SECONDS from rc=0 part summary total bad
    shift 3
    printf 'test: %s ... ' "$title"
    from=$(stat -c %s "$log")
    echo "==== $title: ctest --test-dir $tree -j$jobs $*" >>"$log"
    ctest --test-dir "$tree" -j"$jobs" --output-on-failure "$@" >>"$log" 2>&1 </dev/null || rc=$?
    part=$(mktemp)
    tail -c +$((from + 1)) "$log" >"$part"
    # "100% tests passed, 0 tests failed out of 161"
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$part" | tail -n 1 || true)
    total=$(echo "$summary" | sed -nE 's/.* out of ([0-9]+).*/\1/p')
    bad=$(echo "$summary" | sed -nE 's/.* ([0-9]+) tests? failed.*/\1/p')
    if grep -q '^No tests were found' "$part"; then
        total=0 bad=0
    fi
    if [ -z "$total" ]; then
        # CTest stopped before its summary: its own words are the failure
        echo "$((SECONDS - start)) s: CTest ended with exit code $rc before its summary"
        tail -n 40 "$part" >"$part.tail"
        report_failure "$title" "CTest's last lines" "$part.tail"
        rm -f "$part.tail"
        status=1
    else
        echo "$((SECONDS - start)) s: $((total - bad)) passed, $bad failed"
        passed=$((passed + total - bad))
        # "	 12 - win32.serial_x.case (Failed)"
        while IFS=$'\t' read -r name why; do
            output_of "$name" "$tree/Testing/Temporary/LastTest.log" >"$part.test"
            report_failure "$name" "$why" "$part.test"
        done < <(sed -n '/^The following tests FAILED:/,$p' "$part" |
                 sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \(([^()]*)\)$/\1\t\2/p')
        rm -f "$part.test"
        if [ "$rc" != 0 ] && [ "$bad" = 0 ]; then
            # CTest failed without naming a test (a program whose cases
            # could not be listed, say): its own last words are the failure
            tail -n 40 "$part" >"$part.tail"
            report_failure "$title" "CTest ended with exit code $rc" "$part.tail"
            rm -f "$part.tail"
        fi
        [ "$rc" = 0 ] || status=1
    fi
    rm -f "$part"
}

stage "native tests (build/native)" build/native "$(nproc)" -LE fuzz
stage "fuzz smoke runs" build/native "$(nproc)" -L fuzz
# every Windows test runs once in each kind of Windows (win32.*, win64.*),
# each in a prefix of its own, side by side. Each one is three busy
# processes (the program, its wineserver, its box simulator), and the
# driver's read time-out is 34 ms: with a test on every core, Wine's side
# of the line now and then misses it, so half as many run at once (at
# least two)
win_jobs=$(( $(nproc) / 2 ))
[ "$win_jobs" -ge 2 ] || win_jobs=2
# the rig's check that nothing was left (the wine_rig fixture's clean-up)
# runs once, after both kinds, in the last stage
stage "Windows tests in a 32-bit Windows (win32.*, $win_jobs at once)" build/win "$win_jobs" -L '^win32$' -FC wine_rig
stage "Windows tests in a 64-bit Windows (win64.*, $win_jobs at once)" build/win "$win_jobs" -L '^win64$' -FC wine_rig
stage "the built files' checks, the rig's own" build/win "$win_jobs" -LE '^win(32|64)$'

if [ "$failed" -gt 0 ]; then
    echo
    echo "failing tests:"
    cat "$screen"
    [ "$failed" -le $((shown_in_full + names_at_most)) ] ||
        echo "---- and $((failed - shown_in_full - names_at_most)) more, named in $failures"
    echo
fi
rm -f "$screen"
echo "$passed passed, $failed failed (the whole output: $log)"
[ "$failed" = 0 ] || status=1
exit $status
