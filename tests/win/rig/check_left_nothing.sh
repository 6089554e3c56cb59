#!/bin/bash
# Runs after the Windows tests (CTest's cleanup of the fixture wine_rig):
# every program had a prefix of its own under RIG/runs/ with its own
# wineserver and box simulator, and each must have taken all of it down
# when it ended, also when it failed or hung. Any copy still there, or any
# process still running in one, is named and fails this check.
#
#   check_left_nothing.sh RIG
set -u
runs=$1/runs
left=0
for copy in "$runs"/*; do
    [ -e "$copy" ] || continue
    echo "left behind: $copy"
    left=1
done
for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = $$ ] && continue
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -q "^WINEPREFIX=$runs/"; then
        echo "still running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
        left=1
    fi
done
[ $left = 0 ] && echo "nothing left of the test prefixes in $runs"
exit $left
