#!/bin/bash
# Checks the names by which the driver and the vendor library meet:
#   check_vendor_names.sh OBJDUMP imports usbZendro40.dll
#     the driver imports from Zendro40.DLL exactly the vendor's eight
#     functions, by their plain names (no @N decoration, no ordinals);
#   check_vendor_names.sh OBJDUMP exports Zendro40.DLL [EXTRA_IMPORT...]
#     a stand-in for the vendor library is named Zendro40.DLL, exports
#     those eight names, and imports nothing beyond KERNEL32 and msvcrt
#     (and the system DLLs given).
set -u
objdump=$1 mode=$2 dll=$3
shift 3
extra=$(echo "$*" | tr A-Z a-z)
dump=$("$objdump" -p "$dll") || exit 1
want="rbCloseInterface
rbGetAnalog
rbGetInput
rbGetMotors
rbOpenInterfaceUSB
rbSetLamp
rbSetMotor
rbSetMotors"
fail=0

case $mode in
imports)
    # the block under "DLL Name: Zendro40.DLL" up to the blank line; the
    # member name is the last field of each entry
    got=$(echo "$dump" | sed -n '/^[[:space:]]*DLL Name: Zendro40.DLL$/,/^[[:space:]]*$/p' |
          sed '1,2d;/^[[:space:]]*$/d' | awk '{ print $NF }' | sort)
    ;;
exports)
    name=$(echo "$dump" | sed -n "s/^Name[[:space:]]*[0-9a-f]* //p" | head -1)
    [ "$name" = "Zendro40.DLL" ] || { echo "export directory name: '$name'"; fail=1; }
    got=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] \(rb.*\)$/\1/p' | sort)
    for dll_import in $(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z | sort -u); do
        case " kernel32.dll msvcrt.dll $extra " in
            *" $dll_import "*) ;;
            *) echo "imports $dll_import"; fail=1 ;;
        esac
    done
    ;;
*)
    echo "mode: imports or exports"; exit 2 ;;
esac

if [ "$got" != "$want" ]; then echo "vendor names differ:"; diff <(echo "$want") <(echo "$got"); fail=1; fi
[ $fail = 0 ] && echo "ok: $dll"
exit $fail
