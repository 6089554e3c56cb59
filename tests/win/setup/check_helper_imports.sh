#!/bin/bash
# The setup's helper runs with administrator rights from a temporary
# folder: its import table names only Windows' known DLLs, which Windows
# takes from the system folder whatever lies beside the helper, so a DLL
# planted there is never loaded at its start.
#   check_helper_imports.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2
known="kernel32.dll user32.dll advapi32.dll msvcrt.dll"
dump=$("$objdump" -p "$exe") || exit 1
fail=0
for dll in $(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z | sort -u); do
    case " $known " in
        *" $dll "*) ;;
        *) echo "imports $dll, which is no known DLL of Windows (a copy beside the helper would be loaded)"; fail=1 ;;
    esac
done
[ $fail = 0 ] && echo "ok: $exe"
exit $fail
