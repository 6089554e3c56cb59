#!/bin/bash
# Runs one Windows bench program under Wine against a fresh box simulator,
# the same arrangement as the test runner (tests/win/wine_run.sh): a
# prepared prefix with the null graphics driver, the simulated line as COM5
# and its control channel as COM6. With --pace the simulator answers at the
# pace of a 9600 baud line instead of at once.
#
#   wine_bench.sh PREFIX BOX_SIM [--pace] program.exe [args...]
#
# The prefix is made once and kept with one wineserver -p alive, so that
# program start-up stays out of the figures; the caller stops the server
# (WINEPREFIX=PREFIX wineserver -k) when it is done.
set -u
prefix=$1 box_sim=$2
shift 2
pace=
if [ "${1:-}" = "--pace" ]; then
    pace=--pace
    shift
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
log=$prefix.log

# Everything Wine starts here outlives this script (the server, its
# services), so none of it may inherit the lock's descriptor.
prepare_prefix() {
    mkdir -p "$prefix"
    wineboot -i >>"$log" 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$log" 2>&1 9>&-
    # the desktop must start again with the null driver
    wineserver -k >>"$log" 2>&1 9>&-
    wineserver -w >>"$log" 2>&1 9>&-
    touch "$prefix/.prepared"
}

(
    flock 9
    [ -f "$prefix/.prepared" ] || prepare_prefix
    wineserver -p >>"$log" 2>&1 </dev/null 9>&-
) 9>"$prefix.lock"

if [ ! -x "$box_sim" ]; then
    echo "wine_bench.sh: no box simulator at $box_sim" >&2
    exit 1
fi
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }; rm -rf "$work"' EXIT
"$box_sim" --line "$prefix/dosdevices/com5" --control "$prefix/dosdevices/com6" $pace \
    >"$work/sim.out" 2>&1 </dev/null &
sim_pid=$!
for _ in $(seq 200); do
    grep -q ready "$work/sim.out" 2>/dev/null && break
    sleep 0.02
done
if ! grep -q ready "$work/sim.out"; then
    echo "wine_bench.sh: box simulator did not start:" >&2
    cat "$work/sim.out" >&2
    exit 1
fi

# Wine's helper processes inherit stdout: the program's output goes to a
# file, which is shown once the program has ended.
wine "$@" >"$work/out" 2>&1 </dev/null
rc=$?
cat "$work/out"
exit $rc
