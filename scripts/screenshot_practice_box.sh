#!/bin/bash
# Takes the picture of the practice box for the docs: a virtual X server
# (xvfb-run), Wine's X11 driver in a prefix of its own (build/screenshots/
# prefix, so the tests' headless prefix stays as it is), Wine's virtual
# desktop (so that Wine draws the window's title bar itself), and a short
# session of practice_box_scene.exe: usbZendro40.dll with the practice box
# behind it, motor 2 turning, switches closed, sliders set. The window is
# cut out of a grab of the screen into OUTPUT_DIR/practice_box.png.
#   scripts/screenshot_practice_box.sh [OUTPUT_DIR]     (default docs/images)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-$root/docs/images}")
export SCREENSHOT_OUT=$out
for tool in xvfb-run import convert wine; do
    command -v $tool >/dev/null || { echo "missing $tool: run scripts/setup.sh as root" >&2; exit 1; }
done
scene=$root/build/win/tests/win/usb/practice_box/practice_box_scene.exe
[ -f "$scene" ] || scripts/build.sh
work=$root/build/screenshots
mkdir -p "$work" "$out"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# inside the virtual X server: this script again, with --inside
shoot() {
    if [ ! -f "$WINEPREFIX/.prepared" ]; then
        wineboot -i >"$work/wine.log" 2>&1
        wineserver -w
        touch "$WINEPREFIX/.prepared"
    fi
    rm -f "$work/scene.out"
    wine explorer /desktop=uebung,800x600 "$scene" 30 >"$work/scene.out" 2>>"$work/wine.log" </dev/null &
    for _ in $(seq 600); do
        grep -q '^window ' "$work/scene.out" 2>/dev/null && break
        sleep 0.1
    done
    read -r _ x y w h _ < <(grep '^window ' "$work/scene.out") || { echo "the scene did not start" >&2; cat "$work/scene.out" >&2; wineserver -k; exit 1; }
    sleep 1   # the desktop draws the frame after the window drew itself
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$SCREENSHOT_OUT/practice_box.png"
    wineserver -k
    grep '^window ' "$work/scene.out"
}
if [ "${2:-}" = --inside ]; then
    shoot
    exit
fi
xvfb-run -a -s "-screen 0 800x600x24" "$0" "$out" --inside
echo "$out/practice_box.png"
