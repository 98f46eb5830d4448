// The line editor's core: the line being typed (its bytes as typed), the cursor, this run's
// history, the cut buffer, the keys decoded from the bytes a terminal sends, and the drawing of
// the prompt and the line. It makes no system call: bytes typed go in, the bytes that make a
// terminal show the prompt and the line come out, so that all of it is tested in-process. The
// terminal itself (its mode, its size, signals, reads and writes) is the driver's.
//
// The screen: the prompt and the line are drawn on the cursor's row alone, scrolled sideways so
// that the cursor's character is always in view, never in the row's last column; when the line
// ends, it is written whole after the prompt, wrapped by the terminal, and the cursor put at the
// start of the next row. Drawing uses CR, CSI K, CSI n C and CSI n D alone, and the line end
// that the terminal is set for.
#ifndef POLYNOM_LINE_EDIT_H
#define POLYNOM_LINE_EDIT_H

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "key_decoder.h"
#include "line_cells.h"

namespace edit {

// What the bytes taken so far have made.
enum class Event {
    editing,       // the line is still being edited
    line,          // the line has ended (Enter, or a line end in pasted text): line() holds it
    end_of_input,  // Ctrl-D on an empty line
};

class Editor {
  public:
    // `newline`: the bytes that put the cursor at the start of the next row, as the terminal's
    // output settings stand: "\n" where it turns NL into CR NL (ONLCR), "\r\n" where not.
    explicit Editor(std::string_view newline = "\n");

    // Starts a new line after `prompt`, the text that the program has written on the cursor's
    // row and not yet shown, on a terminal `columns` wide (80 where that is not known: 0), the
    // cursor at the row's start: appends to `screen` what draws the prompt and the (empty) line.
    // The bytes typed ahead are taken by the next take, take("") for them alone.
    void begin(std::string_view prompt, int columns, std::string& screen);

    // Takes bytes typed, split anywhere (inside a key's sequence or a character too), and
    // appends to `screen` what shows their effect. Stops at the end of the line: the bytes after
    // it are kept, typed ahead, for the next line, whose take("") takes them.
    // Where memory runs out (std::bad_alloc), nothing has changed, `screen` neither: the same
    // bytes can be given again. The line grows as memory allows.
    Event take(std::string_view typed, std::string& screen);

    // Whether bytes typed after the last line's end are kept for the next line.
    [[nodiscard]] bool typed_ahead() const;

    // After Event::line: the line as typed, its bytes unchanged, with "\n" at its end.
    [[nodiscard]] const std::string& line() const;

    // The terminal is now `columns` wide: draws the row again, once, with no stale text.
    // (Where memory runs out in it, in begin or in redraw, the next call of any of them or of
    // take draws what is missing.)
    void resize(int columns, std::string& screen);

    // Draws the prompt and the line again from the start of the cursor's row (Ctrl-L, and after
    // the process was stopped and continued, on the fresh row where the shell left the cursor).
    void redraw(std::string& screen);

    // Before the terminal is given back mid-line (a stop): the cursor put at the start of a row
    // of its own below the line, so that what the shell writes does not cover it.
    void leave(std::string& screen);

    // The most lines that the history keeps (the oldest dropped).
    static constexpr std::size_t history_size = 1000;

  private:
    // A cell drawn on the row: its bytes in Row::bytes and its columns.
    struct Cell {
        std::size_t offset;
        std::size_t length;
        int column;
        int width;
    };
    // What the row shows, from its first column.
    struct Row {
        std::string bytes;
        std::vector<Cell> cells;
        int width = 0;
    };
    // Where the cursor and the view stand for the line as it is now.
    struct Layout {
        std::size_t first;  // the place at the row's start
        int cursor;         // the cursor's column on the row
        bool whole;         // the prompt and the whole line are on the row
    };

    enum class Done {
        no,
        line,
        end_of_input,
    };

    Done apply(const Input& input);
    void insert(std::string_view bytes);
    void cut(std::size_t from, std::size_t to);
    void recall(std::size_t entry);
    [[nodiscard]] std::size_t next_unit(std::size_t at) const;
    [[nodiscard]] std::size_t word_left() const;
    [[nodiscard]] std::size_t word_right() const;
    void transpose();

    // A place in the prompt and the line: an offset in the prompt's bytes, then in the line's.
    [[nodiscard]] Unit unit_at_place(std::size_t place) const;
    [[nodiscard]] std::size_t place_before(std::size_t place) const;
    void append_shown_place(std::string& out, std::size_t place, const Unit& unit) const;
    // The columns from one place to another, counted up to a little past `most`.
    [[nodiscard]] int columns_between(std::size_t from, std::size_t to, int most) const;
    [[nodiscard]] Layout layout(Row& row) const;
    // Appends to `out` what turns the row on the screen into `row`, the cursor then at `cursor`
    // (or where the writing left it, for -1).
    void draw_row(std::string& out, const Row& row, int cursor) const;
    // Draws the line as it is now, or its end (the line written whole, then the newline).
    void draw(std::string& screen);
    // A new, empty line at the row's start, the history's end its place; allocates nothing.
    void empty_line();
    [[nodiscard]] std::string ending() const;

    std::string newline_;
    KeyDecoder decoder_;
    std::string ahead_;  // bytes typed and not yet taken

    std::string prompt_;
    int columns_ = 80;
    std::string text_;  // the line as typed, without its end
    std::size_t cursor_ = 0;
    std::string line_;  // the last line ended, with "\n"

    std::deque<std::string> history_;
    std::size_t browsing_ = 0;  // the history's entry shown; history_.size(): the line typed
    std::string typed_;         // the line typed before the history was first browsed
    std::string cut_;

    // The screen: what the row shows, the cursor's column on it, whether that is known (not
    // after a resize, a redraw asked for, or the terminal given back), and the view's start.
    Row row_;
    int screen_cursor_ = 0;
    bool row_known_ = true;
    std::size_t first_ = 0;  // the place at the row's start
};

}  // namespace edit

#endif  // POLYNOM_LINE_EDIT_H
