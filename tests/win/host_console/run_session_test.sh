#!/bin/bash
# One scripted console session under Wine, checked against a table of the
# lines it must print.
#
#   run_session_test.sh EXPECTED WORK_DIR WINE_RUN PREFIX BOX_SIM CONSOLE [FILE...] -- [ARG...]
#
# WORK_DIR, with the kind of Windows added to its name (WINEARCH, as
# wine_run.sh takes it), is made afresh and becomes the host's driver
# directory: the registry value LOGOTreiber names it (imported into the
# session's prefix by WINE_RUN), and it holds a comZendro.INI that
# points the serial driver at COM5 (the simulated box that WINE_RUN starts)
# with the master box alone. CONSOLE and the FILEs (drivers, a vendor
# library, its state file, a comZendro.INI of the session's own) are copied
# into it, and the console runs there with the ARGs, so Windows finds each
# DLL next to the program, as it would beside the host. A FILE written
# FOLDER=PATH goes into the subfolder FOLDER instead. The box simulator
# records every frame into WORK_DIR/trace.txt (BOX_SIM_OPTIONS from the
# environment go to it as well, e.g. --fault silent,0).
#
# EXPECTED holds one check a line ('#' lines and blank lines aside):
#   exit N         the console's exit code
#   !TEXT          TEXT appears nowhere in the output
#   last-frame T   the last frame the box received is described with T
#                  (as the simulator's trace does: "outputs off", "M1=1")
#   TEXT           TEXT appears, on a line after the one the previous TEXT matched
#
# The console ships and records no finish of its own for wine_run.sh, so
# here its output is that record: when wine dies of a crash signal (see
# wine_run.sh) after the console printed everything EXPECTED asks for, the
# crash was Wine's teardown, and the session runs once more in full; only
# that run's checks count. A crash of ours ends the console with a code of
# its own ("Absturz", exit 3), not a signal.
set -u
expected=$1 work=$2.${WINEARCH:-win32} wine_run=$3 prefix=$4 box_sim=$5 console=$6
shift 6
files=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do files+=("$1"); shift; done
[ $# -gt 0 ] && shift

crash_signals="132 133 134 135 136 139"   # ILL TRAP ABRT BUS FPE SEGV, as 128 + signal
export BOX_SIM_OPTIONS="${BOX_SIM_OPTIONS:-} --trace $work/trace.txt"

# one run of the session with the ARGs and its checks: fail (the output's
# checks) and exit_failed (the exit code's)
session() {
    rm -rf "$work" "$work.reg"
    mkdir -p "$work"
    printf '[Port]\r\nName=COM5\r\n[Konfiguration]\r\nSlave=1\r\n' >"$work/comZendro.INI"
    cp "$console" "$work/"
    for file in "${files[@]}"; do
        case $file in
        *=*) mkdir -p "$work/${file%%=*}" && cp "${file#*=}" "$work/${file%%=*}/" ;;
        *) cp "$file" "$work/" ;;
        esac
    done
    # the driver directory as Windows sees it: Wine's drive Z: is the Linux root
    # (in a .reg file each backslash is doubled)
    windows_dir="Z:$(echo "$work" | sed 's|/|\\\\|g')"
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\KARVI\\Allgemein]\r\n"LOGOTreiber"="%s"\r\n' \
        "$windows_dir" >"$work.reg"

    cd "$work"
    WINE_RUN_REG=$work.reg "$wine_run" "$prefix" "$box_sim" "$(basename "$console")" "$@" >"$work/output.txt"
    rc=$?
    echo "--- console output (exit $rc)"
    cat "$work/output.txt"
    echo "--- frames on the line"
    tail -n 30 "$work/trace.txt" 2>/dev/null
    echo "---"

    fail=0 exit_failed=0
    from=1
    while IFS= read -r check || [ -n "$check" ]; do
        case "$check" in
        '' | '#'*) ;;
        'last-frame '*)
            last=$(grep -E '^ *[0-9]+\.[0-9]+  ' "$work/trace.txt" 2>/dev/null | tail -n 1)
            case "$last" in
            *"${check#last-frame }"*) ;;
            *) echo "FAIL: last frame on the line: ${last:-none}, want ${check#last-frame }"; fail=1 ;;
            esac ;;
        'exit '*)
            [ "$rc" = "${check#exit }" ] || { echo "FAIL: exit code $rc, want ${check#exit }"; exit_failed=1; } ;;
        '!'*)
            if grep -qF -- "${check#!}" "$work/output.txt"; then echo "FAIL: printed: ${check#!}"; fail=1; fi ;;
        *)
            at=$(tail -n +"$from" "$work/output.txt" | grep -nF -m1 -- "$check" | cut -d: -f1)
            if [ -z "$at" ]; then
                echo "FAIL: missing (after line $((from - 1))): $check"
                fail=1
            else
                from=$((from + at))
            fi ;;
        esac
    done <"$expected"
}

session "$@"
case " $crash_signals " in
*" $rc "*)
    if [ $fail = 0 ]; then
        echo "run_session_test.sh: the console printed all it should, then wine died of" \
             "SIG$(kill -l $((rc - 128))) (exit $rc): Wine's own teardown; running the session once more"
        session "$@"
        echo "run_session_test.sh: the session once more: exit $rc," \
             "$([ $((fail + exit_failed)) = 0 ] && echo "all checks held" || echo "checks failed")"
    fi ;;
esac
[ $fail = 0 ] && [ $exit_failed = 0 ] || exit 1
echo "ok"
