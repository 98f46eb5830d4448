// The line editor's core: the line being typed (its bytes as typed), the cursor, this run's
// history, the cut buffer, the keys decoded from the bytes a terminal sends, and the drawing of
// the prompt and the line. It makes no system call: bytes typed go in, the bytes that make a
// terminal show the prompt and the line come out, so that all of it is tested in-process. The
// terminal itself (its mode, its size, signals, reads and writes) is the driver's.
//
// The screen: the prompt and the line are drawn on the cursor's row alone, scrolled sideways so
// that the cursor's character is always in view, never in the row's last column; when the line
// ends, it is written whole after the prompt, wrapped by the terminal, and the cursor put at the
// start of the next row. Drawing uses CR, CSI K and CSI n C alone.
#ifndef POLYNOM_LINE_EDIT_H
#define POLYNOM_LINE_EDIT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace edit {

// What the bytes taken so far have made.
enum class Event {
    editing,       // the line is still being edited
    line,          // the line has ended (Enter, or a line end in pasted text): line() holds it
    end_of_input,  // Ctrl-D on an empty line
};

class Editor {
  public:
    Editor();

    // Starts a new line after `prompt`, the text that the program has written on the cursor's
    // row and not yet shown, on a terminal `columns` wide, the cursor at the row's start: appends
    // to `screen` what draws the prompt and the (empty) line.
    void begin(std::string_view prompt, int columns, std::string& screen);

    // Takes bytes typed, split anywhere (inside a key's sequence or a character too), and
    // appends to `screen` what shows their effect. Stops at the end of the line: the bytes after
    // it are kept, typed ahead, for the next line, whose take("") takes them.
    Event take(std::string_view typed, std::string& screen);

    // Whether bytes typed after the last line's end are kept for the next line.
    [[nodiscard]] bool typed_ahead() const;

    // After Event::line: the line as typed, its bytes unchanged, with "\n" at its end.
    [[nodiscard]] const std::string& line() const;

    // The terminal is now `columns` wide: draws the row again, once, with no stale text.
    void resize(int columns, std::string& screen);

    // Draws the prompt and the line again from the start of the cursor's row (Ctrl-L, and after
    // the process was stopped and continued, on the fresh row where the shell left the cursor).
    void redraw(std::string& screen);

    // Before the terminal is given back mid-line (a stop): the cursor put at the start of a row
    // of its own below the line, so that what the shell writes does not cover it.
    void leave(std::string& screen);
};

}  // namespace edit

#endif  // POLYNOM_LINE_EDIT_H
