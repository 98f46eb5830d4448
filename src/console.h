// Console: where the dialogue reads, writes and reports bad input. The process's own is
// standard_console() (process_streams.h); the tests make theirs of string streams.
#ifndef POLYNOM_CONSOLE_H
#define POLYNOM_CONSOLE_H

#include <iosfwd>

#include "text_in.h"
#include "text_out.h"

struct Console {
    TextIn& in;
    TextOut& out;
    std::ostream& err;
    // Input, output and error are one terminal, which echoes what is typed, line by line.
    bool one_terminal = false;
    // The end of input can be typed on the line of a prompt and leave it open there (Ctrl-D on
    // such a terminal), so that a message after it needs a line of its own.
    bool input_can_end_on_a_prompt_line = false;
};

#endif  // POLYNOM_CONSOLE_H
