#!/bin/bash
# Checks the setup program as the package check checks the ZIP:
#   check_setup.sh SEVEN_ZIP SETUP VERSION FILE...
# - it is named karvi_treiber-VERSION-setup.exe;
# - what it installs (the files 7-Zip lists in its payload, below the
#   folder it unpacks them to first) is exactly the FILEs, paths as in the
#   ZIP (Uebungsbox/Zendro40.DLL goes to the host's program folder);
# - it carries the helper and an uninstaller;
# - its version resource names VERSION.
# Prints its size.
set -u
export LC_ALL=C
seven_zip=$1 setup=$2 version=$3
shift 3
fail=0
[ -f "$setup" ] || { echo "no setup program $setup"; exit 1; }
[ "$(basename "$setup")" = "karvi_treiber-$version-setup.exe" ] ||
    { echo "the setup is not named karvi_treiber-$version-setup.exe"; fail=1; }
listing=$("$seven_zip" l -ba -slt "$setup" | sed -n 's/^Path = //p') ||
    { echo "7-Zip cannot read $setup"; exit 1; }
got=$(echo "$listing" | sed -n 's|^\$R1/||p' | sort)
want=$(printf '%s\n' "$@" | sort)
if [ "$got" != "$want" ]; then
    echo "setup files differ (< wanted, > in the setup):"
    diff <(echo "$want") <(echo "$got")
    fail=1
fi
echo "$listing" | grep -qx '\$PLUGINSDIR/karvi_setup_hilfe.exe' || { echo "the helper is missing"; fail=1; }
echo "$listing" | grep -qx 'karvi_treiber_entfernen.exe' || { echo "the uninstaller is missing"; fail=1; }
utf16=$(printf '%s' "$version" | iconv -f ascii -t utf-16le | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
grep -qaP "$utf16" "$setup" || { echo "$(basename "$setup"): no version $version"; fail=1; }
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"
[ $fail = 0 ] && echo "ok: $(echo "$got" | wc -l) files"
exit $fail
