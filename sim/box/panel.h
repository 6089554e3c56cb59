// The live panel: the box's front as a person at the terminal sees it
// (motor outputs, switches, analog values), and the keys with which that
// person flips switches and turns the analog inputs while a program runs.
#pragma once

#include "box_model.h"

#include <string>

// The whole panel as text with ANSI escapes, drawn from the top-left corner.
// line_text names the line ("LINK -> /dev/pts/N").
std::string panel_text(const box_state& box, const std::string& line_text,
                       bool line_up);

enum class key_effect { none, changed, quit };

// 1-8 flip inputs 1-8, q w e r t y u i flip inputs 9-16, a/z and s/x turn
// analog 0 and 1 up and down by 16, Q quits.
key_effect panel_key(box_state& box, char key);

// Puts the terminal on stdin into raw mode (if it is one) and clears the
// screen; panel_stop restores both.
void panel_start();
void panel_stop();
void panel_draw(const std::string& text);
