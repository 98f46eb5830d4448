// The line editor of a POSIX terminal: each line of standard input read through libedit, so that
// Left, Right, Home, End, Delete and Backspace edit it anywhere and Up and Down bring back the
// lines typed before, as a Windows console edits its lines itself. Built with
// POLYNOM_LINE_EDITING; without it, or where it is not wanted, the input is read as it comes.
#ifndef POLYNOM_LINE_EDITOR_H
#define POLYNOM_LINE_EDITOR_H

#include <cstddef>
#include <string>
#include <string_view>

namespace line_editor {

// Whether lines are to be read through the editor: standard input and standard output are one
// terminal and TERM names one that can be drawn on (set, and not "dumb"). Cheap, and the same
// answer every time; it touches neither the terminal nor the locale.
bool wanted();

// What read_line found.
enum class Read {
    line,         // a line, its line end included
    ended,        // the end of the input: Ctrl-D on an empty line
    failed,       // reading the terminal failed: errno tells why
    not_shown,    // writing the editor's output failed: errno tells why
    unavailable,  // no editor: it could not be set up, or the terminal is non-blocking
};

// Reads one line edited at the terminal into `line` (replacing what it held), after `prompt`,
// the text that the program has written on the line still open on the screen and not yet shown:
// the editor shows it and draws it again with each edit. The first call sets the editor up
// (the terminal's character type from the environment, LC_CTYPE alone); where that fails, this
// call and every later one is unavailable, and nothing has been shown; so it is on a terminal
// that the parent left non-blocking (O_NONBLOCK), which the library's read would change.
// What the editor shows goes through `write`, which writes some bytes of standard output and
// gives their count, or -1 with errno (platform::write_some), so that the editor's output is
// tried again as the program's is; where it fails, the line is read to its end and then
// not_shown.
using Writer = long (*)(const char* data, std::size_t size);
Read read_line(std::string_view prompt, std::string& line, Writer write);

}  // namespace line_editor

#endif  // POLYNOM_LINE_EDITOR_H
