#!/bin/bash
# Screenshots of the check program (interface_pruefung.exe), one PNG per
# page, for docs/images/: the program runs under Wine's X11 driver on a
# virtual X server, in a Wine prefix of its own (build/screenshots/check/)
# set up like a school PC (LOGOTreiber, the drivers and comZendro.INI in
# C:\Karvi\Treiber, the host's program folder with Zendro40.DLL), with
# the box simulator behind COM5 (its control on COM6) and COM8 a device
# that is no serial port. The practice box has its own script,
# scripts/screenshot_practice_box.sh.
#
#   scripts/screenshots.sh [OUTPUT_DIR [NAME...]]
#
# OUTPUT_DIR defaults to docs/images; NAMEs pick some of the shots below
# (e.g. "check_live" for the live page alone), all of them by default.
# BOX_SIM_OPTIONS goes to the box simulator (--pace: a box that answers at
# the pace of a 9600 baud line).
# SCREENSHOTS_DPI takes the pages at another display scaling: 120 is
# 125 %, 144 is 150 %; the pictures are then named NAME_125.png and so on,
# e.g. SCREENSHOTS_DPI=120 scripts/screenshots.sh docs/images check_suchen
# check_live. Wine 8 takes the scaling from LogPixels under
# HKCU\Control Panel\Desktop, as Windows does per user (it falls back to
# HKCC\Software\Fonts, where older Wines kept it); the program, per-monitor
# DPI aware, lays itself out at that DPI from its start.
#
# Needs (scripts/setup.sh installs them): xvfb, xauth, imagemagick,
# x11-utils, wine, and the built trees (scripts/build.sh).
#
# To add a picture, add a line to the list of shots at the end:
#   shot NAME PAGE [SECONDS [ARGUMENT...]]
# takes docs/images/NAME.png of the program started with /seite:PAGE (which
# runs the page's action once) and the ARGUMENTs, after SECONDS (default 3)
# of its running.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/docs/images}
[ $# -gt 0 ] && shift
wanted=" $* "
win=$root/build/win
sim=$root/build/native/sim/box/box_sim
for f in "$win/tools/check/interface_pruefung.exe" "$win/serial/comZendro.dll" "$win/usb/usbZendro40.dll" \
         "$win/zendro40_sim/Zendro40.DLL" "$win/practice_box/Zendro40.DLL" "$sim"; do
    [ -e "$f" ] || { echo "screenshots.sh: $f is missing; run scripts/build.sh first" >&2; exit 1; }
done
mkdir -p "$out"

dpi=${SCREENSHOTS_DPI:-96}
[[ "$dpi" =~ ^[0-9]+$ ]] && [ "$dpi" -ge 96 ] && [ "$dpi" -le 288 ] ||
    { echo "screenshots.sh: SCREENSHOTS_DPI=$dpi is no DPI from 96 to 288" >&2; exit 1; }
percent=$((dpi * 100 / 96))
suffix=
[ "$dpi" = 96 ] || suffix=_$percent
# the virtual desktop, 700x620 at 100 %, grows with the scaling
desktop=$((700 * dpi / 96))x$((620 * dpi / 96))

if [ -z "${SCREENSHOTS_IN_X:-}" ]; then
    # everything below runs inside one virtual X server, big enough for the
    # desktop at 300 %
    SCREENSHOTS_IN_X=1 exec xvfb-run -a -s "-screen 0 2200x2000x24" "$0" "$out" "$@"
fi

work=$root/build/screenshots/check
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
log=$work/wine.log
sim_pid=
cleanup() {
    wineserver -k >>"$log" 2>&1 || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
}
trap cleanup EXIT
trap 'echo "screenshots.sh: failed at line $LINENO; see $log" >&2' ERR
mkdir -p "$work"
if [ ! -f "$WINEPREFIX/.prepared" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >>"$log" 2>&1
    wineserver -w >>"$log" 2>&1 || true
    touch "$WINEPREFIX/.prepared"
fi
# one server for all the shots; a second -p finds the first and fails harmlessly
wineserver -p >>"$log" 2>&1 </dev/null || true
# the display scaling, set each time (the prefix is kept between runs);
# each program reads it when it starts
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >>"$log" 2>&1

# the school PC: drivers, INI and the check program in the driver
# directory; the host's folder with the vendor library
c=$WINEPREFIX/drive_c
mkdir -p "$c/Karvi/Treiber" "$c/Program Files/Karvi"
cp "$win/serial/comZendro.dll" "$win/usb/usbZendro40.dll" "$win/tools/check/interface_pruefung.exe" "$c/Karvi/Treiber/"
printf '; Karvi im Computerraum\r\n[Port]\r\nName=COM5\r\n\r\n[Konfiguration]\r\nSlave=2 ; mit Erweiterung\r\n' \
    >"$c/Karvi/Treiber/comZendro.INI"
# the practice box as the host's Zendro40.DLL, and a stray copy in the
# driver directory, where the host does not look
cp "$win/practice_box/Zendro40.DLL" "$c/Program Files/Karvi/"
cp "$win/zendro40_sim/Zendro40.DLL" "$c/Karvi/Treiber/"
cp "$win/tools/check/interface_pruefung.exe" "$c/Program Files/Karvi/Karvi.exe"   # stands in for the host's program
wine reg add 'HKCU\Software\KARVI\Allgemein' /v LOGOTreiber /d 'C:\Karvi\Treiber' /f >>"$log" 2>&1
wine reg add 'HKCU\Software\KARVI\Interface-Pruefung' /v KarviProgramm /d 'C:\Program Files\Karvi\Karvi.exe' /f >>"$log" 2>&1
# the ports Windows lists, besides Wine's own COM1; the key lives only as
# long as the Wine server, so each shot sets it again
list_ports() {
    for n in 5 8 9; do
        wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v "\\Device\\Serial$n" /d "COM$n" /f >>"$log" 2>&1
    done
}
ln -sfn /dev/null "$WINEPREFIX/dosdevices/com8"
rm -f "$WINEPREFIX/dosdevices/com9"

# the box: master and extension, inputs 1, 3 and 9 closed, both analog inputs set
"$sim" --line "$WINEPREFIX/dosdevices/com5" --control "$WINEPREFIX/dosdevices/com6" --slave ${BOX_SIM_OPTIONS:-} \
    --inputs 0105 --analog0 700 --analog1 300 >"$work/sim.out" 2>&1 </dev/null &
sim_pid=$!
for _ in $(seq 200); do grep -q ready "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$work/sim.out" || { echo "screenshots.sh: the box simulator did not start" >&2; cat "$work/sim.out" >&2; exit 1; }

# one page: start the program on it in a virtual desktop (Wine draws the
# window's frame and title itself, as there is no window manager), wait
# for its window, let it work, grab the desktop, end the program
shot() {
    local name=$1 page=$2 seconds=${3:-3}
    shift $(($# < 3 ? $# : 3))
    [ "$wanted" = "  " ] || [[ "$wanted" == *" $name "* ]] || return 0
    list_ports
    wine explorer "/desktop=shot,$desktop" 'C:\Karvi\Treiber\interface_pruefung.exe' "/seite:$page" "$@" >>"$log" 2>&1 &
    local pid=$!
    for _ in $(seq 100); do
        xwininfo -root -tree 2>/dev/null | grep -q '"shot' && break
        sleep 0.1
    done
    sleep "$seconds"
    import -window root -crop "$desktop+0+0" +repage -strip "$out/$name$suffix.png"
    wineserver -k >>"$log" 2>&1 || true
    wait "$pid" 2>/dev/null || true
    wineserver -p >>"$log" 2>&1 </dev/null || true
    echo "$out/$name$suffix.png"
}

shot check_einstellungen einstellungen
shot check_suchen suchen
# as the restart with administrator rights starts it (Wine runs every
# program elevated): handed the driver folder
shot check_uebernehmen uebernehmen 3 /neustart /anschluss:COM5 /slave:2 '/ordner:C:\Karvi\Treiber'
shot check_live live 4
shot check_usb usb
shot check_installieren installieren
