#!/bin/bash
# Completes an MSI that wixl built from karvi_treiber.wxs with what wixl
# 0.101 drops or cannot write:
#   patch_msi.sh MSIBUILD MSI
# - the kinds of the custom actions: wixl writes every action as an
#   immediate one with "no impersonation" set, whatever Execute says; here
#   the DLL actions become plain immediate ones (1), the property action
#   51, the INI write (the helper, 18) a deferred one as the system
#   account (+ 0x400 + 0x800), its undo (the DLL, 1) a rollback action
#   (+ 0x100) and the helper's dropping of the copies a commit action
#   (+ 0x200), both with their exit code ignored (+ 0x40);
# - the places: wixl may move an action it was told to put after another;
#   here each gets its number, and RemoveExistingProducts goes right after
#   InstallValidate, so that an older version is removed inside this
#   installation (and comes back if it fails);
# - SecureCustomProperties: wixl ignores Property/@Secure, and without it
#   Windows Installer drops TREIBERORDNER, PORT and SLAVE on the way from
#   the client (where the user interface read LOGOTreiber) to the elevated
#   server.
# check_msi.sh checks the result.
set -eu
msibuild=$1 msi=$2
q() { "$msibuild" "$msi" -q "$1"; }
type_of() { q "UPDATE \`CustomAction\` SET \`Type\` = $2 WHERE \`Action\` = '$1'"; }
place() { q "UPDATE \`$1\` SET \`Sequence\` = $3 WHERE \`Action\` = '$2'"; }

type_of ordner_vom_benutzer 1
type_of ordner_der_installation 1
type_of pruefen 1
type_of arp_ort 51
type_of ini_zurueck_daten 51
type_of ini_zurueck $((1 + 0x40 + 0x100 + 0x400 + 0x800))
type_of ini_schreiben $((18 + 0x400 + 0x800))
type_of ini_fertig $((18 + 0x40 + 0x200 + 0x400 + 0x800))

# after FindRelatedProducts (25), which finds a newer version, before
# LaunchConditions (100)
place InstallUISequence ordner_vom_benutzer 30
place InstallUISequence ordner_der_installation 31
place InstallUISequence pruefen 40
place InstallExecuteSequence ordner_der_installation 31
place InstallExecuteSequence pruefen 40
# after CostFinalize (1000), where TREIBERORDNER is a resolved folder
place InstallExecuteSequence arp_ort 1001
place InstallExecuteSequence ini_zurueck_daten 1002
place InstallExecuteSequence RemoveExistingProducts 1401
# after InstallFiles (4000): the helper is in place
place InstallExecuteSequence ini_zurueck 4001
place InstallExecuteSequence ini_schreiben 4002
place InstallExecuteSequence ini_fertig 4003

q "UPDATE \`Property\` SET \`Value\` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;TREIBERORDNER;PORT;SLAVE' WHERE \`Property\` = 'SecureCustomProperties'"

# wixl leaves the database's code page neutral and the summary's language
# English: German texts in code page 1252, and language 1031 (the package
# code wixl gave stays)
printf '\r\n\r\n1252\t_ForceCodepage\r\n' >"$msi.codepage.idt"
(cd "$(dirname "$msi")" && "$msibuild" "$(basename "$msi")" -i "$(basename "$msi").codepage.idt")
rm -f "$msi.codepage.idt"
summary=$("$(dirname "$msibuild")/msiinfo" suminfo "$msi")
field() { echo "$summary" | sed -n "s/^$1: //p"; }
"$msibuild" "$msi" -s "$(field Subject)" "$(field Author)" "Intel;1031" "$(field 'Revision number (UUID)')"
