#!/bin/bash
# Builds the user package into a scratch directory and checks it as a user
# would meet it:
#   check_package.sh CPACK CPACK_CONFIG WORK_DIR OBJDUMP VERSION FILE...
# - the ZIP is named karvi_drivers-VERSION-win32.zip and holds exactly the
#   FILEs (paths below its top, e.g. Uebungsbox/...), with no folder around
#   them, so that Explorer's "Alle extrahieren" (which makes a folder named
#   after the ZIP) gives one folder level;
# - each DLL, in any folder, is at most 32 KiB;
# - the programs, in any folder, import only DLLs a plain Windows has (or
#   Zendro40.DLL);
# - the read-me files and the console's version resource name VERSION;
# - the text files are code page 1252 without a byte order mark, with CRLF
#   line ends, and the sample INI names COM1 and Slave=1 with nothing
#   behind the values (a comment there would become part of them).
set -u
export LC_ALL=C
cpack=$1 config=$2 work=$3 objdump=$4 version=$5
shift 5
rm -rf "$work"
mkdir -p "$work"
# the tree is built already, so the preinstall build cpack runs first is a no-op
"$cpack" -G ZIP --config "$config" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
zip=$(ls "$work"/*.zip 2>/dev/null | head -1)
[ -n "$zip" ] || { echo "no ZIP made"; cat "$work/cpack.log"; exit 1; }
echo "package: $(basename "$zip")"
fail=0
[ "$(basename "$zip")" = "karvi_drivers-$version-win32.zip" ] ||
    { echo "the ZIP is not named karvi_drivers-$version-win32.zip"; fail=1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || { echo "cannot unpack $zip"; exit 1; }

got=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort)
want=$(printf '%s\n' "$@" | sort)
if [ "$got" != "$want" ]; then
    echo "package files differ (< wanted, > packed):"
    diff <(echo "$want") <(echo "$got")
    fail=1
fi

dir=$work/unpacked
while IFS= read -r dll; do
    size=$(stat -c %s "$dll")
    [ "$size" -le 32768 ] || { echo "${dll#"$dir"/}: $size bytes, more than 32 KiB"; fail=1; }
    echo "${dll#"$dir"/}: $size bytes"
done < <(find "$dir" -type f -iname '*.dll' | sort)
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

while IFS= read -r text; do
    name=${text#"$dir"/}
    if [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then echo "$name: byte order mark"; fail=1; fi
    if grep -q $'[^\r]$' "$text" || grep -qx '' "$text"; then echo "$name: a line without CRLF"; fail=1; fi
    # cp1252 umlauts are single bytes that never form valid UTF-8 sequences
    if grep -qaP '[\x80-\xFF]' "$text" && iconv -f utf-8 -t utf-8 "$text" >/dev/null 2>&1; then
        echo "$name: UTF-8, not code page 1252"; fail=1
    fi
done < <(find "$dir" -type f \( -name '*.txt' -o -name '*.INI' \) | sort)
for readme in LIESMICH.txt README.txt; do
    grep -q "^Version $version"$'\r'"\$" "$dir/$readme" || { echo "$readme: no line Version $version"; fail=1; }
    grep -q "karvi_drivers-$version-win32" "$dir/$readme" || { echo "$readme: names no folder of this version"; fail=1; }
    if grep -q '@[A-Z_]*@' "$dir/$readme"; then echo "$readme: a placeholder left in"; fail=1; fi
done
# the version resource's strings are UTF-16
utf16=$(printf '%s' "$version" | iconv -f ascii -t utf-16le | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
LC_ALL=C grep -qaP "$utf16" "$dir/host_console.exe" || { echo "host_console.exe: no version $version"; fail=1; }
ini=$dir/comZendro.INI
if [ -f "$ini" ]; then
    grep -qx $'Name=COM1\r' "$ini" || { echo "comZendro.INI: no plain Name=COM1"; fail=1; }
    grep -qx $'Slave=1\r' "$ini" || { echo "comZendro.INI: no plain Slave=1"; fail=1; }
    if grep -a -v '^;' "$ini" | grep -q ';'; then echo "comZendro.INI: a comment behind a value"; fail=1; fi
fi
[ $fail = 0 ] && echo "ok: $(echo "$got" | wc -l) files"
exit $fail
