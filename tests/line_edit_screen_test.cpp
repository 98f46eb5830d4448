// The line editor's drawing on a terminal emulator's screen: the bytes that the core writes fed
// to libvterm, a terminal of the same size, and its cells read back. What the cells show is the
// line as the editor holds it: its characters in their columns, nothing stale, the cursor on the
// character it is at, the row's last column never written while a line is edited.
#include <gtest/gtest.h>

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "line_edit.h"
#include "line_ends.h"
#include "worked_example.h"

namespace {

using edit::Editor;
using edit::Event;

// The terminal itself: lines end in CR LF as it has no output settings of its own.
constexpr std::string_view newline = "\r\n";

// Encodes one code point as UTF-8, the inverse of what libvterm did when it stored the cell, so
// that a row can be compared with the byte strings in the cases. Its caller, Terminal::row, has
// already set aside the two values that are not characters, 0 and 0xFFFFFFFF. For example 0x4E2D
// takes the three-byte branch and gives E4 B8 AD.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Shifts bind tighter than & and |, so this is 0xC0 | (c >> 6). For the combining mark
        // 0x301 it gives CC, and the next line gives 81.
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Owns one libvterm instance. The screen layer belongs to that instance and is freed with it, so
// the destructor frees vt_ alone, and copying is deleted because two owners would free it twice.
class Terminal {
  public:
    Terminal(int rows, int columns)
        : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
        // Set before the first byte is written: the cases send multi-byte characters, which must
        // reach the cells as single code points.
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        // libvterm wants the screen layer reset before it is used; the hard reset also starts each
        // Terminal from an empty grid with the cursor at the top left.
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The parser keeps its state between calls, so an escape sequence or a character may be cut
    // anywhere between two writes.
    void write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // The width is kept here as well as in libvterm, and the two must change together: row() walks
    // columns_ cells, and the tests find the last column through columns().
    void resize(int columns) {
        columns_ = columns;
        vterm_set_size(vt_, rows_, columns);
    }

    [[nodiscard]] int columns() const { return columns_; }

    // A row's characters (a cell's combining marks after its character, a wide character once),
    // the blanks at its end left out.
    [[nodiscard]] std::string row(int r) const {
        std::string text;
        // The length of the text up to the last cell that holds a character. A space that was
        // written counts as a character (0x20), while an erased or untouched cell holds 0. So the
        // prompt "> " reads back as "> " with its space, and a stale space at a row's end shows up
        // as a difference.
        std::size_t shown = 0;
        for (int c = 0; c < columns_; ++c) {
            const VTermScreenCell cell = at(r, c);
            if (cell.chars[0] == 0xFFFFFFFF) {
                continue;  // the right half of a wide character
            }
            // An empty cell becomes a space for the time being, so that what follows it keeps its
            // column; shown does not move, and the resize below cuts such spaces off again if no
            // character comes after them.
            if (cell.chars[0] == 0) {
                text += ' ';
                continue;
            }
            // A cell with fewer characters than it has room for ends in a 0, a full one has no
            // terminator, hence both conditions.
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
                append_utf8(text, cell.chars[i]);
            }
            shown = text.size();
        }
        text.resize(shown);
        return text;
    }

    // Only the empty rows at the bottom are dropped. An empty row above a filled one stays in the
    // list, so an index in the result is the row's number on the screen.
    [[nodiscard]] std::vector<std::string> rows() const {
        std::vector<std::string> all;
        for (int r = 0; r < rows_; ++r) {
            all.push_back(row(r));
        }
        while (!all.empty() && all.back().empty()) {
            all.pop_back();
        }
        return all;
    }

    // Stricter than looking at row(): a written space is not blank, nor is the right half of a
    // wide character. This lets the tests catch a last column that was written with something
    // invisible.
    [[nodiscard]] bool blank(int r, int c) const { return at(r, c).chars[0] == 0; }

    // Row and column both count from 0, so after the prompt "> " and "12" the column is 4.
    [[nodiscard]] VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }

  private:
    // The cell is zeroed first, so that it reads as blank rather than as garbage if the library
    // does not fill it.
    [[nodiscard]] VTermScreenCell at(int r, int c) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        return cell;
    }

    int rows_;
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_;
};

// An editor drawing on a terminal, each line begun again after the prompt, as the program does.
struct Session {
    // Inside the initialiser, prompt(prompt) copies the parameter into the member, and begin()
    // then reads the member. Eight rows leave room to spare: the expected screens here take three
    // at most, so nothing scrolls off the top.
    Session(int columns, std::string_view prompt) : terminal(8, columns), prompt(prompt) {
        begin();
    }

    void begin() {
        std::string screen;
        editor.begin(prompt, terminal.columns(), screen);
        terminal.write(screen);
    }

    // One read may hold several lines. take() stops at the end of a line and the editor keeps the
    // rest, so each ended line is followed by a new prompt and an empty take() that goes on with
    // the kept bytes. With "123456\r1" the first take() ends the line, and the second, given "",
    // types the 1 after the new prompt.
    void type(std::string_view typed) {
        std::string screen;
        for (Event event = editor.take(typed, screen); event != Event::editing;
             event = editor.take("", screen)) {
            terminal.write(screen);
            // The editor appends to the string it is given, so without this the bytes already
            // shown would be written a second time.
            screen.clear();
            editor.begin(prompt, terminal.columns(), screen);
        }
        terminal.write(screen);
    }

    // The terminal changes first, so that what the editor draws for the new width is interpreted
    // at that width.
    void resize(int columns) {
        terminal.resize(columns);
        std::string screen;
        editor.resize(columns, screen);
        terminal.write(screen);
    }

    Terminal terminal;
    Editor editor{newline};
    std::string prompt;
};

// One case: the rows expected from the top of the screen down, and the cursor counted from 0. It
// is filled in by position, so the order of the fields matters, and a new field belongs at the end
// with a default, as the last one has.
struct Drawn {
    const char* what;
    int columns;
    std::string_view prompt;
    std::string_view typed;
    std::vector<std::string> rows;
    int cursor_row;
    int cursor_column;
    // The view (how far the row is scrolled) stays where it was while the cursor is in it, so
    // that it depends on the reads: the rows are those of typing a byte a read, and the other
    // splits are held to the cursor's row alone.
    bool scrolled_as_typed = false;
};

// Each case typed in one read, in two at every byte, and a byte a read: the same screen each
// time, whatever was drawn between; while a line is edited, its row's last column stays blank.
void expect_screens(const std::vector<Drawn>& cases) {
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.what);
        // For n typed bytes this makes n + 1 splits: the whole, n - 1 cuts in two, and single
        // bytes. The cuts also fall inside escape sequences and UTF-8 characters, which the editor
        // must therefore carry over from one read to the next. With nothing typed, the session
        // shows just its prompt.
        std::vector<std::vector<std::string_view>> splits = {{c.typed}};
        for (std::size_t at = 1; at < c.typed.size(); ++at) {
            splits.push_back({c.typed.substr(0, at), c.typed.substr(at)});
        }
        std::vector<std::string_view> bytes;
        for (std::size_t at = 0; at < c.typed.size(); ++at) {
            bytes.push_back(c.typed.substr(at, 1));
        }
        // Must stay the last one added: the exact comparison below recognises the byte-a-read
        // split by its being splits.back().
        splits.push_back(bytes);
        for (const auto& pieces : splits) {
            SCOPED_TRACE(testing::PrintToString(pieces));
            // Compares addresses, not contents, so pieces has to remain a reference into splits; a
            // copy would never match.
            const bool exact = !c.scrolled_as_typed || &pieces == &splits.back();
            Session session(c.columns, c.prompt);
            for (const std::string_view piece : pieces) {
                session.type(piece);
                const VTermPos at = session.terminal.cursor();
                // Checked after every piece, not just at the end, and on the cursor's row alone: a
                // finished line above may fill its row to the last column, as "> 12345678" does on
                // 10 columns.
                EXPECT_TRUE(session.terminal.blank(at.row, c.columns - 1))
                    << "the last column of the row written";
            }
            const VTermPos at = session.terminal.cursor();
            EXPECT_EQ(at.row, c.cursor_row);
            if (exact) {
                EXPECT_EQ(session.terminal.rows(), c.rows);
                EXPECT_EQ(at.col, c.cursor_column);
            }
        }
    }
}

// Literals are cut after some hex escapes because an escape takes in every hex digit that follows:
// "\xFF2" would be one escape, not a byte and a 2. As for the marks, each byte that is not valid
// UTF-8 shows as one "?", so C0 AF gives two, while a whole character that is not shown, such as
// C2 9F, gives one. Cursor columns include the prompt: "123", Home, Right, Ctrl-T gives 213 with
// the cursor after the swapped pair, at 2 + 2 = 4.
TEST(LineEditScreen, EachKeyAndByteShowsTheLine) {
    expect_screens({
        {"digits", 80, "> ", "12", {"> 12"}, 0, 4},
        {"Enter", 80, "> ", "12\r", {"> 12", "> "}, 1, 2},
        {"Enter with the cursor inside", 80, "> ", "12\x1B[D\r", {"> 12", "> "}, 1, 2},
        {"TABs", 80, "> ", "3\t2\t1", {"> 3 2 1"}, 0, 7},
        {"a lone byte FF",
         80,
         "> ",
         "1\xFF"
         "2",
         {"> 1?2"},
         0,
         5},
        {"an overlong form",
         80,
         "> ",
         "1\xC0\xAF"
         "5",
         {"> 1??5"},
         0,
         6},
        {"an encoded surrogate", 80, "> ", "1\xED\xA0\x80", {"> 1???"}, 0, 6},
        {"a sequence cut short",
         80,
         "> ",
         "1\xE2\x82"
         "2",
         {"> 1??2"},
         0,
         6},
        {"C1",
         80,
         "> ",
         "1\xC2\x9F"
         "2\xC2\x88",
         {"> 1?2?"},
         0,
         6},
        {"hidden characters",
         80,
         "> ",
         "1\xE2\x80\xAE"
         "2\xE2\x80\x8B"
         "3\xEF\xBB\xBF",
         {"> 1?2?3?"},
         0,
         8},
        {"Left",
         80,
         "> ",
         "13\x1B[D"
         "2",
         {"> 123"},
         0,
         4},
        {"Home", 80, "> ", "23\x01", {"> 23"}, 0, 2},
        {"Home, End", 80, "> ", "23\x01\x05", {"> 23"}, 0, 4},
        {"Backspace at the end", 80, "> ", "123\x7F", {"> 12"}, 0, 4},
        {"Backspace inside", 80, "> ", "123\x1B[D\x7F", {"> 13"}, 0, 3},
        {"Delete", 80, "> ", "123\x01\x1B[3~", {"> 23"}, 0, 2},
        {"Ctrl-D inside", 80, "> ", "123\x01\x04", {"> 23"}, 0, 2},
        {"Ctrl-K", 80, "> ", "123\x01\x06\x0B", {"> 1"}, 0, 3},
        {"Ctrl-U", 80, "> ", "123\x1B[D\x15", {"> 3"}, 0, 2},
        {"Ctrl-W", 80, "> ", "a 1,5\x17", {"> a "}, 0, 4},
        {"Ctrl-Y", 80, "> ", "a 1,5\x17\x01\x19", {"> 1,5a "}, 0, 5},
        {"Ctrl-T", 80, "> ", "12\x14", {"> 21"}, 0, 4},
        {"Ctrl-T inside", 80, "> ", "123\x01\x06\x14", {"> 213"}, 0, 4},
        {"Ctrl-L", 80, "> ", "12\x1B[D\x0C", {"> 12"}, 0, 3},
        {"Alt-B, Alt-F",
         80,
         "> ",
         "12 34\x1B"
         "b\x1B"
         "b\x1B"
         "f",
         {"> 12 34"},
         0,
         4},
        {"Ctrl-Left", 80, "> ", "12 34\x1B[1;5D", {"> 12 34"}, 0, 5},
        {"Alt-D",
         80,
         "> ",
         "12 34\x01\x1B"
         "d",
         {">  34"},
         0,
         2},
        {"Alt-Backspace", 80, "> ", "12 34\x1B\x7F", {"> 12 "}, 0, 5},
        {"Up, a longer line over a shorter",
         80,
         "> ",
         "123456\r1\x1B[A",
         {"> 123456", "> 123456"},
         1,
         8},
        {"Up, then Down: nothing stale",
         80,
         "> ",
         "123456\r1\x1B[A\x1B[B",
         {"> 123456", "> 1"},
         1,
         3},
        {"keys that no key binds",
         80,
         "> ",
         "12\x1B[2~\x1B[5~\x1B[20~\x1BOP\x12\x07",
         {"> 12"},
         0,
         4},
        {"Esc, then a letter", 80, "> ", "12\x1Bx", {"> 12"}, 0, 4},
        {"Esc, then digits",
         80,
         "> ",
         "\x1B"
         "25",
         {"> 25"},
         0,
         4},
        {"a pasted control",
         80,
         "> ",
         "\x1B[200~1\x01\t2\x1B"
         "3\x1B[201~",
         {"> 1? 2?3"},
         0,
         8},
        {"a combining mark",
         80,
         "> ",
         "e\xCC\x81"
         "1",
         {"> e\xCC\x81"
          "1"},
         0,
         4},
        {"a combining mark, Left Left X",
         80,
         "> ",
         "1e\xCC\x81"
         "2\x1B[D\x1B[DX",
         {"> 1Xe\xCC\x81"
          "2"},
         0,
         4},
        {"a combining mark, Backspace", 80, "> ", "1e\xCC\x81\x7F", {"> 1"}, 0, 3},
        {"a combining mark with no base",
         80,
         "> ",
         "\xCC\x81"
         "1",
         {"> ?1"},
         0,
         4},
        {"a combining mark after a byte that is not UTF-8",
         80,
         "> ",
         "\xFF\xCC\x81",
         {"> ??"},
         0,
         4},
        {"a wide character",
         80,
         "> ",
         "\xE4\xB8\xAD"
         "1\x1B[D",
         {"> \xE4\xB8\xAD"
          "1"},
         0,
         4},
        {"a control in the prompt", 80, "\x01> ", "1", {"?> 1"}, 0, 4},
    });
}

// On 10 columns the text has 9 and the cursor may rest on the tenth. "> 1234567" just fits; one
// more digit pushes the ">" out. With 13 characters typed, prompt and line make 15, of which the
// last 9, "567890abc", are seen. A wide character needs two free columns: after "> 123456" only
// one is left before the blank one, so after Home it is left out. Enter writes the whole line from
// the prompt on and lets it wrap, using the last column too.
TEST(LineEditScreen, ALineWiderThanTheRowScrollsAndIsWrittenWholeAtItsEnd) {
    expect_screens({
        {"typed past the edge", 10, "> ", "1234567890abc", {"567890abc"}, 0, 9},
        {"up to the last column but one", 10, "> ", "1234567", {"> 1234567"}, 0, 9},
        {"then one more", 10, "> ", "12345678", {" 12345678"}, 0, 9},
        {"Home", 10, "> ", "1234567890abc\x01", {"> 1234567"}, 0, 2},
        {"Home, End", 10, "> ", "1234567890abc\x01\x05", {"567890abc"}, 0, 9},
        {"Left from the end", 10, "> ", "1234567890abc\x1B[D\x1B[D", {"567890abc"}, 0, 7, true},
        {"Enter", 10, "> ", "1234567890abc\x01\r", {"> 12345678", "90abc", "> "}, 2, 2},
        {"Enter at the edge", 10, "> ", "12345678\r", {"> 12345678", "> "}, 1, 2},
        {"a wide character that does not fit at the edge",
         10,
         "> ",
         "123456\xE4\xB8\xAD\x01",
         {"> 123456"},
         0,
         2},
        {"a wide character at the edge, the cursor on it",
         10,
         "> ",
         "1234567\xE4\xB8\xAD\x1B[D",
         {"1234567\xE4\xB8\xAD"},
         0,
         7},
        {"a wide character at the end",
         10,
         "> ",
         "123456\xE4\xB8\xAD",
         {" 123456\xE4\xB8\xAD"},
         0,
         9},
        {"a wide character wrapped at the end of the line",
         10,
         "> ",
         "1234567\xE4\xB8\xAD\r",
         {"> 1234567", "\xE4\xB8\xAD", "> "},
         2,
         2},
        {"a prompt wider than the row", 10, "Enter [ 1 ] = ", "", {" [ 1 ] = "}, 0, 9},
        {"a prompt wider than the row, typed after",
         10,
         "Enter [ 1 ] = ",
         "7",
         {"[ 1 ] = 7"},
         0,
         9},
        {"a prompt wider than the row, Enter",
         10,
         "Enter [ 1 ] = ",
         "7\r",
         {"Enter [ 1 ", "] = 7", " [ 1 ] = "},
         2,
         9},
        {"a prompt as wide as the row", 10, "Enter [ 1", "7", {"nter [ 17"}, 0, 9},
    });
}

// The row shows a stretch of the prompt and the line, the cursor's character at the cursor.
void expect_row_around_cursor(const Session& session, std::string_view shown, std::size_t cursor) {
    const std::string row = session.terminal.row(0);
    const VTermPos at = session.terminal.cursor();
    ASSERT_EQ(at.row, 0);
    ASSERT_LE(static_cast<std::size_t>(at.col), cursor);
    // The index in shown of the character in column 0. It holds because each character here is one
    // column wide. With the cursor on character 38 and in column 23, the row starts at 38 - 23 =
    // 15. The assertion above keeps this unsigned subtraction from wrapping round.
    const std::size_t first = cursor - static_cast<std::size_t>(at.col);
    EXPECT_EQ(row, shown.substr(first, row.size()));
    // The comparison above takes its length from the row itself, so a row cut short, even an empty
    // one, would pass it. This requires the row to reach the cursor's character; past the line's
    // end there is no such character.
    if (cursor < shown.size()) {
        EXPECT_GT(row.size(), static_cast<std::size_t>(at.col)) << "the cursor's character hidden";
    }
    EXPECT_TRUE(session.terminal.blank(0, session.terminal.columns() - 1));
    EXPECT_EQ(session.terminal.rows().size(), 1U) << "more than the cursor's row drawn";
}

TEST(LineEditScreen, AResizeDrawsTheRowAgainAtEachCursorPosition) {
    constexpr std::string_view line = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string shown = "> " + std::string(line);
    for (const int narrower : {6, 12, 20}) {
        // The end of the line is a position too, hence <=: 37 positions for 36 characters, at each
        // of the three widths.
        for (std::size_t at = 0; at <= line.size(); ++at) {
            SCOPED_TRACE("cursor at " + std::to_string(at) + ", " + std::to_string(narrower) +
                         " columns");
            Session session(24, "> ");
            session.type(line);
            session.type("\x01");
            // Going right a key at a time from Home makes the view scroll as the cursor reaches
            // the edge, so the resize starts from views scrolled by different amounts.
            for (std::size_t i = 0; i < at; ++i) {
                session.type("\x1B[C");
            }
            expect_row_around_cursor(session, shown, 2 + at);
            session.resize(narrower);
            expect_row_around_cursor(session, shown, 2 + at);
            // 60 columns hold all 38 characters and the cursor, so the whole row can be compared
            // exactly: a view scrolled while the row was narrow has to come back to the prompt.
            session.resize(60);
            EXPECT_EQ(session.terminal.row(0), shown) << "widened";
            EXPECT_EQ(session.terminal.cursor().col, static_cast<int>(2 + at));
            // Narrowed once more, this time from a view that shows everything instead of the one
            // left by scrolling at 24 columns.
            session.resize(narrower);
            expect_row_around_cursor(session, shown, 2 + at);
        }
    }
}

// Between leave() and redraw() something else writes on the terminal, here a shell's line. The
// editor still holds "12" with the cursor before the 2, so the 3 typed afterwards gives 132 with
// the cursor in column 4, while the first row keeps the old drawing.
TEST(LineEditScreen, AStopLeavesTheLineAndARedrawShowsItOnTheNextRow) {
    Session session(80, "> ");
    session.type("12\x1B[D");
    std::string screen;
    session.editor.leave(screen);
    session.terminal.write(screen);
    EXPECT_EQ(session.terminal.cursor().row, 1);
    EXPECT_EQ(session.terminal.cursor().col, 0);
    session.terminal.write("$ fg\r\n");
    screen.clear();
    session.editor.redraw(screen);
    session.terminal.write(screen);
    session.type("3");
    EXPECT_EQ(session.terminal.rows(), (std::vector<std::string>{"> 12", "$ fg", "> 132"}));
    EXPECT_EQ(session.terminal.cursor().col, 4);
}

// The worked example typed plainly, key by key or an answer a read: the bytes are those that
// the terminal alone would echo, and its screen is the example's.
TEST(LineEditScreen, APlainRunIsWhatTheTerminalAloneWouldShow) {
    for (const std::string_view line_end : {std::string_view("\n"), std::string_view("\r\n")}) {
        for (const bool key_by_key : {true, false}) {
            SCOPED_TRACE(testing::PrintToString(std::string(line_end)) +
                         (key_by_key ? ", key by key" : ", an answer a read"));
            Editor editor(line_end);
            std::string screen;
            // Relies on each step's written text ending with its prompt: the prompt's length is
            // taken off the end here, and the editor draws the prompt itself.
            for (const ExampleStep& step : example_steps) {
                // What the program wrote before the prompt, then the editor on the prompt.
                screen += with_line_ends(std::string_view(step.written)
                                             .substr(0, step.written.size() - step.prompt.size()),
                                         line_end);
                editor.begin(step.prompt, 80, screen);
                const std::string typed = std::string(step.answer) + "\r";
                Event event = Event::editing;
                if (key_by_key) {
                    for (const char c : typed) {
                        event = editor.take(std::string_view(&c, 1), screen);
                    }
                } else {
                    event = editor.take(typed, screen);
                }
                // In the key-by-key run event holds the result of the last key alone, the Enter,
                // which is the one that must end the line. The line then comes back with "\n"
                // whatever line end the screen uses.
                ASSERT_EQ(event, Event::line);
                EXPECT_EQ(editor.line(), std::string(step.answer) + "\n");
            }
            screen += with_line_ends(example_results, line_end);
            EXPECT_EQ(screen, example_screen(line_end));
            // Only the CR LF bytes can be shown on this terminal: after a bare LF the cursor would
            // go down without returning to the first column.
            if (line_end == newline) {
                Terminal terminal(30, 80);
                terminal.write(screen);
                std::vector<std::string> rows;
                std::string expected = example_screen("\n");
                // Splits the expected text into rows. It relies on the text ending in a newline,
                // since find() would otherwise return npos and at would become 0 again.
                for (std::size_t at = 0; at < expected.size();) {
                    const std::size_t end = expected.find('\n', at);
                    std::string row = expected.substr(at, end - at);
                    while (!row.empty() && row.back() == ' ') {
                        row.pop_back();
                    }
                    rows.push_back(row);
                    at = end + 1;
                }
                // Drops the empty rows at the bottom as Terminal::rows() does, so that the two
                // lists end at the same row.
                while (!rows.empty() && rows.back().empty()) {
                    rows.pop_back();
                }
                EXPECT_EQ(terminal.rows(), rows);
            }
        }
    }
}

}  // namespace
