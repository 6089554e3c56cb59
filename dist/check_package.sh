#!/bin/bash
# Builds the user package into a scratch directory and checks it as a user
# would meet it:
#   check_package.sh CPACK CPACK_CONFIG WORK_DIR OBJDUMP FILE...
# - the ZIP holds exactly the FILEs (paths below it, e.g. Uebungsbox/...),
#   in one top directory;
# - the programs, in any folder, import only DLLs a plain Windows has (or
#   Zendro40.DLL);
# - the text files are code page 1252 without a byte order mark, with CRLF
#   line ends, and the sample INI names COM1 and Slave=1 with nothing
#   behind the values (a comment there would become part of them).
set -u
export LC_ALL=C
cpack=$1 config=$2 work=$3 objdump=$4
shift 4
rm -rf "$work"
mkdir -p "$work"
# the tree is built already, so the preinstall build cpack runs first is a no-op
"$cpack" -G ZIP --config "$config" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
zip=$(ls "$work"/*.zip 2>/dev/null | head -1)
[ -n "$zip" ] || { echo "no ZIP made"; cat "$work/cpack.log"; exit 1; }
echo "package: $(basename "$zip")"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || { echo "cannot unpack $zip"; exit 1; }

fail=0
top=$(ls "$work/unpacked")
[ "$(echo "$top" | wc -l)" = 1 ] || { echo "not one top directory: $top"; fail=1; }
got=$(cd "$work/unpacked" && find . -type f | sed 's|^\./[^/]*/||' | sort)
want=$(printf '%s\n' "$@" | sort)
if [ "$got" != "$want" ]; then
    echo "package files differ (< wanted, > packed):"
    diff <(echo "$want") <(echo "$got")
    fail=1
fi

dir=$work/unpacked/$(echo "$top" | head -1)
for program in $(find "$dir" -type f \( -iname '*.dll' -o -iname '*.exe' \)); do
    for dll in $("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z); do
        case $dll in
        kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll | zendro40.dll) ;;
        # the check program's and the practice box's windows, the file
        # dialog, the elevated restart and the version reading
        gdi32.dll | comctl32.dll | comdlg32.dll | shell32.dll | version.dll) ;;
        *) echo "$(basename "$program") imports $dll, which a plain Windows does not have"; fail=1 ;;
        esac
    done
done

for text in $(find "$dir" -type f \( -name '*.INI' -o -name '*.txt' \)); do
    name=${text#"$dir"/}
    if [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then echo "$name: byte order mark"; fail=1; fi
    if grep -q $'[^\r]$' "$text" || grep -qx '' "$text"; then echo "$name: a line without CRLF"; fail=1; fi
    # cp1252 umlauts are single bytes that never form valid UTF-8 sequences
    if grep -qaP '[\x80-\xFF]' "$text" && iconv -f utf-8 -t utf-8 "$text" >/dev/null 2>&1; then
        echo "$name: UTF-8, not code page 1252"; fail=1
    fi
done
ini=$dir/comZendro.INI
if [ -f "$ini" ]; then
    grep -qx $'Name=COM1\r' "$ini" || { echo "comZendro.INI: no plain Name=COM1"; fail=1; }
    grep -qx $'Slave=1\r' "$ini" || { echo "comZendro.INI: no plain Slave=1"; fail=1; }
    if grep -a -v '^;' "$ini" | grep -q ';'; then echo "comZendro.INI: a comment behind a value"; fail=1; fi
fi
[ $fail = 0 ] && echo "ok: $(echo "$got" | wc -l) files"
exit $fail
