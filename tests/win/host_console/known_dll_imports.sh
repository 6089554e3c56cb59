#!/bin/bash
# The console imports only DLLs that Windows keeps among its known DLLs,
# which it always takes from the system folder, so that no DLL placed
# beside the console is loaded for one of its imports.
#   known_dll_imports.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2
dump=$("$objdump" -p "$exe") || exit 1
fail=0
for dll in $(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z); do
    case $dll in
    kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll | gdi32.dll | shell32.dll | ole32.dll | comdlg32.dll) ;;
    *) echo "$(basename "$exe") imports $dll, which is no known DLL: Windows looks for it beside the program first"
       fail=1 ;;
    esac
done
[ $fail = 0 ] && echo "ok: known DLLs only"
exit $fail
