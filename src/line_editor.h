// The line editor at a terminal: each line of standard input edited with the keys of a shell
// before the program reads it, as a Windows console edits its lines itself. On a POSIX system,
// line_editor_posix.cpp drives the editor's core (line_edit.h) on the terminal: its mode, its
// size, its signals, its reads and writes. On Windows, line_editor_windows.cpp says that lines
// are never edited here.
#ifndef POLYNOM_LINE_EDITOR_H
#define POLYNOM_LINE_EDITOR_H

#include <string>
#include <string_view>

namespace line_editor {

// Whether lines are to be read through the editor: standard input and standard output are one
// terminal and TERM names one that can be drawn on (set, and not "dumb"). Cheap, and the same
// answer every time; it touches nothing.
bool wanted();

// What read_line found.
enum class Read {
    line,         // a line, its line end included
    ended,        // the end of the input: Ctrl-D on an empty line, or the terminal hung up
    failed,       // reading the terminal failed: errno tells why
    not_shown,    // writing the editor's screen failed: errno tells why
    unavailable,  // the terminal could not be taken: nothing was read or shown
};

// Reads one line edited at the terminal into `line` (replacing what it held), after `prompt`,
// the text that the program has written on the line still open on the screen and not yet shown:
// the editor draws it, and again with each edit. The terminal is taken first, if it is not
// already: its input side in the editor's mode (each key at once, unechoed; Ctrl-C, Ctrl-Z and
// Ctrl-\ still signals), bracketed paste on, and the handlers set that give it back before a
// signal ends or stops the process. It is kept after the line, until give_back().
// Throws std::bad_alloc where the line or its screen cannot be held.
Read read_line(std::string_view prompt, std::string& line);

// Gives the terminal back as it was found, byte for byte, with bracketed paste off, and the
// signals' handling as it was; does nothing if the editor does not have it. What the editor has
// drawn stays on the screen. False, with errno, where writing the end of bracketed paste failed:
// a failure of the output (the terminal is given back all the same).
bool give_back();

}  // namespace line_editor

#endif  // POLYNOM_LINE_EDITOR_H
