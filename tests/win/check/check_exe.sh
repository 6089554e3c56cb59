#!/bin/bash
# Checks the check program's file as a school PC's loader sees it:
#   check_exe.sh OBJDUMP EXE VERSION
# - a 32-bit Windows GUI program;
# - its import table names only DLLs every Windows has, so nothing of
#   mingw must be shipped beside it, and only Windows' known DLLs, which
#   Windows takes from the system folder whatever lies beside the program
#   (comctl32.dll comes from the side-by-side store, through the
#   manifest): a DLL planted beside it is never loaded at start. Other
#   system DLLs (version.dll) it loads from the system folder itself;
# - it carries a manifest asking for no elevation (asInvoker) and declaring
#   itself per-monitor DPI aware;
# - its version resource carries the package's version.
set -u
objdump=$1 exe=$2 version=$3
dump=$("$objdump" -p "$exe") || exit 1
fail=0
echo "$dump" | grep -q 'file format pei-i386' || { echo "not a 32-bit Windows program"; fail=1; }
echo "$dump" | grep -q 'Subsystem.*(Windows GUI)' || { echo "not a GUI program"; fail=1; }
"$(dirname "$0")/../known_dll_imports.sh" "$objdump" "$exe" comctl32.dll || fail=1
grep -aq 'requestedExecutionLevel level="asInvoker"' "$exe" || { echo "no asInvoker manifest"; fail=1; }
grep -aq '<dpiAwareness[^>]*>PerMonitorV2' "$exe" && grep -aq '<dpiAware[^>]*>true/pm' "$exe" ||
    { echo "no per-monitor DPI awareness in the manifest: Windows would stretch the window blurry"; fail=1; }
grep -aq 'name="Microsoft.Windows.Common-Controls"' "$exe" ||
    { echo "no Common-Controls dependency in the manifest: comctl32.dll would be looked for beside the program"; fail=1; }
# the version texts are UTF-16 in the resource
versions=$(strings -el "$exe" | grep -A1 -xE 'FileVersion|ProductVersion' | grep -vxE 'FileVersion|ProductVersion|--')
[ "$versions" = "$version"$'\n'"$version" ] || { echo "version resource says '$versions', want $version"; fail=1; }
[ $fail = 0 ] && echo "ok: $exe"
exit $fail
