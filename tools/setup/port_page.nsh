; The wizard's page „Anschluss“ (included by karvi_treiber.nsi): the COM
; port comZendro.INI is to name, found by a search or typed by the
; teacher, and whether an extension box hangs on the box. It runs in the
; part without administrator rights: opening a COM port needs none, and
; the teacher's own ports are the ones that count.
;
; The search runs in the helper, started without waiting for it: a
; Bluetooth COM port can take seconds to open, and the page must go on
; answering. The helper writes each step as a line into a file
; (port_page_lines.h: P progress, J a box answered, N none, E the end),
; which the page reads on a timer; „Suche abbrechen“ ends the helper.
; While a search runs, neither „Weiter“ nor „Zurück“ can be pressed.
;
; A typed port is checked by one short run of the helper, by the rule
; /PORT= follows, and „Weiter“ stays off with the reason shown until it
; passes. The page's choice goes on as $port and $slave, which the file
; work writes as /PORT= and /SLAVE= are written (an empty one keeps the
; INI's). The tick follows the INI's Slave until the teacher changes it:
; the search cannot tell whether an extension box is there.

!include nsDialogs.nsh
!include WordFunc.nsh

!define search_file "$PLUGINSDIR\suche.txt"
!define create_no_window 0x08000000

Var port_search_button
Var port_cancel_button
Var port_status        ; the line beside the buttons
Var port_list          ; each port's verdict
Var port_keep_radio
Var port_typed_radio
Var port_field
Var port_slave_box
Var port_reason        ; why „Weiter“ is off
Var search_process     ; the helper's process while it searches, else 0
Var search_cancelling  ; 1 once „Suche abbrechen“ ended it
Var search_offset      ; bytes of the file read so far
Var search_answering   ; " COM5 COM7 ": the ports a box answered on
Var search_count       ; how many
Var search_seen_end    ; 1 when the helper wrote its last line
Var search_summary     ; what the search came to, for the status line
Var search_ran         ; 1 once a search ran on this page
Var ini_there          ; 1 when $INSTDIR holds comZendro.INI
Var ini_port           ; the port the driver opens for it
Var ini_slave          ; 1, or 2 with an extension box
Var page_folder        ; the $INSTDIR the page last read the INI of
Var page_keep          ; 1: „Nicht ändern“
Var page_field         ; the port field as typed
Var page_field_port    ; the field's port once it passed, else ""
Var page_field_reason  ; why it did not
Var page_slave         ; the tick: 1 or 2
Var page_slave_set     ; 1 when the teacher (or /SLAVE=) set the tick
Var check_start_page   ; where the check program opens: live or suchen

; what the driver reads from the INI in $INSTDIR
Function port_page_read_ini
    nsExec::ExecToStack `"${helper}" ini_lesen "$INSTDIR\comZendro.INI"`
    Pop $0
    Pop $1
    ${TrimNewLines} $1 $1
    ${If} $0 == 0
        StrCpy $ini_there 1
        StrCpy $ini_slave $1 1
        StrCpy $ini_port $1 "" 2
    ${Else}
        StrCpy $ini_there 0
        StrCpy $ini_slave 1   ; the sample's
        StrCpy $ini_port ""
    ${EndIf}
FunctionEnd

; the teacher's choices when the page first shows: /PORT= and /SLAVE=
; where given, else „Nicht ändern“ and the INI's Slave
Function port_page_defaults
    ${If} $page_folder == $INSTDIR
        Return
    ${EndIf}
    ${If} $page_folder == ""
        StrCpy $page_keep 1
        StrCpy $page_field ""
        ${If} $port != ""
            StrCpy $page_keep 0
            StrCpy $page_field $port
        ${EndIf}
        StrCpy $page_slave_set 0
        ${If} $slave != ""
            StrCpy $page_slave $slave
            StrCpy $page_slave_set 1
        ${EndIf}
        StrCpy $search_process 0
        StrCpy $search_ran 0
        StrCpy $search_answering " "
        StrCpy $search_count 0
        StrCpy $search_summary ""
        Call port_field_check
    ${EndIf}
    StrCpy $page_folder $INSTDIR
    Call port_page_read_ini
    ${If} $page_slave_set != 1
        StrCpy $page_slave $ini_slave
    ${EndIf}
FunctionEnd

Function port_page_show
    !insertmacro MUI_HEADER_TEXT "Anschluss" "Der COM-Anschluss, an dem das Interface hängt"
    Call port_page_defaults
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    ${NSD_CreateLabel} 0 0 100% 20u "Karvi erreicht das Interface über den COM-Anschluss, den comZendro.INI nennt. \
      Schließen Sie das Interface an und schalten Sie es ein; dann sucht das Setup den Anschluss."
    Pop $0
    ${NSD_CreateButton} 0 22u 70u 14u "Interface suchen"
    Pop $port_search_button
    ${NSD_OnClick} $port_search_button port_search_start
    ${NSD_CreateButton} 74u 22u 70u 14u "Suche abbrechen"
    Pop $port_cancel_button
    ${NSD_OnClick} $port_cancel_button port_search_cancel
    ${NSD_CreateLabel} 150u 21u 150u 22u ""
    Pop $port_status
    nsDialogs::CreateControl ${__NSD_ListBox_CLASS} ${__NSD_ListBox_STYLE}|${WS_HSCROLL} ${__NSD_ListBox_EXSTYLE} \
      0 44u 100% 38u ""
    Pop $port_list
    SendMessage $port_list ${LB_SETHORIZONTALEXTENT} 1400 0
    ${NSD_OnChange} $port_list port_list_clicked
    ${If} $ini_there == 1
        StrCpy $0 "Nicht ändern: comZendro.INI nennt $ini_port"
    ${Else}
        StrCpy $0 "Später einstellen: comZendro.INI kommt mit COM1 (das Muster)"
    ${EndIf}
    ${NSD_CreateFirstRadioButton} 0 85u 100% 10u "$0"
    Pop $port_keep_radio
    ${NSD_OnClick} $port_keep_radio port_choice_clicked
    ${NSD_CreateAdditionalRadioButton} 0 98u 70u 10u "Anschluss:"
    Pop $port_typed_radio
    ${NSD_OnClick} $port_typed_radio port_choice_clicked
    ${NSD_CreateText} 72u 97u 60u 12u "$page_field"
    Pop $port_field
    ${NSD_OnChange} $port_field port_field_changed
    ${NSD_CreateCheckBox} 0 111u 100% 10u "Am Interface hängt ein Erweiterungs-Interface (das zeigt die Suche nicht)"
    Pop $port_slave_box
    ${NSD_OnClick} $port_slave_box port_slave_clicked
    ${NSD_CreateLabel} 0 124u 100% 16u ""
    Pop $port_reason
    ${If} $page_keep == 1
        ${NSD_Check} $port_keep_radio
    ${Else}
        ${NSD_Check} $port_typed_radio
    ${EndIf}
    ${If} $page_slave == 2
        ${NSD_Check} $port_slave_box
    ${EndIf}
    ; back on the page: the last search's lines again
    ${If} $search_ran == 1
        StrCpy $search_offset 0
        Call port_search_read
        ${NSD_SetText} $port_status "$search_summary"
    ${EndIf}
    Call port_page_update
    nsDialogs::Show
FunctionEnd

Function port_page_leave
    ${If} $search_process <> 0
        Abort
    ${EndIf}
    ${If} $page_keep == 1
        StrCpy $port ""
        StrCpy $0 $ini_port
        ${If} $ini_there != 1
            StrCpy $0 COM1   ; the sample's
        ${EndIf}
    ${ElseIf} $page_field_port == ""
        Abort
    ${Else}
        StrCpy $port $page_field_port
        StrCpy $0 $port
    ${EndIf}
    StrCpy $slave ""
    ${If} $page_slave != $ini_slave
        StrCpy $slave $page_slave
    ${EndIf}
    ; the page's choice replaces what the command line gave
    StrCpy $ini_unusable ""
    StrCpy $check_start_page suchen
    ${If} $search_answering != " "
        ${WordFind} "$search_answering" " $0 " "E#" $1
        ${IfNot} ${Errors}
            StrCpy $check_start_page live
        ${EndIf}
    ${EndIf}
FunctionEnd

; „Weiter“, „Zurück“ and the search's buttons as the page now stands
Function port_page_update
    GetDlgItem $0 $HWNDPARENT 1
    GetDlgItem $1 $HWNDPARENT 3
    ${If} $search_process <> 0
        EnableWindow $0 0
        EnableWindow $1 0
        EnableWindow $port_search_button 0
        EnableWindow $port_cancel_button 1
        ${NSD_SetText} $port_reason "Während der Suche geht es nicht weiter: warten Sie ihr Ende ab, oder brechen \
          Sie sie ab."
        Return
    ${EndIf}
    EnableWindow $1 1
    EnableWindow $port_search_button 1
    EnableWindow $port_cancel_button 0
    ${If} $page_keep == 1
    ${OrIf} $page_field_port != ""
        EnableWindow $0 1
        ${NSD_SetText} $port_reason ""
    ${Else}
        EnableWindow $0 0
        ${NSD_SetText} $port_reason "$page_field_reason"
    ${EndIf}
FunctionEnd

; the field by the rule of /PORT=, through the environment, so that no
; quote in it can reach the helper's command line
Function port_field_check
    StrCpy $5 $page_field
    System::Call 'kernel32::SetEnvironmentVariableW(w "KARVI_SETUP_ANSCHLUSS", w r5)'
    nsExec::ExecToStack `"${helper}" anschluss`
    Pop $0
    Pop $1
    ${TrimNewLines} $1 $1
    StrCpy $page_field_port ""
    StrCpy $page_field_reason ""
    ${If} $0 == 0
        StrCpy $page_field_port $1
    ${ElseIf} $0 == 6
        StrCpy $page_field_reason $1
    ${Else}
        StrCpy $page_field_reason "Der Anschluss ließ sich nicht prüfen (Fehler $0)."
    ${EndIf}
FunctionEnd

Function port_field_changed
    Pop $0
    ${NSD_GetText} $port_field $page_field
    ; typing is choosing to type
    ${If} $page_field != ""
    ${AndIf} $page_keep == 1
        StrCpy $page_keep 0
        ${NSD_Uncheck} $port_keep_radio
        ${NSD_Check} $port_typed_radio
    ${EndIf}
    Call port_field_check
    Call port_page_update
FunctionEnd

Function port_choice_clicked
    Pop $0
    ${NSD_GetState} $port_keep_radio $1
    StrCpy $page_keep 0
    ${If} $1 == ${BST_CHECKED}
        StrCpy $page_keep 1
    ${EndIf}
    Call port_page_update
FunctionEnd

Function port_slave_clicked
    Pop $0
    ${NSD_GetState} $port_slave_box $1
    StrCpy $page_slave 1
    ${If} $1 == ${BST_CHECKED}
        StrCpy $page_slave 2
    ${EndIf}
    StrCpy $page_slave_set 1
FunctionEnd

; a port of the list chosen: "COM7: ..." puts COM7 into the field
Function port_list_clicked
    Pop $0
    ${NSD_LB_GetSelection} $port_list $1
    ${WordFind} "$1" ":" "+1" $2
    ${If} $2 == $1
        Return   ; no port in that line
    ${EndIf}
    StrCpy $page_keep 0
    ${NSD_Uncheck} $port_keep_radio
    ${NSD_Check} $port_typed_radio
    ${NSD_SetText} $port_field $2   ; its change checks it
FunctionEnd

; ---------------------------------------------------------------- the search
Function port_search_start
    Pop $0
    ${If} $search_process <> 0
        Return
    ${EndIf}
    Delete "${search_file}"
    StrCpy $search_offset 0
    StrCpy $search_answering " "
    StrCpy $search_count 0
    StrCpy $search_seen_end 0
    StrCpy $search_cancelling 0
    StrCpy $search_ran 1
    StrCpy $search_summary ""
    SendMessage $port_list ${LB_RESETCONTENT} 0 0
    ; CreateProcessW without waiting: STARTUPINFOW (68 bytes, zeroed by
    ; System::Alloc) and PROCESS_INFORMATION
    System::Alloc 68
    Pop $1
    System::Call '*$1(i 68)'
    System::Alloc 16
    Pop $2
    StrCpy $3 `"${helper}" suchen "${search_file}"`
    System::Call 'kernel32::CreateProcessW(p 0, w r3, p 0, p 0, i 0, i ${create_no_window}, p 0, p 0, p r1, p r2) i .r0'
    ${If} $0 != 0
        System::Call '*$2(p .r4, p .r5)'
        System::Call 'kernel32::CloseHandle(p r5)'
        StrCpy $search_process $4
        ${NSD_SetText} $port_status "Die Suche beginnt …"
        ${NSD_CreateTimer} port_search_tick 150
    ${Else}
        StrCpy $search_summary "Die Suche ließ sich nicht starten."
        ${NSD_SetText} $port_status "$search_summary"
    ${EndIf}
    System::Free $1
    System::Free $2
    Call port_page_update
FunctionEnd

; ends the helper; the timer sees it gone, and only then may the page go
; on (a port it held is free again)
Function port_search_cancel
    Pop $0
    ${If} $search_process <> 0
    ${AndIf} $search_cancelling != 1
        StrCpy $search_cancelling 1
        System::Call 'kernel32::TerminateProcess(p $search_process, i 1)'
        ${NSD_SetText} $port_status "Wird abgebrochen …"
    ${EndIf}
FunctionEnd

Function port_search_tick
    ${If} $search_process = 0
        ${NSD_KillTimer} port_search_tick
        Return
    ${EndIf}
    ; whether it has ended, asked before the read: then the read has all
    System::Call 'kernel32::WaitForSingleObject(p $search_process, i 0) i .r9'
    Call port_search_read
    ${If} $9 == 0
        ${NSD_KillTimer} port_search_tick
        System::Call 'kernel32::CloseHandle(p $search_process)'
        StrCpy $search_process 0
        Call port_search_done
    ${EndIf}
FunctionEnd

; the lines the helper has written whole since the last read
Function port_search_read
    ClearErrors
    FileOpen $R0 "${search_file}" r
    ${If} ${Errors}
        Return
    ${EndIf}
    FileSeek $R0 $search_offset SET
  next_line:
    ClearErrors
    FileReadUTF16LE $R0 $R1
    ${If} ${Errors}
        Goto done
    ${EndIf}
    StrCpy $R2 $R1 1 -1
    ${If} $R2 != "$\n"
        Goto done   ; a line not yet whole: the next tick reads it
    ${EndIf}
    FileSeek $R0 0 CUR $search_offset
    ${TrimNewLines} $R1 $R1
    Call port_search_line
    Goto next_line
  done:
    FileClose $R0
FunctionEnd

; one line "KIND<tab>PORT<tab>TEXT" in $R1
Function port_search_line
    StrCpy $R2 $R1 1
    StrCpy $R3 $R1 "" 2
    StrCpy $R5 0
  find_tab:
    StrCpy $R6 $R3 1 $R5
    ${If} $R6 != "$\t"
    ${AndIf} $R6 != ""
        IntOp $R5 $R5 + 1
        Goto find_tab
    ${EndIf}
    StrCpy $R4 $R3 $R5
    IntOp $R5 $R5 + 1
    StrCpy $R3 $R3 "" $R5
    ${If} $R2 == P
        ${If} $search_process <> 0
        ${AndIf} $search_cancelling != 1
            ${NSD_SetText} $port_status "$R3"
        ${EndIf}
    ${ElseIf} $R2 == J
        ${NSD_LB_AddString} $port_list "$R3"
        ${If} $search_process <> 0   ; not again when the page is shown again
            StrCpy $search_answering "$search_answering$R4 "
            IntOp $search_count $search_count + 1
        ${EndIf}
    ${ElseIf} $R2 == N
        ${NSD_LB_AddString} $port_list "$R3"
    ${ElseIf} $R2 == E
        StrCpy $search_seen_end 1
    ${EndIf}
FunctionEnd

; the search is over: one answering port is chosen, of several none
Function port_search_done
    StrCpy $0 "$search_answering" "" 1
    StrCpy $0 $0 -1   ; "COM5 COM7"
    ${If} $search_cancelling == 1
        ${If} $search_count == 0
            StrCpy $search_summary "Abgebrochen. Bis dahin hat an keinem Anschluss ein Interface geantwortet."
        ${Else}
            StrCpy $search_summary "Abgebrochen. Bis dahin hat ein Interface geantwortet an: $0."
        ${EndIf}
    ${ElseIf} $search_seen_end != 1
        StrCpy $search_summary "Die Suche endete vorzeitig."
    ${ElseIf} $search_count == 0
        StrCpy $search_summary "An keinem Anschluss antwortet ein Interface. Ist es angeschlossen und eingeschaltet?"
    ${ElseIf} $search_count == 1
        StrCpy $search_summary "Das Interface antwortet an $0. Dieser Anschluss ist gewählt."
        StrCpy $page_keep 0
        ${NSD_Uncheck} $port_keep_radio
        ${NSD_Check} $port_typed_radio
        ${NSD_SetText} $port_field $0   ; its change checks it
    ${Else}
        StrCpy $search_summary "Ein Interface antwortet an mehreren Anschlüssen: $0. Wählen Sie in der Liste den, \
          an dem es hängt."
        StrCpy $page_keep 0
        ${NSD_Uncheck} $port_keep_radio
        ${NSD_Check} $port_typed_radio
        ${NSD_SetText} $port_field ""
    ${EndIf}
    ${NSD_SetText} $port_status "$search_summary"
    ${log} "Suche auf der Seite „Anschluss“: $search_summary"
    Call port_page_update
FunctionEnd

; the wizard closed while the helper searched: it ends with it
Function .onGUIEnd
    ${If} $search_process <> 0
        System::Call 'kernel32::TerminateProcess(p $search_process, i 1)'
        System::Call 'kernel32::WaitForSingleObject(p $search_process, i 5000)'
        System::Call 'kernel32::CloseHandle(p $search_process)'
        StrCpy $search_process 0
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- the finish page
; what is true after the install, and where the check program opens: on
; its live view when comZendro.INI names a port a box answered on, else
; on its search
Function finish_page_pre
    ${If} $check_start_page == ""
        StrCpy $check_start_page suchen
    ${EndIf}
    StrCpy $finish_text "Die Treiber liegen in $INSTDIR. "
    ${If} $port != ""
        StrCpy $0 "comZendro.INI nennt jetzt $port"
    ${ElseIf} $ini_there == 1
        StrCpy $0 "comZendro.INI blieb, wie sie war: sie nennt $ini_port"
    ${Else}
        StrCpy $0 "comZendro.INI ist das Muster und nennt COM1"
    ${EndIf}
    ${If} $check_start_page == live
        StrCpy $finish_text "$finish_text$0, und dort hat das Interface bei der Suche geantwortet."
        StrCpy $1 "Die Interface-Prüfung zeigt jetzt seine Eingänge live: so sehen Sie, dass der Treiber es erreicht."
    ${ElseIf} $search_ran == 1
        StrCpy $finish_text "$finish_text$0; dort hat bei der Suche kein Interface geantwortet."
        StrCpy $1 "Die Interface-Prüfung sucht jetzt das Interface an den COM-Anschlüssen; mit „Übernehmen“ \
          trägt sie den gefundenen Anschluss in comZendro.INI ein."
    ${Else}
        StrCpy $finish_text "$finish_text$0."
        StrCpy $1 "Die Interface-Prüfung sucht jetzt das Interface an den COM-Anschlüssen; mit „Übernehmen“ \
          trägt sie den gefundenen Anschluss in comZendro.INI ein."
    ${EndIf}
    ${If} ${SectionIsSelected} ${section_check}
        StrCpy $finish_text "$finish_text$\r$\n$\r$\n$1 Im Startmenü finden Sie sie unter „Karvi-Treiber“."
    ${EndIf}
FunctionEnd
