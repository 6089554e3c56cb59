#!/bin/bash
# The main job, from a fresh machine: set up, build both drivers, then drive
# them the way the Logo host does, through host_console.exe under Wine:
#   1. comZendro.dll against the simulated serial box (master and slave) on
#      COM5, with every frame on the line shown under the command that
#      sent it;
#   2. usbZendro40.dll against our simulated Zendro40.DLL, with every call
#      into the vendor library shown likewise;
#   3. the same without an interface on the USB.
# Everything runs in a Wine prefix of its own, build/demo/prefix, made
# afresh; the traces stay in build/demo. Ends by itself, stopping what it
# started.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh
scripts/build.sh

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
echo "== preparing a Wine prefix in build/demo/prefix"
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
printf '[inputs]\r\n1=1\r\n[analog]\r\n0=512\r\n' >"$drivers/zendro40_sim.ini"
wine reg add 'HKCU\Software\KARVI\Allgemein' /v LOGOTreiber /d 'C:\Karvi\Treiber' /f >>"$log" 2>&1

# The serial box: its pty appears as COM5 through a dosdevices link.
build/native/tools/box_sim/box_sim --line "$prefix/dosdevices/com5" --slave --trace "$demo/line_trace.txt" \
    --inputs 0102 --analog0 600 --analog1 200 >"$demo/box_sim.out" 2>&1 </dev/null &
sim_pid=$!
for _ in $(seq 250); do
    grep -q ready "$demo/box_sim.out" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.02
done
grep -q ready "$demo/box_sim.out" || { echo "the box simulator did not start:"; cat "$demo/box_sim.out"; exit 1; }

# Shows the console's lines as they come, and before each one the trace
# lines (frames on the line, or calls into the vendor library) that came
# since; a run of identical frames, as pause makes, is shown once with a
# count. The console prints a result only after the driver is done, so
# its frames are always in the trace before it.
repeat_text= repeats=0
show_trace_line() {
    local text=${1#*  }
    if [ "$text" = "$repeat_text" ]; then
        repeats=$((repeats + 1))
        return
    fi
    end_repeats
    repeat_text=$text
    echo "      | $text"
}
end_repeats() {
    [ $repeats -gt 0 ] && echo "      | (the same $repeats more times)"
    repeats=0
}
follow() {   # console output, trace file or "", console process
    local out=$1 trace=$2 pid=$3 line running
    exec 3<"$out"
    [ -n "$trace" ] && exec 4<"$trace"
    while :; do
        kill -0 "$pid" 2>/dev/null && running=1 || running=
        while IFS= read -r line <&3; do
            if [ -n "$trace" ]; then
                while IFS= read -r t <&4; do show_trace_line "$t"; done
            fi
            case "$line" in
            zendro40_sim:*) show_trace_line "x  ${line#zendro40_sim: }" ;;
            *) end_repeats; repeat_text=; echo "$line" ;;
            esac
        done
        [ -z "$running" ] && break
        sleep 0.02
    done
    end_repeats
    exec 3<&-
    [ -n "$trace" ] && exec 4<&-
    return 0
}

run_console() {   # section title, DLL, script; further variables from the environment
    local out=$demo/$2.out rc
    echo
    echo "== $1"
    (cd "$drivers" && exec wine host_console.exe --echo --print-messages "$2" "$3" >"$out" 2>&1 </dev/null) &
    local pid=$!
    follow "$out" "${trace:-}" "$pid"
    wait "$pid" && rc=0 || rc=$?
    [ $rc = 0 ] || { echo "host_console ended with exit code $rc"; exit 1; }
}

# skip the simulator's own opening lines: the line trace starts with the driver
tail -n 0 "$demo/line_trace.txt" >/dev/null
trace=$demo/line_trace.txt run_console "comZendro.dll, serial box on COM5 with slave box ('|': frames on the line)" \
    comZendro.dll demo_serial.txt
ZENDRO40_SIM_TRACE=1 run_console "usbZendro40.dll with the simulated Zendro40.DLL ('|': calls into it)" \
    usbZendro40.dll demo_usb.txt
printf 'vorbereitung\r\n' >"$drivers/demo_unplugged.txt"
ZENDRO40_SIM_TRACE=1 ZENDRO40_SIM_ABSENT=1 run_console "usbZendro40.dll with no interface on the USB" \
    usbZendro40.dll demo_unplugged.txt

echo
echo "== done: the whole line trace is build/demo/line_trace.txt"
