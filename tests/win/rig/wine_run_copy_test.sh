#!/bin/bash
# What wine_run.sh gives a program's copy so that a busy machine cannot
# make an answered exchange read as no reply (wine_run.sh says why):
# - the box simulator and the copy's Wine server run ahead of the
#   machine's other work (nice -20) where the system allows it, and as the
#   caller runs where it does not; the program itself runs as the caller
#   runs (raised too, the programs of other tests crowd out the serial
#   tests on busy cores);
# - the copy lives on the memory file system where /dev/shm has room for
#   the template and 2 GiB besides, not on the disk.
# A stand-in for the wine command (first in PATH) records both while the
# program runs.
#
#   wine_run_copy_test.sh WINE_RUN RIG BOX_SIM
set -u
wine_run=$1 rig=$2 box_sim=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
real_wine=$(command -v wine)

cat >"$work/bin/wine" <<STAND_IN
#!/bin/bash
[ "\${1##*/}" = priority-probe.exe ] || exec "$real_wine" "\$@"
nice_of() { ps -o ni= -p "\$1" | tr -d ' '; }
echo "program \$(nice_of \$\$)"
sim=\$(pgrep -f -- "--line \$WINEPREFIX/ports/com5" | head -n 1)
echo "box \${sim:+\$(nice_of \$sim)}"
for p in /proc/[0-9]*; do
    case \$(tr '\0' ' ' <\$p/cmdline 2>/dev/null) in */wineserver* | wineserver*) ;; *) continue ;; esac
    tr '\0' '\n' <\$p/environ 2>/dev/null | grep -qx "WINEPREFIX=\$WINEPREFIX" || continue
    echo "server \$(nice_of \${p#/proc/})"
done
echo "place \$(stat -f -c %T "\$WINEPREFIX")"
STAND_IN
chmod +x "$work/bin/wine"

own=$(nice)
raised=$own
nice -n -20 true 2>/dev/null && raised=-20
out=$(PATH=$work/bin:$PATH bash "$wine_run" "$rig" "$box_sim" priority-probe.exe 2>&1)
echo "$out"
failed=0
for part in program:$own box:$raised server:$raised; do
    expected=${part#*:} part=${part%%:*}
    got=$(sed -n "s/^$part //p" <<<"$out" | head -n 1)
    if [ "$got" != "$expected" ]; then
        echo "the $part runs at nice ${got:-?}, not $expected"
        failed=1
    fi
done
# the place: in memory where there is room (the kind's template, made by
# the run above if it was not there, and 2 GiB besides)
kind=${WINEARCH:-win32}
place=$(sed -n 's/^place //p' <<<"$out")
expected=disk
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
    need=$(( $(du -sk "$rig/$kind" | cut -f1) + 2 * 1024 * 1024 ))
    avail=$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')
    [ "$avail" -gt "$need" ] && expected=tmpfs
fi
if [ "$expected" = tmpfs ] && [ "$place" != tmpfs ]; then
    echo "the copy is on $place, not in memory, although /dev/shm has room"
    failed=1
elif [ "$expected" = disk ] && [ "$place" = tmpfs ]; then
    echo "the copy is in memory, although /dev/shm has no room for it"
    failed=1
fi
exit $failed
