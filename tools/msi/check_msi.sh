#!/bin/bash
# Checks the built MSI as the package check checks the ZIP, through the
# tables msiinfo exports:
#   check_msi.sh MSIINFO MSI VERSION UPGRADE_CODE FILE...
# - it is named karvi_treiber-VERSION.msi, German (1031, code page 1252),
#   per machine, of version VERSION and with the UpgradeCode given;
# - its File table holds exactly the FILEs (the list of shipped files
#   without what the MSI leaves out, and with the helper);
# - TREIBERORDNER, PORT and SLAVE are secure properties;
# - every custom action has its kind and its place: the checks before
#   InstallInitialize (before LaunchConditions, even), the INI's rollback,
#   write and commit in this order after InstallFiles, the older version
#   removed between InstallValidate and InstallInitialize;
# - a newer version installed refuses this one (the downgrade condition).
# Prints its size.
set -u
export LC_ALL=C.UTF-8
msiinfo=$1 msi=$2 version=$3 upgrade_code=$4
shift 4
fail=0
[ -f "$msi" ] || { echo "no MSI $msi"; exit 1; }
[ "$(basename "$msi")" = "karvi_treiber-$version.msi" ] || { echo "the MSI is not named karvi_treiber-$version.msi"; fail=1; }
table() { "$msiinfo" export "$msi" "$1" | tail -n +4 | tr -d '\r'; }

# a property's value
prop() { table Property | awk -F'\t' -v p="$1" '$1 == p { print $2 }'; }
expect_prop() {
    [ "$(prop "$1")" = "$2" ] || { echo "property $1 is '$(prop "$1")', not '$2'"; fail=1; }
}
expect_prop ProductVersion "$version"
expect_prop ProductLanguage 1031
expect_prop UpgradeCode "$upgrade_code"
expect_prop ALLUSERS 1
for p in TREIBERORDNER PORT SLAVE WIX_DOWNGRADE_DETECTED; do
    echo ";$(prop SecureCustomProperties);" | grep -q ";$p;" || { echo "$p is not in SecureCustomProperties"; fail=1; }
done
codepage=$("$msiinfo" export "$msi" _ForceCodepage | tr -d '\r\000' | awk -F'\t' '$2 == "_ForceCodepage" { print $1 }')
[ "$codepage" = 1252 ] || { echo "code page $codepage, not 1252"; fail=1; }
"$msiinfo" suminfo "$msi" | grep -q '^Template: Intel;1031$' || { echo "the summary names no language 1031"; fail=1; }

# the File table's long names (FileName is "SHORT|Long" or just "Long")
got=$(table File | awk -F'\t' '{ n = $3; sub(/.*\|/, "", n); print n }' | sort)
want=$(printf '%s\n' "$@" | sort)
if [ "$got" != "$want" ]; then
    echo "MSI files differ (< wanted, > in the MSI):"
    diff <(echo "$want") <(echo "$got")
    fail=1
fi

# ACTION TYPE: the custom action's kind
expect_type() {
    local t
    t=$(table CustomAction | awk -F'\t' -v a="$1" '$1 == a { print $2 }')
    [ "$t" = "$2" ] || { echo "custom action $1 has type '$t', not $2"; fail=1; }
}
expect_type ordner_vom_benutzer 1
expect_type ordner_der_installation 1
expect_type pruefen 1
expect_type arp_ort 51
expect_type ini_zurueck_daten 51
expect_type ini_zurueck 3393
expect_type ini_schreiben 3090
expect_type ini_fertig 3666
[ "$(table CustomAction | wc -l)" = 8 ] || { echo "custom actions other than the eight:"; table CustomAction; fail=1; }

# SEQUENCE ACTION...: each ACTION after the one before it
in_order() {
    local sequence=$1 previous="" previous_number=-1 action number
    shift
    for action in "$@"; do
        number=$(table "$sequence" | awk -F'\t' -v a="$action" '$1 == a { print $3 }')
        if [ -z "$number" ]; then
            echo "$sequence: no $action"; fail=1
        elif [ "$number" -le "$previous_number" ]; then
            echo "$sequence: $action ($number) is not after $previous ($previous_number)"; fail=1
        else
            previous=$action previous_number=$number
        fi
    done
}
in_order InstallUISequence FindRelatedProducts ordner_vom_benutzer ordner_der_installation pruefen LaunchConditions \
    CostInitialize ExecuteAction
in_order InstallExecuteSequence FindRelatedProducts ordner_der_installation pruefen LaunchConditions CostInitialize \
    CostFinalize arp_ort ini_zurueck_daten InstallValidate RemoveExistingProducts InstallInitialize InstallFiles ini_zurueck ini_schreiben \
    ini_fertig InstallFinalize
expect_condition() {
    local c
    c=$(table "$1" | awk -F'\t' -v a="$2" '$1 == a { print $2 }')
    [ "$c" = "$3" ] || { echo "$1: $2 runs on '$c', not '$3'"; fail=1; }
}
expect_condition InstallUISequence ordner_vom_benutzer 'NOT Installed AND NOT TREIBERORDNER'
expect_condition InstallExecuteSequence pruefen 'NOT Installed'
expect_condition InstallExecuteSequence ini_schreiben 'NOT REMOVE~="ALL"'

table LaunchCondition | grep -q '^NOT WIX_DOWNGRADE_DETECTED	Eine neuere Version' ||
    { echo "no German refusal of a downgrade"; fail=1; }
table Upgrade | awk -F'\t' -v v="$version" '$2 == v && $5 == 2 && $7 == "WIX_DOWNGRADE_DETECTED"' | grep -q . ||
    { echo "the Upgrade table does not detect a newer version"; fail=1; }

echo "$(basename "$msi"): $(stat -c %s "$msi") bytes"
[ $fail = 0 ] && echo "ok: $(echo "$got" | wc -l) files"
exit $fail
