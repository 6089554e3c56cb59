// The control channel's language: one ASCII command a line, one answer line
// ("ok ..." or "err <reason>") each. A test program on the Windows side
// steers the box with it (inputs, analog values, faults) and reads back the
// record of what the driver sent. Parsing and the commands that only touch
// the box model live here; the poll loop carries out the few that act on the
// line itself (reset's flush, hangup, unplug, line up, send, drain).
//
//   reset                  box as started, record empty, line queues flushed;
//                          a line that was hung up is plugged in again
//   inputs HEX             input word, bit n-1 = input n
//   analog CH VALUE        CH 0 or 1, VALUE 0-65535
//   slave on|off
//   fault none | silent N | partial K N | late MS N | garbage HEX N
//                          for the next N requests, N = 0 until "fault none"
//   hangup | line up       pull the cable / plug a fresh line in: a new pty,
//                          with its own number, behind the same link;
//                          "line up" answers "ok PTY"
//   unplug                 the adapter pulled: the cable, and the link with
//                          it, so the port's name leads to nothing (a pty
//                          number left behind may be another line's soon);
//                          "line up" or "reset" plugs it in again
//   line                   "ok up PTY" or "ok down PTY" (the pty last up)
//   send HEX               bytes on the line now, unasked; answered once
//                          they are on it
//   drain                  answered once every byte queued for the line
//                          (a late reply too) is on it; "err" at once if
//                          that would take more than 1.5 s
//   frames                 "ok N C22181 C100 ...", oldest first
//   count | stray | incomplete   "ok N"
//   outputs                "ok HHHH", the latest output word
//   clear                  empties the record only
//   second up | second down   a second box on a line of its own, plugged in
//                          behind the line's sibling link com7 (which
//                          otherwise is a second name of this line), and
//                          taken away again; reset takes it away too
//   second COMMAND         a box command (inputs, analog, slave, fault,
//                          frames, count, stray, incomplete, outputs,
//                          clear) for the second box
#pragma once

#include "box_model.h"

#include <string>

enum class control_kind {
    reset, inputs, analog, slave, fault, hangup, unplug, line_up, line_state, send, drain,
    frames, count, outputs, stray, incomplete, clear, second_up, second_down
};

struct control_command {
    control_kind kind = control_kind::reset;
    unsigned channel = 0;       // analog
    unsigned value = 0;         // inputs, analog
    bool on = false;            // slave
    fault_plan fault;           // fault
    byte_string bytes;          // send
    bool second = false;        // for the second box
};

// Empty on success, else the reason for the "err" answer.
std::string parse_control(const std::string& line, control_command& command);

// Carries out a command on the model and returns its answer line (without
// the newline). Line actions are the caller's; for them this only answers.
std::string apply_control(box_state& box, const control_command& command);

// Contiguous hex, two digits a byte, at least one byte ("C22181").
bool parse_hex_bytes(const std::string& text, byte_string& bytes);
