/*
 * The check program's window: a tab control with one page for each
 * question a teacher has (Einstellungen, Suchen, Übernehmen, Live, USB,
 * Installieren). The window lives in a library so that the Windows tests
 * drive the very window the program shows, by its messages; main.cpp only
 * makes it and runs the message loop.
 */
#ifndef CHECK_WINDOW_H
#define CHECK_WINDOW_H

#include <string>

#include <windows.h>

#include "start_options.h"

enum check_page { page_settings, page_search, page_apply, page_live, page_usb, page_install, page_count };

enum check_control_id {
    id_tab = 100,
    id_settings_read = 200, id_settings_report,
    id_search_start = 300, id_search_report, id_search_cancel, id_search_choice, id_search_progress,
    id_apply_port = 400, id_apply_slave, id_apply_write, id_apply_elevate, id_apply_report, id_apply_folder,
    id_live_serial = 500, id_live_usb, id_live_connect, id_live_all_off, id_live_status, id_live_rate,
    id_live_analog_bar = 520,     /* + channel 0-1 */
    id_live_analog_value = 530,   /* + channel 0-1 */
    id_live_lamp = 540,           /* + input 0-15 */
    id_live_motor = 560,          /* + 3 * (motor - 1) + 0 links, 1 aus, 2 rechts */
    id_usb_check = 600, id_usb_choose_host, id_usb_report,
    id_install_start = 700, id_install_ini, id_install_report,
};

/* Make the main window on this thread; start_page is shown first and its
   action (a search, a connect) run once when run_action is set. */
HWND create_check_window(HINSTANCE instance, check_page start_page, bool run_action);

/* what a restart with administrator rights carried over: the search's
   finds and the Übernehmen page's settings; nothing unless restarted */
void carry_over(const start_options& options);

/* One turn of the message loop: handles the waiting messages, and while
   the live view is connected makes its next exchange; otherwise waits up
   to wait_ms for a message. false once the window is gone (WM_QUIT). */
bool check_run_once(DWORD wait_ms);

/* the page shown now, and a page as a user's click on its tab shows it */
check_page current_page();
void select_page(check_page page);

/* a control's text in code page 1252, as the program wrote it */
std::string control_text(int id);

/* the page named on the command line ("/seite:live"), or page_settings */
check_page page_from_command_line(const char* command_line, bool* run_action);

#endif
