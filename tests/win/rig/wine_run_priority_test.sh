#!/bin/bash
# wine_run.sh runs the box simulator, the copy's Wine server and the program
# itself ahead of the machine's other work (nice -20) where the system
# allows it, and all three alike where it does not: on a busy machine any
# one of them left behind can make an answered exchange read as no reply
# (wine_run.sh says why). A stand-in for the wine command (first in PATH)
# records the priority of each of the three while the program runs.
#
#   wine_run_priority_test.sh WINE_RUN RIG BOX_SIM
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
STAND_IN
chmod +x "$work/bin/wine"

expected=$(nice)
nice -n -20 true 2>/dev/null && expected=-20
out=$(PATH=$work/bin:$PATH bash "$wine_run" "$rig" "$box_sim" priority-probe.exe 2>&1)
echo "$out"
failed=0
for part in program box server; do
    got=$(sed -n "s/^$part //p" <<<"$out" | head -n 1)
    if [ "$got" != "$expected" ]; then
        echo "the $part runs at nice ${got:-?}, not $expected"
        failed=1
    fi
done
exit $failed
