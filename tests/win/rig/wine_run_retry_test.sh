#!/bin/bash
# wine_run.sh's rule for a crash of Wine's own teardown, against a stand-in
# for the wine command (first in PATH) that plays each way a run can end:
# a crash signal after the program recorded its clean finish gets one more
# run, which alone decides; a signal before the finish, a finish with a
# failure, or a Windows exception's exit code fail at once, with no second
# run. The listing of a program's cases (as CTest asks for it) follows the
# same rule. Every other wine command goes to the real one. And the console
# sessions' script (SESSION_TEST), whose program records no finish: there
# the console's complete output stands for it.
#
#   wine_run_retry_test.sh WINE_RUN RIG SESSION_TEST
set -u
wine_run=$1 rig=$2 session_test=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
real_wine=$(command -v wine)
# The stand-in's program names say what each run does, one word a run in
# order ("then" between them); the runs so far are counted in $work/runs.
#   finish-segv   records exit code 0, then wine dies of SIGSEGV
#   fail-segv     records exit code 1, then SIGSEGV
#   segv          SIGSEGV with nothing recorded
#   finish-fault  records 0, then ends as a Windows access violation does
#   clean         records 0 and ends with 0
cat >"$work/bin/wine" <<STAND_IN
#!/bin/bash
case \${1##*/} in
*-then-* | clean*) ;;
*) exec "$real_wine" "\$@" ;;
esac
ulimit -c 0
n=\$(( \$(cat "$work/runs" 2>/dev/null || echo 0) + 1 ))
echo \$n >"$work/runs"
plan=\${1##*/}
plan=\${plan%.exe}
step=\$(echo "\$plan" | sed 's/-then-/ /g' | cut -d' ' -f\$n)
finished=\${WINE_RUN_FINISHED#Z:}
finished=\${finished//\\\\//}
[ "\$2" = --gtest_list_tests ] && echo "cases." && echo "  one"
echo "run \$n: \$step"
case \$step in
finish-segv) echo 0 >"\$finished"; kill -SEGV \$\$ ;;
fail-segv) echo 1 >"\$finished"; kill -SEGV \$\$ ;;
segv) kill -SEGV \$\$ ;;
finish-fault) echo 0 >"\$finished"; echo "wine: Unhandled page fault on write access"; exit 5 ;;
clean) echo 0 >"\$finished"; exit 0 ;;
esac
exit 99
STAND_IN
chmod +x "$work/bin/wine"

failed=0
# verdict WHAT RC WANT_RC WANT_RUNS: how the run just made ended, against
# how it should have (the runs counted by the stand-in)
verdict() {
    local what=$1 rc=$2 want_rc=$3 want_runs=$4 runs
    runs=$(cat "$work/runs" 2>/dev/null || echo 0)
    if [ "$rc" != "$want_rc" ] || [ "$runs" != "$want_runs" ]; then
        echo "FAIL: $what: exit $rc after $runs runs, want exit $want_rc after $want_runs:"
        sed 's/^/    /' "$work/out"
        failed=1
    else
        echo "ok: $what: exit $rc after $runs runs"
    fi
}
# expect PLAN RC RUNS [--list]: wine_run.sh with PLAN ends with RC after RUNS runs
expect() {
    local plan=$1 list=${4:-}
    rm -f "$work/runs"
    (cd "$work" && PATH=$work/bin:$PATH "$wine_run" "$rig" "" "$plan.exe" $list) >"$work/out" 2>&1
    verdict "$plan${list:+ $list}" $? "$2" "$3"
}

expect finish-segv-then-clean 0 2
grep -q "SIGSEGV (exit 139) after the program had recorded its finish with exit code 0: Wine.s own teardown" "$work/out" &&
    grep -q "once more: exit 0" "$work/out" ||
    { echo "FAIL: both outcomes are not printed:"; cat "$work/out"; failed=1; }
expect finish-segv-then-finish-segv 139 2
expect finish-segv-then-fail-segv 139 2
expect segv-then-clean 139 1
expect fail-segv-then-clean 139 1
expect finish-fault-then-clean 5 1
WINE_RUN_TIMEOUT=60 expect finish-segv-then-clean 0 2
expect finish-segv-then-clean 0 2 --gtest_list_tests
grep -q "^cases\.$" "$work/out" && [ "$(grep -c "^  one$" "$work/out")" = 1 ] ||
    { echo "FAIL: the second listing is not the one printed:"; cat "$work/out"; failed=1; }
expect segv-then-clean 139 1 --gtest_list_tests
# A stand-in for wine_run.sh under the session script: the console's run n
# prints the lines of word n of the plan ("all": both expected lines,
# "half": the first) and ends with its exit code.
cat >"$work/session_run" <<STAND_IN
#!/bin/bash
n=\$(( \$(cat "$work/runs" 2>/dev/null || echo 0) + 1 ))
echo \$n >"$work/runs"
step=\$(echo "\$SESSION_PLAN" | cut -d' ' -f\$n)
echo "host_console: bereit"
[ "\${step%:*}" = all ] && echo "ende: alles aus"
exit \${step#*:}
STAND_IN
chmod +x "$work/session_run"
printf 'bereit\nende: alles aus\nexit 0\n' >"$work/expected"
touch "$work/console.exe"
# expect_session PLAN RC RUNS
expect_session() {
    rm -f "$work/runs"
    SESSION_PLAN=$1 "$session_test" "$work/expected" "$work/session" "$work/session_run" "$rig" "" \
        "$work/console.exe" -- >"$work/out" 2>&1
    verdict "session $1" $? "$2" "$3"
}
expect_session "all:139 all:0" 0 2
expect_session "all:139 all:139" 1 2
expect_session "all:139 half:0" 1 2
expect_session "half:139 all:0" 1 1
expect_session "all:3 all:0" 1 1
expect_session "all:0" 0 1

# the listings this left in the rig's record (keyed by folder and command)
rm -f "$rig"/listings/"$(echo "$work finish-segv-then-clean.exe --gtest_list_tests" | md5sum | cut -c1-32)"
exit $failed
