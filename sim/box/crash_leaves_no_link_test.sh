#!/bin/bash
# A simulator that crashes takes its links with it: left behind, each would
# lead to a pty whose number is free again, soon another program's.
#
#   crash_leaves_no_link_test.sh BOX_SIM
set -u
box_sim=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
coproc sim { exec "$box_sim" --line "$folder/com5" --control "$folder/com6"; }
pid=$sim_PID
read -r -t 10 said <&"${sim[0]}"
if [ "${said:-}" != ready ]; then
    echo "FAIL: the simulator did not start"
    exit 1
fi
for link in com5 com6; do
    case $(readlink "$folder/$link") in
    /dev/pts/*) ;;
    *) echo "FAIL: $link does not lead to a pty: $(ls -l "$folder/$link" 2>&1)"; exit 1 ;;
    esac
done
kill -SEGV "$pid"
wait "$pid"
rc=$?
fail=0
[ "$rc" = 139 ] || { echo "FAIL: the simulator ended with $rc, not by its SIGSEGV"; fail=1; }
for link in com5 com6; do
    if [ -L "$folder/$link" ]; then
        echo "FAIL: $link left behind, leading to $(readlink "$folder/$link")"
        fail=1
    fi
done
[ $fail = 0 ] && echo "ok: the crashed simulator left no link"
exit $fail
