#!/bin/bash
# The read-me's Linux steps, run as a teacher follows them, in a Wine
# prefix of this script's own (not ~/.wine), over a device folder of its
# own that stands for /dev (KARVI_GERAETE_ORDNER, the check program's test
# setting): the box simulator's line is the adapter, as ttyUSB0 with a
# by-id link to it, as udev makes them.
#
#   readme_linux_steps_test.sh WINE_RUN RIG BOX_SIM SEARCH_REPORT HOST_CONSOLE COMZENDRO README...
#
# 1. The Ports value by the by-id name: the read-me's own "wine reg add"
#    line, with NAME and /dev/ put in (checked to be the same line in
#    each read-me), and no other COM mapping in the prefix.
# 2. Wine ended by the read-me's "wineserver -k".
# 3. The check program's search (SEARCH_REPORT) finds the box on COM5 and
#    lists the adapter with that COM name; the console's vorbereitung
#    works.
# 4. The adapter comes back as ttyUSB1 (the simulator plugs a new pty in,
#    ttyUSB0 is gone, the by-id link leads to ttyUSB1), and the next
#    vorbereitung works with no setting changed.
# The prefix is a copy of the rig's template (wine_run.sh makes it), with
# its own server; everything is removed at the end.
set -u
wine_run=$1 rig=$2 box_sim=$3 search_report=$4 console=$5 driver=$6
shift 6
readmes=("$@")
kind=${WINEARCH:-win32}
export WINEARCH=$kind WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEPREFIX

fail() { echo "FAILED: $*"; exit 1; }

# the template, made by wine_run.sh where it is not there yet
"$wine_run" "$rig" "" cmd /c exit >/dev/null 2>&1 || fail "wine_run.sh cannot prepare the $kind prefix"
template=$rig/$kind
[ -d "$template" ] || fail "no template $template"

run=$(mktemp -d "$rig/runs/$kind.readme.XXXXXX") || exit 1
prefix=$run/prefix sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    WINEPREFIX=$prefix wineserver -w 2>/dev/null
    rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# a copy as wine_run.sh makes it: the system folders hard-linked, the rest copied
mkdir "$prefix" && cp -al "$template/." "$prefix/" &&
    (cd "$template" &&
     find . -type f ! -path './drive_c/windows/system32/*' ! -path './drive_c/windows/syswow64/*' \
          ! -path './drive_c/windows/winsxs/*' -print0 |
     xargs -0 cp -a --parents --remove-destination -t "$prefix/") || fail "cannot copy the template"
ww() { WINEPREFIX=$prefix wine "$@" >>"$run/wine.log" 2>&1 </dev/null; }

# a teacher's prefix: none of the rig's COM names (COM5 to COM8)
for n in 5 6 7 8; do
    ww reg delete 'HKLM\Software\Wine\Ports' /v COM$n /f
    rm -f "$prefix/dosdevices/com$n"
done

# The box and the Wine server run ahead of other work, as in every test
# of the rig (wine_run.sh says why): on a busy machine an answered probe
# would otherwise read as no reply.
priority=
nice -n -20 true 2>/dev/null && priority="nice -n -20"

# the box behind a line of the simulator's, and the device folder
dev=$run/dev by_id=usb-Zendro_Interface_A1B2-if00-port0
mkdir -p "$dev/serial/by-id" "$run/sim"
$priority "$box_sim" --line "$run/sim/line" --control "$run/sim/control" >"$run/sim.out" 2>&1 </dev/null &
sim_pid=$!
for _ in $(seq 250); do grep -q ready "$run/sim.out" 2>/dev/null && break; sleep 0.02; done
grep -q ready "$run/sim.out" || fail "the box simulator did not start: $(cat "$run/sim.out")"
ln -s "$(readlink "$run/sim/line")" "$dev/ttyUSB0"
ln -s ../../ttyUSB0 "$dev/serial/by-id/$by_id"

# the driver directory of the host: LOGOTreiber and comZendro.INI for COM5
karvi=$run/karvi
mkdir -p "$karvi"
cp "$console" "$driver" "$karvi/"
printf '[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=1\r\n' >"$karvi/comZendro.INI"
ww reg add 'HKCU\Software\KARVI\Allgemein' /v LOGOTreiber /d "Z:${karvi//\//\\}" /f || fail "LOGOTreiber"
printf 'vorbereitung\r\nschalter 1\r\nende\r\n' >"$karvi/session.txt"

# 1. the read-me's line, the same in each read-me
line=
for readme in "${readmes[@]}"; do
    l=$(tr -d '\r' <"$readme" | grep -E "^ *wine reg add 'HKLM.Software.Wine.Ports' " | sed 's/^ *//')
    [ -n "$l" ] || fail "$readme has no wine reg add line"
    [ -z "$line" ] || [ "$l" = "$line" ] || fail "the read-mes' lines differ: $line / $l"
    line=$l
done
echo "the read-me's line: $line"
case $line in *" /dev/serial/by-id/NAME "*) ;; *) fail "the line gives no /dev/serial/by-id/NAME" ;; esac
line=${line//\/dev\/serial\/by-id\/NAME//dev/serial/by-id/$by_id}
line=${line//\/dev\//$dev/}
eval "WINEPREFIX=\$prefix $line" >>"$run/wine.log" 2>&1 || fail "the line failed: $line"

# 2. Wine ended, as the read-me says
grep -aq '^ *wineserver -k' <(tr -d '\r' <"${readmes[0]}") || fail "the read-me does not say wineserver -k"
WINEPREFIX=$prefix wineserver -k 2>/dev/null
WINEPREFIX=$prefix wineserver -w
# the next Wine program would start a server of its own, at the usual
# priority: start it as the rig does
WINEPREFIX=$prefix $priority wineserver -p 2>/dev/null

# 3. the search finds the box on COM5, and lists the adapter with it
report=$(cd "$run" && KARVI_GERAETE_ORDNER=$dev WINEPREFIX=$prefix wine "$search_report" 2>>"$run/wine.log" </dev/null |
         iconv -f cp1252 -t utf-8 | tr -d '\r')
rc=$?
echo "$report"
[ $rc = 0 ] || fail "search_report.exe ended with $rc"
for expected in "COM5: Interface antwortet" "Das Interface hängt an COM5." \
                "  $dev/serial/by-id/$by_id" "      auch: $dev/ttyUSB0" "      COM-Name COM5: hier antwortet das Interface."; do
    grep -qF -- "$expected" <<<"$report" || fail "the search report lacks: $expected"
done

vorbereitung() {
    local out
    # the console writes its own code page to a file: UTF-8 under Wine here
    out=$(cd "$karvi" && WINEPREFIX=$prefix wine host_console.exe comZendro.dll session.txt 2>>"$run/wine.log" </dev/null |
          tr -d '\r')
    echo "$out"
    grep -q "^vorbereitung -> erledigt" <<<"$out" || fail "$1: vorbereitung did not work"
    grep -q "^schalter 1 -> Eingang 1: offen" <<<"$out" || fail "$1: the box did not answer"
}
vorbereitung "with ttyUSB0"
settings() { WINEPREFIX=$prefix wine reg query 'HKLM\Software\Wine\Ports' 2>/dev/null | tr -d '\r' | sort; cat "$karvi/comZendro.INI"; }
before=$(settings)

# 4. unplugged, and back as ttyUSB1 behind the same by-id link
exec 3<>"$run/sim/control"
for command in hangup "line up"; do
    echo "$command" >&3
    read -r -t 5 answer <&3 || fail "no answer from the simulator to $command"
    case $answer in ok*) ;; *) fail "the simulator answered $command with: $answer" ;; esac
done
exec 3>&-
rm "$dev/ttyUSB0"
ln -s "$(readlink "$run/sim/line")" "$dev/ttyUSB1"
ln -sfn ../../ttyUSB1 "$dev/serial/by-id/$by_id"
vorbereitung "as ttyUSB1"
[ "$(settings)" = "$before" ] || fail "a setting changed: $before / $(settings)"
echo "passed"
