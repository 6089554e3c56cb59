#!/bin/bash
# Pictures of the setup program's wizard for the docs: its target-folder
# page, its page „Anschluss“ after a search that found the simulated box
# on COM5, and its finish page, as a teacher with LOGOTreiber set meets
# them.
# A virtual X server (xvfb-run), Wine's X11 driver in a prefix of its own
# (build/screenshots/setup/prefix, set up afresh each time), Wine's virtual
# desktop (so that Wine draws the title bar itself), and
# wizard_pages.exe, which starts the setup, presses "Weiter" until the page
# and says where the window is. The frame is cut out of a grab of the
# screen into OUTPUT_DIR/setup_zielordner.png, setup_anschluss.png and
# setup_fertig.png.
#   scripts/screenshot_setup.sh [OUTPUT_DIR]     (default docs/images)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-$root/docs/images}")
for tool in xvfb-run import convert wine; do
    command -v $tool >/dev/null || { echo "missing $tool: run scripts/setup.sh as root" >&2; exit 1; }
done
pages=$root/build/win/tests/win/setup/wizard_pages.exe
sim=$root/build/native/sim/box/box_sim
setup=$(ls "$root"/build/win/karvi_treiber-*-setup.exe 2>/dev/null | head -1)
[ -f "$pages" ] && [ -n "$setup" ] && [ -x "$sim" ] || { echo "screenshot_setup.sh: run scripts/build.sh first" >&2; exit 1; }
work=$root/build/screenshots/setup
mkdir -p "$work" "$out"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# one page: PRESSES of "Weiter" from the welcome page (and a button of
# the page, if given), then the picture
shot() {
    local name=$1 presses=$2 done=$work/$1.done
    rm -f "$done"
    wine explorer /desktop=setup,640x500 "$pages" "$setup" "$presses" "Z:$done" ${3:+"$3"} >>"$work/wine.log" 2>&1 </dev/null &
    for _ in $(seq 600); do
        [ -s "$done" ] && break
        sleep 0.1
    done
    read -r _ x y w h < "$done" || { echo "the wizard did not reach its page for $name" >&2; wineserver -k; exit 1; }
    sleep 1   # the desktop draws the frame after the window drew itself
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage -strip "$out/$name.png"
    wineserver -k
    wineserver -w
    echo "$out/$name.png"
}

if [ "${2:-}" = --inside ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >"$work/wine.log" 2>&1
    wineserver -w
    # the teacher's PC: Karvi's driver folder as LOGOTreiber names it
    mkdir -p "$WINEPREFIX/drive_c/Program Files/Karvi/Treiber"
    wine reg add 'HKCU\Software\KARVI\Allgemein' /v LOGOTreiber /d 'C:\Program Files\Karvi\Treiber' /f >>"$work/wine.log" 2>&1
    shot setup_zielordner 3
    # the box on COM5, the only COM port: a port of the machine that Wine
    # gave a name to is kept out, as in the test prefixes
    for link in "$WINEPREFIX"/dosdevices/com*; do
        [ -L "$link" ] || continue
        rm -f "$link"
        mkdir "$link"
    done
    rmdir "$WINEPREFIX/dosdevices/com5" 2>/dev/null || true
    "$sim" --line "$WINEPREFIX/dosdevices/com5" >"$work/sim.out" 2>&1 </dev/null &
    sim_pid=$!
    for _ in $(seq 200); do grep -q ready "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
    # Windows lists it in SERIALCOMM; the key lives only as long as the
    # Wine server, so one server stays for the shot
    wineserver -p >>"$work/wine.log" 2>&1 </dev/null || true
    wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Serial5' /d COM5 /f >>"$work/wine.log" 2>&1
    shot setup_anschluss 4 "Interface suchen"
    kill $sim_pid 2>/dev/null || true
    wait $sim_pid 2>/dev/null || true
    # the finish page: the installation runs on the way (the folder is the
    # same, the port left as it is), the check program is not started
    shot setup_fertig 6
    exit
fi
xvfb-run -a -s "-screen 0 640x500x24" "$0" "$out" --inside
