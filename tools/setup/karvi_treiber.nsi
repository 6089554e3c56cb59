; The setup program karvi_treiber-VERSION-setup.exe: a German wizard for a
; teacher, a silent mode for a school's IT, an uninstaller. Built by
; tools/setup/CMakeLists.txt with makensis, which defines
;   VERSION   the package version (1.0.0)
;   FILES     the folder holding what it installs, as in the ZIP, and the
;             helper karvi_setup_hilfe.exe
;   SHIPPED   shipped_files.nsh, the lists of the files it installs, written
;             from the one list of shipped files (dist/shipped_files.cmake)
;   OUT_FILE  the setup program to write
;
; Who does what. The driver folder usually lies under "Program Files
; (x86)", so writing it needs an administrator; but the folder Karvi uses
; is the signed-in user's registry value LOGOTreiber, and after a teacher
; elevates with an administrator's login HKCU is the administrator's. So
; the setup starts unelevated (RequestExecutionLevel user): that part
; reads LOGOTreiber, shows the wizard and at the end starts the check
; program as the teacher. Only the file work runs elevated: the same
; program started again with "runas", silent, marked /ERHOEHT and given
; the folder with /D=, whose exit code the first part takes over. An
; administrator (and the system account of a software distribution)
; does it all in one process.
;
; The file work itself (all-or-nothing replacing, comZendro.INI, whose
; Zendro40.DLL is there) is done by karvi_setup_hilfe.exe from the check
; program's code, run from $PLUGINSDIR.
;
; Exit codes: 0 done; NSIS's own 1 (cancelled) and 2 (aborted); ours:
!define exit_no_folder 3      ; no LOGOTreiber and no /D=
!define exit_not_writable 4   ; the folder cannot be made or written
!define exit_in_use 5         ; a file is in use (Karvi running); nothing changed
!define exit_ini 6            ; comZendro.INI could not be written
!define exit_foreign_box 7    ; a Zendro40.DLL not ours is there: no practice box
!define exit_msi_installed 8  ; the drivers are installed by the MSI; nothing changed
; Every run appends to one log, $log_file below.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include TextFunc.nsh
!include x64.nsh

!define product "Karvi-Treiber"
!define uninstall_subkey "Microsoft\Windows\CurrentVersion\Uninstall\Karvi-Treiber"
!define uninstall_key "Software\${uninstall_subkey}"
!define uninstaller "karvi_treiber_entfernen.exe"
!define driver_key "Software\KARVI\Allgemein"
!define helper "$PLUGINSDIR\karvi_setup_hilfe.exe"
!define switches_file "$PLUGINSDIR\schalter.ini"   ; the helper's reading of the command line
; what lies in the driver folder after an installation, by component:
; driver_files, check_files, console_files, with the macros file_PART
; and remove_shipped
!include "${SHIPPED}"

Name "${product} ${VERSION}"
Caption "${product} ${VERSION} installieren"
UninstallCaption "${product} ${VERSION} entfernen"
OutFile "${OUT_FILE}"
InstallDir ""
BrandingText "${product} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "${product}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "Installiert die Karvi-Treiber comZendro und usbZendro40"
VIAddVersionKey /LANG=1031 "CompanyName" "Die Entwickler der Karvi-Treiber"
VIAddVersionKey /LANG=1031 "LegalCopyright" "MIT-Lizenz"

Var log_file
Var from_registry   ; LOGOTreiber of the signed-in user, "" when there is none
Var elevated        ; 1 in the part started with administrator rights
Var port            ; /PORT=
Var slave           ; /SLAVE=
Var practice_dir    ; /UEBUNGSBOX=, or the folder chosen in the wizard
Var target_text     ; the target page's words on where its folder came from
Var result          ; exit code of the file work
Var failure_text
Var folder_unusable ; 1 when /D= was given but names no folder to install into
Var ini_unusable    ; " /PORT", " /SLAVE": given without a value that can be used
Var box_unusable    ; " /UEBUNGSBOX": likewise
Var old_dir         ; an earlier install in another folder, as the entry names it; "" when there is none
Var remove_old      ; 1: our files go from $old_dir (the wizard's answer, or /ALTE_ENTFERNEN)

; ---------------------------------------------------------------- pages
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Möchten Sie die Installation der Karvi-Treiber abbrechen?"
!define MUI_WELCOMEPAGE_TITLE "Karvi-Treiber ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Dieses Programm installiert die Karvi-Treiber für die Interface-Boxen:$\r$\n$\r$\n\
  • comZendro.dll für die Box am COM-Anschluss (auch über einen USB-Seriell-Adapter),$\r$\n\
  • usbZendro40.dll für das USB-Interface,$\r$\n\
  • auf Wunsch die Interface-Prüfung, die Konsole und die Übungsbox.$\r$\n$\r$\n\
  Schließen Sie Karvi, bevor Sie weitermachen. Wenn Windows nach einem Administrator fragt, melden Sie sich \
  mit dessen Konto an: die Einstellungen von Karvi werden trotzdem für Sie gelesen."
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "Die Karvi-Treiber sind freie Software unter der MIT-Lizenz (englisch):"
!define MUI_LICENSEPAGE_BUTTON "&Weiter >"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Sie dürfen die Treiber frei benutzen, weitergeben und ändern."
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "Treiberordner"
!define MUI_PAGE_HEADER_SUBTEXT "Der Ordner, in dem Karvi seine Treiber sucht"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$target_text"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Treiberordner"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE target_page_leave
!insertmacro MUI_PAGE_DIRECTORY
Page custom port_page_show port_page_leave
!define MUI_PAGE_HEADER_TEXT "Ordner der Übungsbox"
!define MUI_PAGE_HEADER_SUBTEXT "Der Programmordner von Karvi, in dem Karvi.exe liegt"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Die Übungsbox ist eine Zendro40.DLL und gehört neben Karvi.exe, in den \
  Programmordner von Karvi (nicht in den Treiberordner). Liegt dort schon eine Zendro40.DLL, die nicht die \
  Übungsbox ist (etwa die des USB-Interfaces), bleibt sie, und die Übungsbox wird nicht installiert."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Programmordner von Karvi"
!define MUI_DIRECTORYPAGE_VARIABLE $practice_dir
!define MUI_DIRECTORYPAGE_VERIFYONLEAVE
!define MUI_PAGE_CUSTOMFUNCTION_PRE practice_page_pre
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; the teacher reads what was done (the INI kept, say) before going on
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_FINISHPAGE_TITLE "Die Karvi-Treiber sind installiert"
Var finish_text   ; made by finish_page_pre (port_page.nsh)
!define MUI_FINISHPAGE_TEXT "$finish_text"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Interface-Prüfung jetzt starten"
!define MUI_FINISHPAGE_RUN_FUNCTION start_check_program
!define MUI_PAGE_CUSTOMFUNCTION_PRE finish_page_pre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW finish_page_show
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

; ---------------------------------------------------------------- the log
; One line: into the log file (appended, so the runs of thirty PCs or of
; one PC over the years stay together) and into the wizard's list.
!macro log_function prefix
Function ${prefix}log_line
    Exch $0
    Push $1
    DetailPrint "$0"
    ClearErrors
    FileOpen $1 "$log_file" a
    ${IfNot} ${Errors}
        FileSeek $1 0 END
        FileWrite $1 "$0$\r$\n"
        FileClose $1
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro log_function ""
!insertmacro log_function "un."
!macro log text
    Push `${text}`
    !ifdef __UNINSTALL__
        Call un.log_line
    !else
        Call log_line
    !endif
!macroend
!define log "!insertmacro log"

!macro open_log what
    SetShellVarContext all
    StrCpy $log_file "$APPDATA\Karvi-Treiber"
    CreateDirectory "$log_file"
    StrCpy $log_file "$log_file\setup.log"
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
    ; the line as started: NSIS takes a /D= out of $CMDLINE
    System::Call 'kernel32::GetCommandLineW() w .r7'
    ${log} ""
    ${log} "== $2-$1-$0 $4:$5:$6 ${what} ${product} ${VERSION}: $7"
!macroend

; Runs the helper, its output into the log; the exit code in $0.
!macro helper arguments
    nsExec::ExecToStack `"${helper}" ${arguments}`
    Pop $0
    Pop $1
    ${TrimNewLines} $1 $1
    ${If} $1 != ""
        ${log} "$1"
    ${EndIf}
!macroend
!define helper_run "!insertmacro helper"

; The uninstall entry's key as Windows keeps it: in a 64-bit Windows the
; HKLM\Software of a 32-bit program is HKLM\Software\WOW6432Node.
!macro entry_key_as_written var
    StrCpy ${var} "HKLM\${uninstall_key}"
    ${If} ${IsWow64}
        StrCpy ${var} "HKLM\Software\WOW6432Node\${uninstall_subkey}"
    ${EndIf}
!macroend

; ---------------------------------------------------------------- a file in use
; One question for the installer and the uninstaller alike: while Karvi
; holds a driver or one of our programs runs, nothing is changed, and the
; teacher is asked to close Karvi. Without a window the answer is
; "Abbrechen".
!macro in_use_functions prefix nothing_done
; "Bitte Karvi schließen": $0 is 1 for "Wiederholen", 0 for "Abbrechen"
Function ${prefix}ask_to_close_karvi
    StrCpy $0 $INSTDIR
    ${If} $remove_old == 1
    ${AndIf} $old_dir != ""
        StrCpy $0 "$INSTDIR oder $old_dir"
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Bitte Karvi schließen.$\r$\n$\r$\nEin Treiber in $0 ist \
      in Gebrauch. Es wurde nichts ${nothing_done}." /SD IDCANCEL IDRETRY retry
    StrCpy $0 0
    Return
  retry:
    StrCpy $0 1
FunctionEnd

; asks until nothing in $INSTDIR (nor in $old_dir, when our files go from
; there) is in use: $0 is 0 then, or ${exit_in_use} when the teacher gave up
Function ${prefix}until_karvi_closed
  again:
    StrCpy $1 ""
    ${If} $remove_old == 1
    ${AndIf} $old_dir != ""
        StrCpy $1 `"$old_dir\comZendro.dll" "$old_dir\usbZendro40.dll" "$old_dir\interface_pruefung.exe" \
          "$old_dir\host_console.exe"`
    ${EndIf}
    ${helper_run} `belegt "$INSTDIR\comZendro.dll" "$INSTDIR\usbZendro40.dll" "$INSTDIR\interface_pruefung.exe" \
      "$INSTDIR\host_console.exe" $1`
    ${If} $0 == 0
        Return
    ${EndIf}
    Call ${prefix}ask_to_close_karvi
    ${If} $0 == 1
        Goto again
    ${EndIf}
    StrCpy $0 ${exit_in_use}
FunctionEnd
!macroend
!insertmacro in_use_functions "" "geändert"
!insertmacro in_use_functions "un." "entfernt"

; ---------------------------------------------------------------- components
; The files are put in place all together by the hidden section below;
; these only carry the choice and the space each needs (KiB).
Section "Treiber" section_drivers
    SectionIn RO
    AddSize 72
SectionEnd
Section "Interface-Prüfung" section_check
    AddSize 440
SectionEnd
Section "Konsole" section_console
    AddSize 400
SectionEnd
Section /o "Übungsbox" section_practice
    AddSize 25
SectionEnd
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${section_drivers} "comZendro.dll für die Box am COM-Anschluss und usbZendro40.dll für das USB-Interface."
    !insertmacro MUI_DESCRIPTION_TEXT ${section_check} "interface_pruefung.exe: findet die Box an den COM-Anschlüssen, schreibt comZendro.INI und zeigt die Eingänge live."
    !insertmacro MUI_DESCRIPTION_TEXT ${section_console} "host_console.exe mit Prüfläufen: prüft ein Interface Befehl für Befehl, wie Karvi es aufruft."
    !insertmacro MUI_DESCRIPTION_TEXT ${section_practice} "Zendro40.DLL zum Üben ohne Box: zeigt eine Interface-Box in einem Fenster. Sie kommt neben Karvi.exe."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; the page „Anschluss“ and the finish page's words
!include "${__FILEDIR__}/port_page.nsh"

; ---------------------------------------------------------------- start
; a switch's value ("1" for one without a value), or "" when not given
!macro switch var name
    ReadINIStr ${var} "${switches_file}" schalter ${name}
!macroend
; 1 when the switch was given but its value cannot be used
!macro unusable var name
    ReadINIStr ${var} "${switches_file}" ungueltig ${name}
!macroend

Function .onInit
    !insertmacro open_log "Installation"
    Call refuse_over_msi
    InitPluginsDir
    File "/oname=${helper}" "${FILES}\karvi_setup_hilfe.exe"
    Call read_switches
    !insertmacro switch $0 S
    ${If} $0 == 1
    ${AndIfNot} ${Silent}
        SetSilent silent   ; a quoted "/S", or one after an unquoted /D=, NSIS does not see
    ${EndIf}
    !insertmacro switch $elevated ERHOEHT
    !insertmacro switch $port PORT
    !insertmacro switch $slave SLAVE
    !insertmacro switch $practice_dir UEBUNGSBOX
    !insertmacro switch $remove_old ALTE_ENTFERNEN
    ${If} $practice_dir != ""
        SectionSetFlags ${section_practice} ${SF_SELECTED}
    ${EndIf}
    !insertmacro switch $0 OHNE_PRUEFUNG
    ${If} $0 == 1
        SectionSetFlags ${section_check} 0
    ${EndIf}
    !insertmacro switch $0 OHNE_KONSOLE
    ${If} $0 == 1
        SectionSetFlags ${section_console} 0
    ${EndIf}
    ; an unquoted /D= NSIS has put into $INSTDIR already, any other form not
    !insertmacro switch $INSTDIR D
    !insertmacro unusable $folder_unusable D
    !insertmacro unusable $0 PORT
    !insertmacro unusable $1 SLAVE
    StrCpy $ini_unusable ""
    ${If} $0 == 1
        StrCpy $ini_unusable " /PORT"
    ${EndIf}
    ${If} $1 == 1
        StrCpy $ini_unusable "$ini_unusable /SLAVE"
    ${EndIf}
    !insertmacro unusable $0 UEBUNGSBOX
    StrCpy $box_unusable ""
    ${If} $0 == 1
        StrCpy $box_unusable " /UEBUNGSBOX"
    ${EndIf}

    ; The signed-in user's driver folder: read here, in the part that runs
    ; as that user; the elevated part has it from /D=.
    StrCpy $from_registry ""
    ${If} $elevated != 1
        ReadRegStr $from_registry HKCU "${driver_key}" "LOGOTreiber"
        Push $from_registry
        Call without_trailing_backslash
        Pop $from_registry
        ${If} $from_registry != ""
            ${log} "LOGOTreiber des angemeldeten Benutzers: $from_registry"
        ${Else}
            ${log} "Der angemeldete Benutzer hat kein LOGOTreiber."
        ${EndIf}
    ${EndIf}

    ; an $INSTDIR that /D= set stays
    ${If} $INSTDIR != ""
        StrCpy $target_text "Sie haben den Treiberordner beim Start angegeben. Karvi sucht die Treiber in dem Ordner, \
          den LOGOTreiber nennt: stellen Sie Karvi auf diesen Ordner ein, falls das nicht derselbe ist."
    ${ElseIf} $folder_unusable == 1
    ${AndIf} ${Silent}
        ${log} "Kein Zielordner: /D= nennt keinen Ordner, in den sich installieren lässt (siehe oben). \
          Nichts wurde installiert."
        SetErrorLevel ${exit_no_folder}
        Quit
    ${ElseIf} $from_registry != ""
        StrCpy $INSTDIR $from_registry
        StrCpy $target_text "Karvi sucht seine Treiber in diesem Ordner: so ist es für Sie eingestellt (LOGOTreiber \
          unter HKEY_CURRENT_USER\${driver_key}). Installieren Sie die Treiber dorthin."
    ${ElseIf} ${Silent}
        ${log} "Kein Zielordner: der Benutzer, der das Setup startet, hat kein LOGOTreiber, und /D= fehlt. \
          Nichts wurde installiert."
        SetErrorLevel ${exit_no_folder}
        Quit
    ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES\Karvi\Treiber"
        StrCpy $target_text "Für Sie ist kein Treiberordner eingestellt (LOGOTreiber fehlt). Wählen Sie den \
          Treiberordner von Karvi, oder einen Ordner Ihrer Wahl: dann muss Karvi danach auf diesen Ordner \
          eingestellt werden, sonst findet es die Treiber nicht."
    ${EndIf}
    Call find_old_folder
    ${If} $practice_dir == ""
        ReadRegStr $0 HKCU "Software\KARVI\Interface-Pruefung" "KarviProgramm"
        ${If} $0 != ""
            ${GetParent} $0 $practice_dir
        ${Else}
            StrCpy $practice_dir "$PROGRAMFILES\Karvi"
        ${EndIf}
    ${EndIf}
FunctionEnd

; The switches as Windows splits the command line, in every form a
; deployment tool writes them, read by the helper from the whole line:
; NSIS itself takes /D= only unquoted, and takes it out of $CMDLINE. The
; helper logs what it took, and what it could not use and why.
Function read_switches
    System::Call 'kernel32::GetCommandLineW() p .r0'
    System::Call 'kernel32::SetEnvironmentVariableW(w "KARVI_SETUP_BEFEHLSZEILE", p r0)'
    ${helper_run} `schalter "${switches_file}"`
FunctionEnd

; The MSI and the setup do not install over each other: Windows Installer
; would go on counting its files as installed. The MSI is found by its
; UpgradeCode, which every version of it has.
Function refuse_over_msi
    System::Call 'msi::MsiEnumRelatedProductsW(w "${msi_upgrade_code}", i 0, i 0, w .r1) i .r0'
    ${If} $0 == 0
        ${log} "Die Karvi-Treiber sind schon mit dem MSI-Paket installiert (Produktcode $1). Entfernen Sie es \
          zuerst unter „Apps“ oder mit msiexec /x $1 /qn (comZendro.INI bleibt dabei). Es wurde nichts geändert."
        MessageBox MB_OK|MB_ICONSTOP "Die Karvi-Treiber sind schon mit dem MSI-Paket installiert.$\r$\n$\r$\n\
          Entfernen Sie es zuerst unter „Apps“ oder mit msiexec /x $1 /qn (comZendro.INI bleibt dabei). \
          Es wurde nichts geändert." /SD IDOK
        SetErrorLevel ${exit_msi_installed}
        Quit
    ${EndIf}
FunctionEnd

Function without_trailing_backslash
    Exch $0
    Push $1
    ${Do}
        StrCpy $1 $0 1 -1
        ${If} $1 != "\"
        ${OrIf} $0 == ""
            ${ExitDo}
        ${EndIf}
        StrCpy $0 $0 -1
    ${Loop}
    Pop $1
    Exch $0
FunctionEnd

; An earlier install in another folder than $INSTDIR, by the entry in
; "Apps" (one for the PC; 32-bit view, as NSIS reads HKLM): $old_dir is
; that folder while our drivers are still there, else "". The entry will
; name $INSTDIR only, so the old copy is either removed or left orphaned.
Function find_old_folder
    ReadRegStr $old_dir HKLM "${uninstall_key}" "InstallLocation"
    Push $old_dir
    Call without_trailing_backslash
    Pop $old_dir
    Push $INSTDIR
    Call without_trailing_backslash
    Pop $0
    ${If} $old_dir == $0   ; without regard to case, as Windows names folders
    ${OrIfNot} ${FileExists} "$old_dir\comZendro.dll"
        StrCpy $old_dir ""
    ${EndIf}
FunctionEnd

Function target_page_leave
    ${If} $from_registry != ""
        Push $INSTDIR
        Call without_trailing_backslash
        Pop $0
        ${If} $0 != $from_registry
            MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "Karvi findet die Treiber dort nicht: es sucht sie in \
              $from_registry (LOGOTreiber).$\r$\n$\r$\nTrotzdem in $INSTDIR installieren?" /SD IDOK IDOK +2
            Abort
        ${EndIf}
    ${EndIf}
    Call find_old_folder
    ${If} $old_dir != ""
        MessageBox MB_YESNOCANCEL|MB_ICONQUESTION "Die Karvi-Treiber sind schon in $old_dir installiert. Nach \
          dieser Installation nennt „Apps“ nur noch $INSTDIR.$\r$\n$\r$\nSollen die Treiber aus $old_dir entfernt \
          werden? comZendro.INI bleibt dort in jedem Fall.$\r$\n$\r$\nJa: entfernen. Wessen LOGOTreiber noch \
          $old_dir nennt, dessen Karvi findet dann dort keine Treiber mehr.$\r$\nNein: die alten Treiber bleiben \
          dort liegen.$\r$\nAbbrechen: zurück zur Wahl des Ordners." IDYES remove IDNO keep
        Abort
      remove:
        StrCpy $remove_old 1
        Return
      keep:
        StrCpy $remove_old 0
    ${EndIf}
FunctionEnd

Function practice_page_pre
    ${IfNot} ${SectionIsSelected} ${section_practice}
        Abort
    ${EndIf}
FunctionEnd

Function finish_page_show
    ${IfNot} ${SectionIsSelected} ${section_check}
        ShowWindow $mui.FinishPage.Run 0
    ${EndIf}
FunctionEnd

; as the signed-in user: this is the unelevated part, or the user is an
; administrator anyway
Function start_check_program
    Exec '"$INSTDIR\interface_pruefung.exe" /seite:$check_start_page'
FunctionEnd

Section "-work"
    UserInfo::GetAccountType
    Pop $0
    ReadEnvStr $1 KARVI_SETUP_UEBERGABE   ; the tests' way to take the elevated path under Wine
    StrCpy $2 0
    ${If} $elevated != 1
        ${If} $0 != "Admin"
        ${OrIf} $1 == "1"
            StrCpy $2 1
        ${EndIf}
    ${EndIf}
    ${If} $2 == 1
        Call hand_over
        ${log} "Der Teil mit Administratorrechten endete mit Exit-Code $result."
    ${Else}
        Call install
    ${EndIf}
    ${If} $result != 0
        ${log} "Ende mit Exit-Code $result."
        SetErrorLevel $result
        ${If} ${Silent}
            Quit
        ${EndIf}
        Abort "$failure_text"
    ${EndIf}
    ${log} "Fertig."
SectionEnd

; The elevated part: the same program, silent, with the folder and the
; components on its command line. "Bitte Karvi schließen" is asked here,
; in the wizard, and a retry starts the elevated part again.
Function hand_over
    StrCpy $R5 "/S /ERHOEHT"
    ${If} $port != ""
        StrCpy $R5 "$R5 /PORT=$port"
    ${EndIf}
    ${If} $slave != ""
        StrCpy $R5 "$R5 /SLAVE=$slave"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${section_check}
        StrCpy $R5 "$R5 /OHNE_PRUEFUNG"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${section_console}
        StrCpy $R5 "$R5 /OHNE_KONSOLE"
    ${EndIf}
    ${If} ${SectionIsSelected} ${section_practice}
        StrCpy $R5 '$R5 /UEBUNGSBOX="$practice_dir"'
    ${EndIf}
    ${If} $remove_old == 1
    ${AndIf} $old_dir != ""
        StrCpy $R5 "$R5 /ALTE_ENTFERNEN"
    ${EndIf}
    ; what could not be used goes on bare, so that the elevated part ends
    ; with the same exit code
    StrCpy $R5 "$R5$ini_unusable$box_unusable /D=$INSTDIR"
  start:
    ${log} "Mit Administratorrechten weiter: $R5"
    ; SHELLEXECUTEINFOW with SEE_MASK_NOCLOSEPROCESS, so that the part's
    ; end and exit code can be had
    System::Call '*(i 60, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w R5, w "$EXEDIR", i 1, \
      p 0, p 0, p 0, p 0, i 0, p 0, p 0) p .r1'
    System::Call 'shell32::ShellExecuteExW(p r1) i .r2 ?e'
    Pop $3
    ${If} $2 == 0
        System::Free $1
        ${log} "Der Teil mit Administratorrechten wurde nicht gestartet (Windows-Fehler $3)."
        ${If} $3 == 1223
            StrCpy $result 1
            StrCpy $failure_text "Abgebrochen: ohne Administratorrechte lassen sich die Treiber hier nicht installieren."
        ${Else}
            StrCpy $result ${exit_not_writable}
            StrCpy $failure_text "Der Teil mit Administratorrechten ließ sich nicht starten."
        ${EndIf}
        Return
    ${EndIf}
    System::Call '*$1(i, i, p, p, p, p, p, i, p, p, p, p, i, p, p .r4)'
    System::Free $1
    System::Call 'kernel32::WaitForSingleObject(p r4, i -1)'
    System::Call 'kernel32::GetExitCodeProcess(p r4, *i .r5)'
    System::Call 'kernel32::CloseHandle(p r4)'
    StrCpy $result $5
    ${If} $result == ${exit_in_use}
        Call ask_to_close_karvi
        ${If} $0 == 1
            Goto start
        ${EndIf}
    ${EndIf}
    Call failure_text_for_result
FunctionEnd

Function failure_text_for_result
    ${Select} $result
    ${Case} 0
        StrCpy $failure_text ""
    ${Case} ${exit_not_writable}
        StrCpy $failure_text "In $INSTDIR lässt sich nicht schreiben. Es wurde nichts geändert."
    ${Case} ${exit_in_use}
        StrCpy $failure_text "Karvi läuft noch: es wurde nichts geändert."
    ${Case} ${exit_ini}
        StrCpy $failure_text "comZendro.INI ließ sich nicht schreiben (Einzelheiten in $log_file)."
    ${Case} ${exit_foreign_box}
        StrCpy $failure_text "Die Übungsbox wurde nicht installiert: in $practice_dir liegt eine andere Zendro40.DLL."
    ${CaseElse}
        StrCpy $failure_text "Nicht installiert (Exit-Code $result, Einzelheiten in $log_file)."
    ${EndSelect}
FunctionEnd

; ---------------------------------------------------------------- the file work
Function install
    StrCpy $result 0
    ${log} "Treiberordner: $INSTDIR"
    ClearErrors
    CreateDirectory "$INSTDIR"
    FileOpen $0 "$INSTDIR\karvi_setup_probe.tmp" w
    ${If} ${Errors}
        ${log} "In $INSTDIR lässt sich nicht schreiben (Administratorrechte?). Nichts wurde geändert."
        StrCpy $result ${exit_not_writable}
        Goto done
    ${EndIf}
    FileClose $0
    Delete "$INSTDIR\karvi_setup_probe.tmp"

    ; the new files, unpacked beside the helper first
    StrCpy $R1 "$PLUGINSDIR\neu"
    SetOutPath "$R1"
    !insertmacro file_driver
    !insertmacro file_settings
    StrCpy $R2 "${driver_files}"
    ${If} ${SectionIsSelected} ${section_check}
        !insertmacro file_check
        StrCpy $R2 "$R2 ${check_files}"
    ${EndIf}
    ${If} ${SectionIsSelected} ${section_console}
        !insertmacro file_console
        StrCpy $R2 "$R2 ${console_files}"
    ${EndIf}
    StrCpy $R3 ""
    ${If} $box_unusable != ""
        ${log} "Die Übungsbox wird nicht installiert: /UEBUNGSBOX= nennt keinen Ordner, in den sie kann (siehe oben)."
        StrCpy $result ${exit_foreign_box}
    ${ElseIf} ${SectionIsSelected} ${section_practice}
        SetOutPath "$R1\Uebungsbox"
        File "${FILES}\Uebungsbox\Zendro40.DLL"
        ${helper_run} `uebungsbox "$practice_dir\Zendro40.DLL"`
        ${If} $0 == 1
            ${log} "Die Übungsbox wird nicht installiert: die Zendro40.DLL in $practice_dir ist nicht unsere und bleibt."
            StrCpy $result ${exit_foreign_box}
        ${ElseIf} ${FileExists} "$practice_dir\*.*"
            StrCpy $R3 ` + "$R1\Uebungsbox" "$practice_dir" Zendro40.DLL`
        ${Else}
            ${log} "Die Übungsbox wird nicht installiert: den Ordner $practice_dir gibt es nicht."
            StrCpy $result ${exit_foreign_box}
        ${EndIf}
    ${EndIf}
    SetOutPath "$PLUGINSDIR"

    ; all or nothing; while a file is in use, nothing is changed
    Call until_karvi_closed
    ${If} $0 == 0
        ${helper_run} `tauschen "$R1" "$INSTDIR" $R2$R3`
    ${EndIf}
    ${If} $0 != 0
        ${If} $0 == ${exit_in_use}
        ${OrIf} $0 == ${exit_not_writable}
            StrCpy $result $0
        ${Else}
            StrCpy $result ${exit_not_writable}
        ${EndIf}
        Goto done
    ${EndIf}
    ${If} $R3 != ""
        WriteRegStr HKLM "${uninstall_key}" "Uebungsbox" "$practice_dir"
    ${EndIf}
    Call leave_or_remove_old_folder

    ; comZendro.INI: a school's own stays as it is, byte for byte, unless
    ; /PORT= or /SLAVE= asks for a change; where there is none, the sample
    StrCpy $R4 0
    ${IfNot} ${FileExists} "$INSTDIR\comZendro.INI"
    ${AndIfNot} ${FileExists} "$INSTDIR\comZendro.INI.bak"
        StrCpy $R4 1   ; the sample comes: it is no school's settings
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\comZendro.INI"
        ClearErrors
        CopyFiles /SILENT "$R1\comZendro.INI" "$INSTDIR\comZendro.INI"
        ${If} ${Errors}
            ${log} "comZendro.INI ließ sich nicht anlegen."
            StrCpy $result ${exit_ini}
        ${Else}
            ${log} "comZendro.INI angelegt (das Muster: COM1, Slave=1)."
        ${EndIf}
    ${ElseIf} $port == ""
    ${AndIf} $slave == ""
    ${AndIf} $ini_unusable == ""
        ${log} "comZendro.INI ist schon da und bleibt, wie sie ist."
    ${EndIf}
    ${If} $ini_unusable != ""
        ${log} "comZendro.INI bleibt, wie sie ist: nicht zu verwenden war$ini_unusable (siehe oben)."
        StrCpy $result ${exit_ini}
    ${ElseIf} $port != ""
    ${OrIf} $slave != ""
        ; a .bak of the sample just put there would be no school's settings
        StrCpy $0 ""
        ${If} $R4 == 1
            StrCpy $0 " neu"
        ${EndIf}
        ${helper_run} `ini "$INSTDIR\comZendro.INI" "$port" "$slave"$0`
        ${If} $0 != 0
            StrCpy $result ${exit_ini}
        ${EndIf}
    ${EndIf}

    ; for every user of the PC
    WriteUninstaller "$INSTDIR\${uninstaller}"
    ${If} ${SectionIsSelected} ${section_check}
        CreateDirectory "$SMPROGRAMS\Karvi-Treiber"
        CreateShortcut "$SMPROGRAMS\Karvi-Treiber\Interface-Prüfung.lnk" "$INSTDIR\interface_pruefung.exe"
    ${EndIf}
    CreateDirectory "$SMPROGRAMS\Karvi-Treiber"
    CreateShortcut "$SMPROGRAMS\Karvi-Treiber\Liesmich.lnk" "$INSTDIR\LIESMICH.txt"
    WriteRegStr HKLM "${uninstall_key}" "DisplayName" "Karvi-Treiber (comZendro und usbZendro40)"
    WriteRegStr HKLM "${uninstall_key}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${uninstall_key}" "Publisher" "Die Entwickler der Karvi-Treiber"
    WriteRegStr HKLM "${uninstall_key}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${uninstall_key}" "UninstallString" '"$INSTDIR\${uninstaller}"'
    ; _?= unquoted and last, so that whoever runs it waits for the end:
    ; without it, or quoted, the uninstaller copies itself away and
    ; returns at once
    WriteRegStr HKLM "${uninstall_key}" "QuietUninstallString" '"$INSTDIR\${uninstaller}" /S _?=$INSTDIR'
    WriteRegDWORD HKLM "${uninstall_key}" "NoModify" 1
    WriteRegDWORD HKLM "${uninstall_key}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
    WriteRegDWORD HKLM "${uninstall_key}" "EstimatedSize" $0
    !insertmacro entry_key_as_written $0
    ${log} "Eintrag unter „Apps“ geschrieben: $0"
done:
    Call failure_text_for_result
FunctionEnd

; The earlier install in $old_dir, once the new one is in place: our files
; removed when asked (never comZendro.INI or its .bak; a Zendro40.DLL
; only when it is the practice box and not the one put beside Karvi.exe),
; else only named in the log: other users' LOGOTreiber may still name it.
Function leave_or_remove_old_folder
    ${If} $old_dir == ""
        Return
    ${EndIf}
    ${If} $remove_old != 1
        ${log} "Eine frühere Installation liegt in $old_dir und bleibt dort: Windows-Benutzer, deren LOGOTreiber \
          diesen Ordner nennt, finden dort weiter die alten Treiber. /ALTE_ENTFERNEN entfernt sie. Der Eintrag \
          unter „Apps“ nennt jetzt $INSTDIR."
        Return
    ${EndIf}
    ${log} "Die frühere Installation in $old_dir wird entfernt."
    StrCpy $1 " Zendro40.DLL"
    ReadRegStr $0 HKLM "${uninstall_key}" "Uebungsbox"
    ${If} $0 == $old_dir
    ${OrIf} $practice_dir == $old_dir
        StrCpy $1 ""   ; the practice box beside Karvi.exe stays
    ${EndIf}
    ${helper_run} `entfernen "$old_dir" ${driver_files} ${check_files} ${console_files} ${uninstaller}$1`
    ${If} $0 != 0
        ${log} "Aus $old_dir wurde nicht alles entfernt (siehe oben); die neue Installation in $INSTDIR ist fertig."
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- uninstall
Function un.onInit
    !insertmacro open_log "Deinstallation"
FunctionEnd

!macro remove name
    ${If} ${FileExists} "$INSTDIR\${name}"
        Delete "$INSTDIR\${name}"
        ${log} "Entfernt: $INSTDIR\${name}"
    ${EndIf}
!macroend

; Removes what the setup installed. comZendro.INI and its .bak are the
; school's settings and stay, and so does the folder with them.
Section "Uninstall"
    InitPluginsDir
    File "/oname=${helper}" "${FILES}\karvi_setup_hilfe.exe"
    ReadRegStr $practice_dir HKLM "${uninstall_key}" "Uebungsbox"
    ; A copy left behind when the setup installed into another folder: the
    ; entry, the Start menu and the practice box belong to the install the
    ; entry names, and stay for it.
    ReadRegStr $R9 HKLM "${uninstall_key}" "InstallLocation"
    StrCpy $R8 1
    ${If} $R9 != ""
    ${AndIf} $R9 != $INSTDIR   ; without regard to case
        StrCpy $R8 0
        StrCpy $practice_dir ""
    ${EndIf}
    Call un.until_karvi_closed
    ${If} $0 != 0
        ${log} "Ende mit Exit-Code ${exit_in_use}: nichts wurde entfernt."
        SetErrorLevel ${exit_in_use}
        Quit
    ${EndIf}
    !insertmacro remove_shipped
    ${If} $practice_dir != ""
        ${helper_run} `uebungsbox "$practice_dir\Zendro40.DLL"`
        ${If} $0 == 0
            Delete "$practice_dir\Zendro40.DLL"
            ${log} "Entfernt: $practice_dir\Zendro40.DLL (die Übungsbox)"
        ${EndIf}
    ${EndIf}
    ${If} $R8 == 1
        SetShellVarContext all
        Delete "$SMPROGRAMS\Karvi-Treiber\Interface-Prüfung.lnk"
        Delete "$SMPROGRAMS\Karvi-Treiber\Liesmich.lnk"
        RMDir "$SMPROGRAMS\Karvi-Treiber"
        DeleteRegKey HKLM "${uninstall_key}"
        !insertmacro entry_key_as_written $0
        ${log} "Eintrag unter „Apps“ entfernt: $0"
    ${Else}
        ${log} "Der Eintrag unter „Apps“ bleibt: er gehört zur Installation in $R9."
    ${EndIf}
    ; Run in place (_?=), the uninstaller cannot delete itself: moved into
    ; the temporary folder, it goes at the next start of Windows.
    ClearErrors
    Delete "$INSTDIR\${uninstaller}"
    ${If} ${Errors}
        GetTempFileName $0
        Delete $0
        ClearErrors
        Rename "$INSTDIR\${uninstaller}" $0
        ${If} ${Errors}
            StrCpy $0 "$INSTDIR\${uninstaller}"
        ${EndIf}
        Delete /REBOOTOK $0
        ${log} "Beim nächsten Start von Windows wird entfernt: $0"
    ${EndIf}
    RMDir "$INSTDIR"
    ${log} "Entfernt. comZendro.INI und comZendro.INI.bak bleiben, falls vorhanden."
SectionEnd
