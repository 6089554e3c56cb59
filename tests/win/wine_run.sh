#!/bin/bash
# Runs one Windows program under Wine, the way the drivers meet the world
# on a teacher's PC, in a Wine prefix of its own:
#
#   wine_run.sh RIG BOX_SIM program.exe [args...]
#
# RIG is this build tree's Wine directory. It holds one prepared template
# prefix per kind of Windows, made on first use: RIG/win32 (32-bit Windows)
# and RIG/win64 (64-bit Windows, where the 32-bit programs run under WoW64).
# WINEARCH picks the kind, win32 if unset. Each program gets a copy of the
# template (the big system folders hard-linked, everything Wine or a
# program may rewrite copied), in memory where there is room (see "The
# copies in memory" below), else under RIG/runs/; its own wineserver and
# its own box simulator. At the end, also on failure, time-out or a stop
# signal, the server is killed and the copy removed. So programs run side
# by side, and two build trees never meet.
#
# The ports: HKLM\Software\Wine\Ports maps COM5 to COM8 of a test prefix
# to RIG/runs/<copy>/ports/comN, a folder where only this script and the
# simulator put links:
#   COM5  the box simulator's line (BOX_SIM, if it is executable)
#   COM6  the simulator's control channel
#   COM7  a second name for COM5's line
#   COM8  /dev/null: opens, but cannot be set up, like a device that is no
#         serial port
# Every other COM name is not there (ERROR_FILE_NOT_FOUND), as on a PC
# without that port; except that Wine's device manager gives each serial
# device it finds on the machine (/dev/ttyS0 on most PCs, as COM1) a COM
# name the Ports key leaves free. Where it did so in the template, a folder
# takes the place of its link, and it cannot put the link there again: that
# name fails to open (ERROR_ACCESS_DENIED, like a port in use). So no test
# can reach a serial device of the machine. (A name in the Ports key whose
# target is missing would open Wine's bare device object instead, so only
# the four are mapped.)
#
# BOX_SIM_OPTIONS, if set, goes to the simulator (e.g. --pace for a box
# that answers at the pace of a 9600 baud line). WINE_RUN_TIMEOUT, if set,
# bounds the program in seconds (CTest sets it below its own time-out, so
# that this script, not CTest's kill, ends a hung program and cleans up).
# WINE_RUN_REG, if set, names a .reg file imported into the copy before
# the program starts. WINE_RUN_TRACES, if set, names a folder: the
# simulator then records every frame and control line with its time
# (--trace), and the record of a run that failed is kept there, named
# after the program, its kind and the copy, for telling a frame that
# never arrived from an answer the driver did not wait for (unless
# BOX_SIM_OPTIONS has a --trace of its own).
#
# Listing a test program's cases (--gtest_list_tests, as CTest does before
# a run) needs no box and no fresh prefix: it runs in one shared copy,
# RIG/list-KIND, whose server stays for a few seconds after its last
# program, so that the listings in a row start quickly; the listing is kept
# in RIG/listings/ until the program changes.
set -u
rig=$1 box_sim=$2
shift 2
kind=${WINEARCH:-win32}
case $kind in
win32 | win64) ;;
*) echo "wine_run.sh: WINEARCH=$kind: win32 or win64" >&2; exit 2 ;;
esac
# No menu builder: it would write the Start menu entries a program makes
# (the setup's) into the machine's home folder, one place for every test.
export WINEARCH=$kind WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEPREFIX   # each command below gets its own
template=$rig/$kind
mkdir -p "$rig/runs"
log=$rig/$kind.log

# the COM names of the rig
rig_ports="5 6 7 8"

# Everything Wine starts here outlives the function (the server, its
# services), so none of it may inherit the lock's descriptor.
make_template() {
    local new=$template.new reg=$rig/$kind.reg n service
    rm -rf "$new"
    mkdir -p "$new"
    if [ "$kind" = win64 ]; then
        WINEPREFIX=$new /usr/lib/wine/wine64 wineboot -i >>"$log" 2>&1 9>&-
    else
        WINEPREFIX=$new wineboot -i >>"$log" 2>&1 9>&-
    fi
    {
        printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
        for n in $rig_ports; do printf '"COM%d"="../ports/com%d"\r\n' "$n" "$n"; done
        # the null graphics driver: message boxes work without a display
        printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="null"\r\n'
        # Services no test needs (event log, network, plug and play) stay
        # off: every program starts a server of its own, and they would
        # add a third to its start.
        for service in Eventlog NDIS nsiproxy PlugPlay; do
            printf '\r\n[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\%s]\r\n' "$service"
            printf '"Start"=dword:00000004\r\n'
        done
    } >"$reg"
    WINEPREFIX=$new wine reg import "$reg" >>"$log" 2>&1 9>&-
    # the device manager and the desktop must start again to take it
    WINEPREFIX=$new wineserver -k >>"$log" 2>&1 9>&-
    WINEPREFIX=$new wineserver -w >>"$log" 2>&1 9>&-
    WINEPREFIX=$new wine cmd /c exit >>"$log" 2>&1 9>&-
    WINEPREFIX=$new wineserver -k >>"$log" 2>&1 9>&-
    WINEPREFIX=$new wineserver -w >>"$log" 2>&1 9>&-
    for n in $rig_ports; do
        if [ "$(readlink "$new/dosdevices/com$n")" != "../ports/com$n" ]; then
            echo "wine_run.sh: COM$n of the new $kind prefix is not mapped to ../ports/com$n:" \
                 "$(ls -l "$new/dosdevices/com$n" 2>&1)" >&2
            return 1
        fi
    done
    local link
    for link in "$new"/dosdevices/com*; do
        [ -L "$link" ] || continue
        case $(readlink "$link") in ../ports/*) continue ;; esac
        echo "the machine's $(readlink "$link") as ${link##*/} kept out of the $kind prefix" >>"$log"
        rm -f "$link"
        mkdir "$link"
    done
    mv "$new" "$template"
}

# A copy of the template: the system folders (over 99 % of it, never
# written by a program) as hard links, everything else as files of its own
# (the registry, win.ini, the folders a test writes into). The user's
# shell folders (Desktop, Documents, ...) are links to the machine's home
# folder in a new prefix, one folder for every test: in a copy they are
# empty folders of its own.
copy_template() {
    cp -al "$source/." "$1/" &&
        (cd "$source" &&
         find . -type f ! -path './drive_c/windows/system32/*' ! -path './drive_c/windows/syswow64/*' \
              ! -path './drive_c/windows/winsxs/*' -print0 |
         xargs -0 cp -a --parents --remove-destination -t "$1/") || return 1
    local folder
    for folder in "$1"/drive_c/users/*/*; do
        if [ -L "$folder" ]; then rm "$folder" && mkdir "$folder" || return 1; fi
    done
}

# The copies in memory. On the disk, every test's copy shares the file
# system's journal with everything else on the machine that writes, and a
# forced write beside it (a setup's write-through, a build's fsync) holds
# up the copy's Wine processes where they write a file, for tens of
# milliseconds: long enough for an exchange the box answered to read as
# no reply, since Wine times a serial read by its server's clock (see the
# priority below). A PC's serial port has no such tie to its disk. So the
# copies live on the machine's memory file system (/dev/shm, a tmpfs)
# where it has room for the template and 2 GiB besides: the template is
# copied onto a shelf there once (a few seconds; the disk's template stays
# the one made by wineboot), and the copies are made from that. The shelf
# is named in RIG/shelf; the rig's clean-up check (check_left_nothing.sh)
# takes it away after the tests. Where there is no such room, the copies
# stay under RIG/runs/ on the disk.
shelf=/dev/shm/karvi_rig.$(cd "$rig" && pwd -P | cksum | cut -d' ' -f1)
template_stamp() { stat -c %i.%Y "$template" 2>/dev/null; }
# the shelf holds a copy of the template as it now is
shelf_is_current() { [ "$(cat "$shelf/$kind.stamp" 2>/dev/null)" = "$(template_stamp)" ]; }
shelve_template() {
    [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] || return 0
    shelf_is_current && return 0
    local need avail
    need=$(( $(du -sk "$template" | cut -f1) + 2 * 1024 * 1024 ))
    avail=$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')
    [ "${avail:-0}" -gt "$need" ] || return 0
    rm -rf "$shelf/$kind" "$shelf/$kind.new" "$shelf/$kind.stamp" && mkdir -p "$shelf/runs" &&
        echo "$shelf" >"$rig/shelf" &&
        cp -a "$template" "$shelf/$kind.new" && mv "$shelf/$kind.new" "$shelf/$kind" &&
        template_stamp >"$shelf/$kind.stamp"
}

source=$template runs=$rig/runs
(
    flock 9
    [ -d "$template" ] || make_template || exit 1
    if [ ! -d "$rig/list-$kind" ]; then
        rm -rf "$rig/list-$kind.new" && mkdir -p "$rig/list-$kind.new" &&
            copy_template "$rig/list-$kind.new" && mv "$rig/list-$kind.new" "$rig/list-$kind"
    fi
    shelve_template
) 9>"$rig/$kind.lock" || { echo "wine_run.sh: cannot prepare the $kind prefix (see $log)" >&2; exit 1; }
if shelf_is_current; then
    source=$shelf/$kind runs=$shelf/runs
fi

# The crash of Wine's own teardown. Now and then the wine process dies of a
# signal (most often SIGSEGV) after the program's main has returned, while
# Wine takes the process down. A crash of ours does not look like that: a
# Windows exception ends the process with an exit code (3 through the rig's
# crash report, or the exception's code: 0xC0000005 ends wine with 5), and
# the report or Wine's "Unhandled exception" says so. So each test program
# records its clean finish: wine_run.sh names a file in WINE_RUN_FINISHED (a
# Windows path), and the program writes its exit code there as the last
# thing its main does (tests/win/support/finish_record.h; pascal_host.pas
# does the same). When wine is killed by a crash signal after the program
# recorded exit code 0, the program runs once more, in a fresh copy with a
# fresh simulator and what is left of the time bound, and only that run's
# end counts; both outcomes are printed. Anything else ends as the program
# ended. (No fault's exception code ends in the bytes of these signals.)
crash_signals="132 133 134 135 136 139"   # ILL TRAP ABRT BUS FPE SEGV, as 128 + signal
export WINE_RUN_FINISHED
# died_in_teardown RC RECORD OUTPUT: wine died of a crash signal after the
# program recorded its clean finish, and no Windows exception was reported
died_in_teardown() {
    case " $crash_signals " in *" $1 "*) ;; *) return 1 ;; esac
    [ "$(tr -dc 0-9 <"$2" 2>/dev/null)" = 0 ] || return 1
    ! grep -q "Unhandled exception\|^wine: Unhandled" "$3"
}
windows_path() { echo "Z:${1//\//\\}"; }
# how a run ended, for the notes
outcome() {
    local rc=$1 finish
    finish=$(tr -dc 0-9 <"$2" 2>/dev/null)
    if [ -n "$finish" ]; then finish="after the program had recorded its finish with exit code $finish"
    else finish="with no finish recorded"; fi
    if [ "$rc" -gt 128 ] && [ "$rc" -lt 160 ]; then
        echo "wine killed by SIG$(kill -l $((rc - 128))) (exit $rc) $finish"
    else
        echo "exit $rc $finish"
    fi
}

for arg in "$@"; do
    if [ "$arg" = --gtest_list_tests ]; then
        # a program is listed once for each kind of Windows: the second
        # time from the first one's record, while the program is unchanged
        list=$rig/list-$kind
        mkdir -p "$rig/listings"
        record=$rig/listings/$(echo "$PWD $*" | md5sum | cut -c1-32)
        program=$1
        [ -e "$program" ] || program=$PWD/$1
        if [ -s "$record" ] && [ "$record" -nt "$program" ]; then
            cat "$record"
            exit 0
        fi
        listing=$(mktemp "$list.XXXXXX")
        finished=$(mktemp "$list.finished.XXXXXX")
        for attempt in 1 2; do
            : >"$finished"
            WINE_RUN_FINISHED=$(windows_path "$finished")
            WINEPREFIX=$list wineserver -p3 >>"$log" 2>&1 </dev/null
            WINEPREFIX=$list wine "$@" >"$listing" 2>>"$log" </dev/null
            rc=$?
            if [ $attempt = 1 ] && died_in_teardown $rc "$finished" /dev/null; then
                echo "wine_run.sh: listing $1: $(outcome $rc "$finished"): Wine's own teardown; listing once more" |
                    tee -a "$log" >&2
                continue
            fi
            [ $attempt = 2 ] && echo "wine_run.sh: listing $1 once more: $(outcome $rc "$finished")" |
                tee -a "$log" >&2
            break
        done
        rm -f "$finished"
        cat "$listing"
        if [ $rc = 0 ]; then mv "$listing" "$record"; else rm -f "$listing"; fi
        exit $rc
    fi
done

# WINEPREFIX is given to each command, not exported: so the processes that
# carry it are exactly the ones of this copy, Wine's and the simulator.
run=
sim_pid=
cleanup() {
    [ -n "$run" ] || return 0
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null
        wait "$sim_pid" 2>/dev/null
    fi
    # What Wine still runs in this copy (its services, the desktop, anything
    # the program left) ends at once: none of it is needed any more, and
    # "wineserver -k" would wait most of a second for their graceful end.
    # Then the server itself, and the folder it kept its socket in.
    local pid server= server_dir= _
    for pid in $(grep -lzx "WINEPREFIX=$run" /proc/[0-9]*/environ 2>/dev/null | tr '\0' '\n' | cut -d/ -f3); do
        case $(readlink "/proc/$pid/exe" 2>/dev/null) in
        */wineserver*) server=$pid server_dir=$(readlink "/proc/$pid/cwd") ;;
        *) kill -9 "$pid" 2>/dev/null ;;
        esac
    done
    if [ -n "$server" ]; then
        kill -TERM "$server" 2>/dev/null
        for _ in $(seq 500); do
            [ -r "/proc/$server/environ" ] && [ -n "$(cat "/proc/$server/environ" 2>/dev/null | head -c1)" ] || break
            sleep 0.01
        done
        WINEPREFIX=$run wineserver -k 2>/dev/null
        case $server_dir in */server-*) rm -rf "$server_dir" ;; esac
    fi
    rm -rf "$run"
    run= sim_pid=
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# The box answers on a processor of its own, and Windows keeps a serial
# read's time-out in its kernel, where the box's bytes arrive by interrupt:
# a busy PC delays neither, nor does it matter when the program that reads
# gets its turn. Here the box is a process, the Wine server passes the
# program the port's time-outs, and Wine times the read in the program
# itself, from the server's clock as the server last set it; all of them
# share the cores with everything else on the machine. Loaded, the box or
# the server may wait its turn longer than the driver's read time-out (30
# ms and 4 ms a byte), and an exchange the box answered reads as no reply.
# So both run at the highest priority of an ordinary process (nice -20)
# where the system allows it (root, or CAP_SYS_NICE): woken by a frame or
# a request, they run ahead of the machine's other work at once, and they
# need little time before they wait again. (A real-time class was tried:
# the servers of other tests starting up beside it then hold a core for
# tens of milliseconds, ahead of every box and server.) The program stays
# as it is. A program that waits for a core after the server's answer
# loses that wait from its read's time-out, but raising the programs too
# was worse: the setups' many processes of other tests beside it then ran
# ahead as well, and on busy cores the serial tests failed far more often
# (docs/reliability.md, "The program's own turn"). Where the system
# refuses, box and server run as ordinary processes, and a loaded machine
# can miss the time-out.
priority=
nice -n -20 true 2>/dev/null && priority="nice -n -20"

# A fresh copy of the template with its ports, its simulator, its server
# and the registry file, in $run.
prepare_copy() {
    run=$(mktemp -d "$runs/$kind.XXXXXX") || exit 1
    copy_template "$run" || { echo "wine_run.sh: cannot copy the $kind prefix" >&2; exit 1; }
    mkdir "$run/ports"
    ln -s com5 "$run/ports/com7"
    ln -s /dev/null "$run/ports/com8"

    if [ -x "$box_sim" ]; then
        # a record the caller asked for itself stays where it wants it
        local trace=
        case " ${BOX_SIM_OPTIONS:-} " in
        *" --trace "*) ;;
        *) [ -n "${WINE_RUN_TRACES:-}" ] && trace="--trace $run/sim.trace" ;;
        esac
        WINEPREFIX=$run $priority "$box_sim" --line "$run/ports/com5" --control "$run/ports/com6" ${BOX_SIM_OPTIONS:-} \
            $trace >"$run/sim.out" 2>&1 </dev/null &
        sim_pid=$!
        for _ in $(seq 250); do
            grep -q ready "$run/sim.out" 2>/dev/null && break
            kill -0 "$sim_pid" 2>/dev/null || break
            sleep 0.02
        done
        if ! grep -q ready "$run/sim.out"; then
            echo "wine_run.sh: the box simulator did not start:" >&2
            cat "$run/sim.out" >&2
            exit 1
        fi
    fi

    # the copy's server, before any Wine program starts one of its own; it
    # stays until the clean-up ends it
    WINEPREFIX=$run $priority wineserver -p </dev/null >>"$run/wine.log" 2>&1 ||
        { echo "wine_run.sh: cannot start the Wine server" >&2; exit 1; }

    if [ -n "${WINE_RUN_REG:-}" ]; then
        WINEPREFIX=$run wine reg import "$WINE_RUN_REG" >>"$run/wine.log" 2>&1 </dev/null ||
            { echo "wine_run.sh: cannot import $WINE_RUN_REG" >&2; exit 1; }
    fi
}

# keep_trace RC: a failed run's simulator record, into WINE_RUN_TRACES
keep_trace() {
    [ "$1" != 0 ] && [ -n "${WINE_RUN_TRACES:-}" ] && [ -f "$run/sim.trace" ] || return 0
    mkdir -p "$WINE_RUN_TRACES"
    local kept
    kept=$WINE_RUN_TRACES/$(basename "$program" .exe).$kind.${run##*.}.trace
    cp "$run/sim.trace" "$kept" && echo "wine_run.sh: the simulator's record of this run: $kept" >&2
}

# Wine's own output goes to a file: its helper processes inherit stdout and
# would keep a pipe open for ever. The program runs in the background so
# that a stop signal is taken at once (bash holds a trap until a command in
# the foreground ends), and the clean-up ends the program with the rest.
# A run after a crash of Wine's teardown has what is left of the bound.
program=$1
for attempt in 1 2; do
    prepare_copy
    bound=
    if [ -n "${WINE_RUN_TIMEOUT:-}" ]; then
        left=$((WINE_RUN_TIMEOUT - SECONDS))
        [ $left -gt 5 ] || left=5
        bound="timeout --kill-after=5 $left"
    fi
    finished=$run/finished
    WINE_RUN_FINISHED=$(windows_path "$finished")
    WINEPREFIX=$run $bound wine "$@" >"$run/out" 2>&1 </dev/null &
    wait $!
    rc=$?
    cat "$run/out"
    [ $rc = 124 ] && [ -n "$bound" ] && echo "wine_run.sh: $1 did not end within $WINE_RUN_TIMEOUT s" >&2
    keep_trace $rc
    if [ $attempt = 1 ] && died_in_teardown $rc "$finished" "$run/out"; then
        echo "wine_run.sh: $1: $(outcome $rc "$finished"): Wine's own teardown; running it once more" >&2
        cleanup
        continue
    fi
    [ $attempt = 2 ] && echo "wine_run.sh: $1 run once more: $(outcome $rc "$finished")" >&2
    break
done
exit $rc
