/*
 * The Live page: the box's inputs and analog values as the driver reads
 * them, round after round, and a button for each motor's direction. The
 * driver is loaded and called by live_view, one exchange per turn of the
 * message loop (live_page_tick), so that a click goes out between two
 * exchanges. Whatever the page switches on, the frame has it switched off
 * (live_page_off, live_page_stop) on every way out.
 */
#include <string>

#include <windows.h>
#include <commctrl.h>

#include "driver_setup.h"
#include "live_view.h"
#include "page_frame.h"
#include "pages.h"

namespace {

/* the rounds read, and the rate shown, over the last whole second */
struct live_state {
    // Counts every completed round since connecting, also those in which the box did not answer.
    long rounds = 0;
    long rounds_this_second = 0;
    DWORD second_start = 0;
    // Set at the end of live_page_tick and used there to measure how long the next round took.
    DWORD round_start = 0;
    // Stays 0 until the first full second after connecting has passed.
    long rate = 0;
} state;

// Each motor owns three consecutive ids, in the order links, aus, rechts. Motor 2 with direction 2
// ticks id_live_motor + 5 and clears + 3 and + 4.
void show_motor(int motor, int direction)
{
    static const int order[3] = {1, 0, 2};   /* links, aus, rechts */
    for (int i = 0; i < 3; ++i)
        SendMessageW(control(id_live_motor + 3 * (motor - 1) + i), BM_SETCHECK,
                     order[i] == direction ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Changes only the buttons; switching the outputs off is up to the caller.
void show_all_off()
{
    for (int m = 1; m <= 8; ++m)
        show_motor(m, 0);
}

// Serves both the Verbinden button and the page's action. The lamps, motors and bars are adapted
// to the chosen driver before the connection is tried, so they fit it even when that fails.
void live_start()
{
    // The search opens the COM ports itself, so a live connection at the same time could find its
    // port busy.
    if (search_running()) {
        set_text(id_live_status, "Die Suche auf der Seite „Suchen“ läuft noch. Verbinden Sie, wenn sie fertig ist.");
        return;
    }
    const driver_setup setup = read_driver_setup();
    const bool usb = SendMessageW(control(id_live_usb), BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::string folder = setup.directory, note;
    if (folder.empty()) {
        folder = own_folder();
        note = " (LOGOTreiber nennt keinen Treiberordner: der Treiber kommt aus dem Ordner dieses Programms)";
    }
    const std::string dll = folder + (usb ? "\\usbZendro40.dll" : "\\comZendro.dll");
    // 16 inputs need the serial driver and slave mode 2; the USB driver gets 8 whatever the INI
    // says. Motors 5 to 8 follow another rule below: USB has them too.
    const int inputs = !usb && setup.facts.slave_mode == 2 ? 16 : 8;
    for (int i = 0; i < 16; ++i)
        EnableWindow(control(id_live_lamp + i), i < inputs);
    for (int m = 5; m <= 8; ++m)
        for (int i = 0; i < 3; ++i)
            EnableWindow(control(id_live_motor + 3 * (m - 1) + i), usb || setup.facts.slave_mode == 2);
    /* the serial driver scales its readings to 0-255, the USB driver hands
       on the vendor library's 0-1023 */
    for (int c = 0; c < 2; ++c)
        SendMessageW(control(id_live_analog_bar + c), PBM_SETRANGE, 0, MAKELPARAM(0, usb ? 1023 : 255));
    // Tested before loading, so a missing file gets advice on how to install it instead of a load
    // error.
    if (!file_exists(dll)) {
        set_text(id_live_status, dll + " fehlt. Kopieren Sie die Treiber in den Treiberordner (Seite „Installieren“).");
        return;
    }
    std::string message, load_failure;
    // Both texts are reported whatever the result, since the driver may have something to say on a
    // successful connection too.
    const bool ok = live_connect(dll, inputs, message, load_failure);
    std::string t = (ok ? "Verbunden: " : "") + dll + note;
    if (!load_failure.empty())
        t += "\r\n" + load_failure;
    if (!message.empty())
        t += "\r\nDer Treiber meldet: „" + message + "“";
    set_text(id_live_status, t);
    if (ok)
        set_text(id_live_connect, "Trennen");
    // Rate and pacing start from the same moment, so time spent connecting does not count towards
    // the first second.
    state.rounds = state.rounds_this_second = state.rate = 0;
    state.second_start = state.round_start = GetTickCount();
    show_all_off();
}

void live_show(const live_reading& r)
{
    for (int i = 0; i < 16; ++i)
        SendMessageW(control(id_live_lamp + i), BM_SETCHECK, r.inputs[i] ? BST_CHECKED : BST_UNCHECKED, 0);
    // A negative value means no answer: the bar drops to 0, and the text tells this apart from a
    // real reading of 0.
    for (int c = 0; c < 2; ++c) {
        SendMessageW(control(id_live_analog_bar + c), PBM_SETPOS, r.analog[c] < 0 ? 0 : r.analog[c], 0);
        set_text(id_live_analog_value + c,
                 r.analog[c] < 0 ? std::string("keine Antwort") : std::to_string(r.analog[c]));
    }
    ++state.rounds;
    ++state.rounds_this_second;
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when GetTickCount wraps to 0. Dividing by the time
    // really passed evens out a late round: 45 rounds in 1020 ms give 45000 / 1020 = 44.
    if (now - state.second_start >= 1000) {
        state.rate = state.rounds_this_second * 1000 / static_cast<long>(now - state.second_start);
        state.rounds_this_second = 0;
        state.second_start = now;
    }
    set_text(id_live_rate, "Runde " + std::to_string(state.rounds) + ", " + std::to_string(state.rate) +
                               " Runden je Sekunde" + (r.answered ? std::string() : ": die Box antwortet nicht"));
}

void make()
{
    state = live_state();
    const int top = page_top;
    // BS_RADIOBUTTON does not move its mark by itself; command does that, and refuses while
    // connected.
    add_control(page_live, L"BUTTON", "Serielles Interface (comZendro.dll)", WS_GROUP | WS_TABSTOP | BS_RADIOBUTTON,
                12, top, 280, 22, id_live_serial);
    add_control(page_live, L"BUTTON", "USB-Interface (usbZendro40.dll)", BS_RADIOBUTTON, 300, top, 280, 22,
                id_live_usb);
    CheckRadioButton(main_window(), id_live_serial, id_live_usb, id_live_serial);
    /* WS_GROUP ends the group of the two driver buttons */
    add_control(page_live, L"BUTTON", "Verbinden", WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 12, top + 26, 130, 26,
                id_live_connect);
    add_button(page_live, "Alles aus (Esc)", 152, top + 26, 130, id_live_all_off);
    add_control(page_live, L"STATIC", "Nicht verbunden.", SS_LEFT, 12, top + 58, full_width, 48, id_live_status);
    add_control(page_live, L"BUTTON", "Eingänge", BS_GROUPBOX, 12, top + 110, full_width, 68, -1);
    // BS_CHECKBOX without AUTO keeps a click from changing a lamp. Eight stand in a row: i = 9
    // lands in the second row at x = 102, y = top + 150.
    for (int i = 0; i < 16; ++i)
        add_control(page_live, L"BUTTON", std::to_string(i + 1), BS_CHECKBOX, 24 + (i % 8) * 78,
                    top + 128 + (i / 8) * 22, 70, 20, id_live_lamp + i);
    add_control(page_live, L"BUTTON", "Analogeingänge", BS_GROUPBOX, 12, top + 182, full_width, 68, -1);
    for (int c = 0; c < 2; ++c) {
        const int y = top + 200 + c * 24;
        add_control(page_live, L"STATIC", c == 0 ? "Analog 1" : "Analog 2", SS_LEFT, 24, y + 2, 70, 20, -1);
        HWND bar = add_control(page_live, PROGRESS_CLASSW, "", 0, 100, y, 420, 20, id_live_analog_bar + c);
        SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 255));
        add_control(page_live, L"STATIC", "", SS_LEFT, 532, y + 2, 120, 20, id_live_analog_value + c);
    }
    add_control(page_live, L"BUTTON", "Motoren", BS_GROUPBOX, 12, top + 254, full_width, 176, -1);
    static const char* const directions[3] = {"links", "aus", "rechts"};
    // Two columns of four: motor 6 stands at x = 346, y = top + 312. WS_GROUP on each first button
    // keeps the motors apart, so choosing a direction clears only that motor's other two.
    for (int m = 1; m <= 8; ++m) {
        const int x = 24 + ((m - 1) / 4) * 322, y = top + 274 + ((m - 1) % 4) * 38;
        add_control(page_live, L"STATIC", "M" + std::to_string(m), SS_LEFT, x, y + 4, 36, 20, -1);
        for (int i = 0; i < 3; ++i)
            add_control(page_live, L"BUTTON", directions[i], (i == 0 ? WS_GROUP : 0) | BS_AUTORADIOBUTTON,
                        x + 40 + i * 84, y, 80, 26, id_live_motor + 3 * (m - 1) + i);
    }
    add_control(page_live, L"STATIC", "", SS_LEFT, 12, top + 438, full_width, 22, id_live_rate);
    show_all_off();
}

bool command(int id, int)
{
    // 24 is 8 motors times 3 buttons. Offset 7 gives motor 7 / 3 + 1 = 3 and position 1, so
    // direction 0.
    if (id >= id_live_motor && id < id_live_motor + 24) {
        const int motor = (id - id_live_motor) / 3 + 1;
        static const int direction_of[3] = {1, 0, 2};
        const int direction = direction_of[(id - id_live_motor) % 3];
        live_motor(motor, direction);
        // The clicked radio button has already marked itself, so without a connection the mark is
        // put back on "aus".
        show_motor(motor, live_connected() ? direction : 0);
        return true;
    }
    switch (id) {
    case id_live_serial:
    case id_live_usb:
        /* the driver is chosen before connecting */
        if (!live_connected())
            CheckRadioButton(main_window(), id_live_serial, id_live_usb, id);
        return true;
    case id_live_connect: live_connected() ? live_page_stop() : live_start(); return true;
    case id_live_all_off: live_page_off(); return true;
    }
    return false;
}

}

// Keeps the connection, so motors can be switched on again at once; live_page_stop is the one that
// ends it.
void live_page_off()
{
    live_all_off();
    show_all_off();
}

// Returns early when nothing is connected, which leaves the status text alone. run_install calls
// this before copying, because a loaded driver file cannot be replaced.
void live_page_stop()
{
    if (!live_connected())
        return;
    live_disconnect();
    show_all_off();
    set_text(id_live_connect, "Verbinden");
    set_text(id_live_status, "Getrennt: alle Ausgänge sind aus.");
}

// Returns false only when not connected; true tells the caller that there is more to read.
bool live_page_tick()
{
    if (!live_connected())
        return false;
    live_reading reading;
    // The round is not complete yet, so there is nothing to show, but the live view goes on.
    if (!live_step(reading))
        return true;
    live_show(reading);
    /* a driver that answers at once (USB) would spin: at most 50 rounds a second */
    const DWORD spent = GetTickCount() - state.round_start;
    // With no handles to wait for, this ends at the time limit or as soon as input arrives, so a
    // click is not held up: after 5 ms spent it waits at most 15. The test also guards the
    // unsigned subtraction, which would wrap to a huge wait above 20.
    if (spent < 20)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20 - spent, QS_ALLINPUT);
    state.round_start = GetTickCount();
    return true;
}

const page_calls live_page_calls = {make, nullptr, command, nullptr, live_start, nullptr, nullptr};
