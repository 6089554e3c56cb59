/*
 * What the window's frame (check_window.cpp) offers its pages. A page is
 * a file of its own (pages.h lists them): it lays its controls out on the
 * main window with the helpers here, handles their clicks and keeps its
 * own state. The frame shows one page at a time, hands each click to the
 * page it belongs to, and carries the ports a search found to the pages
 * that use them.
 */
#ifndef PAGE_FRAME_H
#define PAGE_FRAME_H

#include <string>
#include <vector>

#include <windows.h>

#include "check_window.h"
#include "start_options.h"

/* A page as the frame calls it; a call the page does not need is null. */
struct page_calls {
    /* its controls, made with each window; its own state starts afresh */
    void (*make)();
    /* its tab was chosen */
    void (*shown)();
    /* a WM_COMMAND from a control; false when the control is not its own */
    bool (*command)(int id, int code);
    /* a message to the window that only this page knows (a worker's);
       false when it is not one of its own */
    bool (*message)(UINT message, WPARAM wparam, LPARAM lparam);
    /* what "/seite:NAME" runs once */
    void (*action)();
    /* a port a box answered on was chosen (choose_found_port) */
    void (*port_found)(const std::string& port);
    /* the restart with administrator rights hands over what it carried */
    void (*carry_over)(const start_options& options);
};

/* The layout: the window's client area, the first row below the tabs,
   and the width of a control across the page (12 in from the left) */
const int window_width = 680, window_height = 560;
const int page_top = 40;
const int full_width = window_width - 32;

HWND main_window();
HWND control(int id);
/* a control's text, given in code page 1252 */
void set_text(int id, const std::string& text);

/* a control of page, shown only while the page is */
HWND add_control(check_page page, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w,
                 int h, int id, DWORD ex_style = 0);
HWND add_button(check_page page, const std::string& text, int x, int y, int w, int id);
/* the read-only text with the page's findings, from y to the bottom */
HWND add_report(check_page page, int y, int id);

/* the name "/seite:" takes for page */
const char* page_name(check_page page);

/* Carried between pages: every port a box answered on, and the one chosen
   among them (empty until one is) */
const std::vector<std::string>& found_ports();
const std::string& found_port();
/* a new list, of which none is chosen yet */
void set_found_ports(const std::vector<std::string>& ports);
/* tells each page (port_found) */
void choose_found_port(const std::string& port);

#endif
