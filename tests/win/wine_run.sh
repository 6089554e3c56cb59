#!/bin/bash
# Runs one Windows program under Wine for CTest, the way the drivers meet
# the world on a teacher's PC: a prepared prefix with the null graphics
# driver (message boxes work headless), and the serial box simulator on a
# pseudo-terminal that Wine sees as COM5, its control channel as COM6,
# COM7 as a second name for COM5 and COM8 as a device that is no port.
#
#   wine_run.sh PREFIX BOX_SIM program.exe [args...]
#
# BOX_SIM_OPTIONS, if set, goes to the simulator (e.g. --pace for a box
# that answers at the pace of a 9600 baud line).
#
# The prefix is made once per build tree and kept with one wineserver -p
# alive, so each program starts in a fraction of a second. A fresh box
# simulator runs for each program. Wine's own output goes to a file: its
# helper processes inherit stdout and would keep a pipe open for ever.
set -u
prefix=$1 box_sim=$2
shift 2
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
    # one persistent server for the whole run; a second -p finds it and leaves
    wineserver -p >>"$log" 2>&1 </dev/null 9>&-
) 9>"$prefix.lock"

work=$(mktemp -d)
trap 'kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
sim_pid=
if [ -x "$box_sim" ]; then
    "$box_sim" --line "$prefix/dosdevices/com5" --control "$prefix/dosdevices/com6" ${BOX_SIM_OPTIONS:-} \
        >"$work/sim.out" 2>&1 </dev/null &
    sim_pid=$!
    for _ in $(seq 200); do
        grep -q ready "$work/sim.out" 2>/dev/null && break
        sleep 0.02
    done
    if ! grep -q ready "$work/sim.out"; then
        echo "wine_run.sh: the box simulator did not start:" >&2
        cat "$work/sim.out" >&2
        exit 1
    fi
fi

# COM7 is a second name for the same line (a second port the driver can be
# pointed at); COM8 opens but cannot be set up, like a device that is no
# serial port.
ln -sfn com5 "$prefix/dosdevices/com7"
ln -sfn /dev/null "$prefix/dosdevices/com8"

wine "$@" >"$work/out" 2>&1 </dev/null
rc=$?
cat "$work/out"
exit $rc
