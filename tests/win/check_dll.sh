#!/bin/bash
# Checks a driver DLL's tables as the Windows loader and the host see them:
#   check_dll.sh OBJDUMP DLL EXPORT_DIRECTORY_NAME [EXTRA_IMPORT...]
# - the export directory names the library as given;
# - exactly the twelve commands, undecorated, ordinals 1-12 in order;
# - the import table names only Windows system DLLs (and the extra ones
#   given, e.g. the vendor library), so nothing of mingw must be shipped.
set -u
objdump=$1 dll=$2 name=$3
shift 3
allowed="kernel32.dll user32.dll advapi32.dll msvcrt.dll"
for extra in "$@"; do allowed="$allowed $(echo "$extra" | tr A-Z a-z)"; done
dump=$("$objdump" -p "$dll") || exit 1
fail=0

got_name=$(echo "$dump" | sed -n "s/^Name[[:space:]]*[0-9a-f]* //p" | head -1)
if [ "$got_name" != "$name" ]; then echo "export directory name: '$got_name', want '$name'"; fail=1; fi

want="1 vorbereitung
2 einschalten
3 ausschalten
4 allesaus
5 motor
6 ausgangzustand
7 schalter
8 sensor
9 poti
10 pause
11 lpt
12 gib_fehler"
# objdump lists names with a 0-based index into the address table (base 1)
got=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\] \(.*\)$/\1 \2/p' |
      awk '{ print $1 + 1, $2 }' | sort -n)
if [ "$got" != "$want" ]; then echo "exports differ:"; diff <(echo "$want") <(echo "$got"); fail=1; fi
base=$(echo "$dump" | sed -n "s/^Ordinal Base[[:space:]]*//p" | head -1)
[ "$base" = "1" ] || { echo "ordinal base: $base"; fail=1; }

for dll_import in $(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z | sort -u); do
    case " $allowed " in
        *" $dll_import "*) ;;
        *) echo "imports $dll_import, which a plain Windows does not have"; fail=1 ;;
    esac
done
[ $fail = 0 ] && echo "ok: $dll"
exit $fail
