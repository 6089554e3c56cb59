#!/bin/bash
# The main job, from a fresh machine: set up, build both drivers, then drive
# them the way the Logo host does, through host_console.exe under Wine:
#   1. comZendro.dll against the simulated serial box (master and slave) on
#      COM5, with every frame on the line shown under the command that
#      sent it;
#   2. usbZendro40.dll against our simulated Zendro40.DLL, with every call
#      into the vendor library shown likewise;
#   3. the same without an interface on the USB;
#   4. the check program's live view as a picture, whose file it names;
#   5. the setup program for schools: installed silently over the demo's
#      driver folder (its INI kept), with pictures of two wizard pages.
# Everything runs in a Wine prefix of its own, build/demo/prefix, made
# afresh; the whole session, with times, stays in build/demo/session.txt.
# Each step starts with one line that ends with its time; what a step
# shows (the sessions, the setup's log) follows it. Ends by itself,
# stopping what it started.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
# each says what it does in one line per stage, with its time
scripts/setup.sh
scripts/build.sh

# a step's time, in seconds with one decimal: started=$(now_ms); ...; took $started
now_ms() { date +%s%3N; }
took() {
    local ms=$(( $(now_ms) - $1 ))
    printf '%d.%d s' $((ms / 1000)) $((ms % 1000 / 100))
}

demo=$root/build/demo
prefix=$demo/prefix
log=$demo/wine.log
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

cleanup
rm -rf "$demo"
mkdir -p "$prefix"
started=$(now_ms)
printf '== preparing a Wine prefix in build/demo/prefix ... '
wineboot -i >>"$log" 2>&1
# the null graphics driver: message boxes work without a display; the
# desktop must start again to take it
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$log" 2>&1
wineserver -k >>"$log" 2>&1 || true
wineserver -w >>"$log" 2>&1 || true
wineserver -p >>"$log" 2>&1 </dev/null

# The host's driver directory, as the registry names it: both drivers, the
# simulated vendor library, the console, and comZendro.INI for COM5 with a
# slave box.
drivers=$prefix/drive_c/Karvi/Treiber
mkdir -p "$drivers"
cp build/win/serial/comZendro.dll build/win/usb/usbZendro40.dll build/win/zendro40_sim/Zendro40.DLL \
   build/win/tools/host_console/host_console.exe tools/host_console/demo_*.txt "$drivers/"
printf '[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=2\r\n' >"$drivers/comZendro.INI"
# the simulated vendor library's state: input 1 closed, the first analog
# input at 512 of 0-1023, which usbZendro40.dll's sensor passes on as it
# is (512)
printf '[inputs]\r\n1=1\r\n[analog]\r\n0=512\r\n' >"$drivers/zendro40_sim.ini"
wine reg add 'HKCU\Software\KARVI\Allgemein' /v LOGOTreiber /d 'C:\Karvi\Treiber' /f >>"$log" 2>&1
echo "$(took "$started")"

# The serial box: its pty appears as COM5 through a dosdevices link, and it
# answers at the pace of a 9600 baud line (--pace), so that the frames a
# pause makes and the times are those a real box gives. Its
# trace and the console's output go to one file, each line appended as it
# is written: the simulator writes a frame's line before it sends the
# reply, and the console prints a result after the driver got it, so the
# file holds commands, frames and results in the order they happened.
# The box has inputs 2 and 9 closed (--inputs 0102) and its analog inputs
# at 600 and 200, the raw readings of 0-1023 that go over the line;
# comZendro.dll's sensor and poti return a quarter of them, 0-255: 150
# and 50.
session=$demo/session.txt
: >"$session"
build/native/sim/box/box_sim --line "$prefix/dosdevices/com5" --slave --pace --trace - \
    --inputs 0102 --analog0 600 --analog1 200 >>"$session" 2>&1 </dev/null &
sim_pid=$!
for _ in $(seq 250); do
    grep -q '^ready' "$session" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.02
done
grep -q '^ready' "$session" || { echo "the box simulator did not start:"; cat "$session"; exit 1; }

# Prints the session file from byte offset $1 on: frames on the line and
# calls into the simulated vendor library marked '|', their time left out,
# a run of identical frames (pause makes them) shown once with a count.
show_session() {
    tail -c +$(($1 + 1)) "$session" | awk '
        function flush() { if (repeats) print "      | (the same, " repeats + 1 " times in all)"; repeats = 0 }
        function trace(text) {
            if (text == last) { repeats++; return }
            flush(); last = text; print "      | " text
        }
        /^ready$/ { next }
        /^ *[0-9]+\.[0-9]+  / { sub(/^ *[0-9]+\.[0-9]+  /, ""); trace($0); next }
        /^zendro40_sim: / { sub(/^zendro40_sim: /, ""); trace($0); next }
        { flush(); last = ""; print }
        END { flush() }'
}

run_console() {   # section title, DLL, script; more settings come from the environment
    local from rc started
    echo
    from=$(stat -c %s "$session")
    started=$(now_ms)
    (cd "$drivers" && exec wine host_console.exe --echo --print-messages "$2" "$3") >>"$session" 2>&1 </dev/null \
        && rc=0 || rc=$?
    echo "== $1 ... $(took "$started")"
    show_session "$from"
    [ $rc = 0 ] || { echo "host_console ended with exit code $rc"; exit 1; }
}

run_console "comZendro.dll, serial box on COM5 with slave box ('|': frames on the line)" \
    comZendro.dll demo_serial.txt
ZENDRO40_SIM_TRACE=1 run_console "usbZendro40.dll with the simulated Zendro40.DLL ('|': calls into it)" \
    usbZendro40.dll demo_usb.txt
printf 'vorbereitung\r\n' >"$drivers/demo_unplugged.txt"
ZENDRO40_SIM_TRACE=1 ZENDRO40_SIM_ABSENT=1 run_console "usbZendro40.dll with no interface on the USB" \
    usbZendro40.dll demo_unplugged.txt

# The check program's live view, as a teacher sees it with a simulated box
# behind it: scripts/screenshots.sh takes a picture of each of its pages
# under a virtual X server, in a prefix of its own.
echo
started=$(now_ms)
printf "== the check program's pages as pictures (log in build/demo/screenshots.log) ... "
scripts/screenshots.sh "$demo/screens" >"$demo/screenshots.log" 2>&1 ||
    { echo "failed after $(took "$started")"; tail -n 20 "$demo/screenshots.log"; exit 1; }
echo "$(took "$started")"
echo "   the live view: build/demo/screens/check_live.png"
echo
started=$(now_ms)
printf '== the practice box on screen, for PCs without a box (log in build/demo/practice_box.log) ... '
scripts/screenshot_practice_box.sh "$demo/screens" >"$demo/practice_box.log" 2>&1 ||
    { echo "failed after $(took "$started")"; tail -n 20 "$demo/practice_box.log"; exit 1; }
echo "$(took "$started")"
echo "   the practice box with motor 2 turning: build/demo/screens/practice_box.png"

# The setup program a school's IT runs silently: over the demo's driver
# folder, where comZendro.INI names COM5 and stays as it is.
setup=$(ls build/win/karvi_treiber-*-setup.exe | head -1)
echo
printf '== the setup program for schools, silently: wine %s /S /D=C:\\Karvi\\Treiber ... ' "$(basename "$setup")"
ini_before=$(md5sum <"$drivers/comZendro.INI")
rc=0
started=$(now_ms)
wine "$setup" /S '/D=C:\Karvi\Treiber' >>"$log" 2>&1 </dev/null || rc=$?
echo "$(took "$started")"
echo "   $setup, $(($(stat -c %s "$setup") / 1024)) KiB"
echo "   exit code $rc; its log, C:\ProgramData\Karvi-Treiber\setup.log:"
tr -d '\r' <"$prefix/drive_c/ProgramData/Karvi-Treiber/setup.log" | iconv -f cp1252 -t utf-8 | grep -v '^$' | sed 's/^/      /'
[ "$(md5sum <"$drivers/comZendro.INI")" = "$ini_before" ] && echo "   comZendro.INI: kept byte for byte"
[ $rc = 0 ] || exit 1
started=$(now_ms)
printf "   the wizard's pages (log in build/demo/setup_screens.log) ... "
scripts/screenshot_setup.sh "$demo/screens" >"$demo/setup_screens.log" 2>&1 ||
    { echo "failed after $(took "$started")"; tail -n 20 "$demo/setup_screens.log"; exit 1; }
echo "$(took "$started")"
echo "   build/demo/screens/setup_zielordner.png, setup_anschluss.png, setup_fertig.png"

echo
echo "== done: the whole session, with times, is build/demo/session.txt"
