#!/bin/bash
# Runs after the Windows tests (CTest's cleanup of the fixture wine_rig):
# every program had a prefix of its own (under RIG/runs/, or on the shelf
# in memory that RIG/shelf names) with its own
# wineserver and box simulator, and each must have taken all of it down
# when it ended, also when it failed or hung. Any copy still there, or any
# process still running in one, is named and fails this check.
#
#   check_left_nothing.sh RIG
set -u
rig=$1
# the copies on the disk, and those on the shelf in memory (wine_run.sh)
shelf=$(cat "$rig/shelf" 2>/dev/null)
left=0
for runs in "$rig/runs" ${shelf:+"$shelf/runs"}; do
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
done
[ $left = 0 ] || exit 1
echo "nothing left of the test prefixes in $rig/runs${shelf:+ and $shelf/runs}"
# The shelf's templates hold memory; the next test run copies them again.
if [ -n "$shelf" ]; then
    rm -rf "$shelf" && rm -f "$rig/shelf" && echo "the shelf $shelf taken away"
fi
exit 0
