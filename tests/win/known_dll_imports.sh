#!/bin/bash
# A program that ships imports only DLLs that Windows keeps among its
# known DLLs, which it always takes from the system folder, so that no DLL
# placed beside the program is loaded for one of its imports:
#   known_dll_imports.sh OBJDUMP EXE [DLL...]
# DLLs given besides are allowed too (comctl32.dll, which the check
# program takes from the side-by-side store through its manifest).
set -u
objdump=$1 exe=$2
shift 2
allowed="kernel32.dll user32.dll advapi32.dll msvcrt.dll gdi32.dll shell32.dll ole32.dll comdlg32.dll"
for extra in "$@"; do allowed="$allowed $(echo "$extra" | tr A-Z a-z)"; done
dump=$("$objdump" -p "$exe") || exit 1
fail=0
for dll in $(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z | sort -u); do
    case " $allowed " in
        *" $dll "*) ;;
        *) echo "$(basename "$exe") imports $dll, which is no known DLL: Windows looks for it beside the program first"
           fail=1 ;;
    esac
done
[ $fail = 0 ] && echo "ok: $(basename "$exe") imports known DLLs only"
exit $fail
