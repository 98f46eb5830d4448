// The line editor's core in-process: the bytes typed and the line that they make, whatever the
// reads that split them; the history of the run; the bytes typed ahead of a line's end.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "line_edit.h"

namespace {

using edit::Editor;
using edit::Event;

// The same two columns open each line in this file, and the last two tests compare the screen with
// them byte for byte.
constexpr std::string_view prompt = "> ";

// The lines that typing `pieces` ends, one read each, every line with its "\n", and "<end>" for
// Ctrl-D on an empty line; each line is begun again after the prompt, as the program does.
std::string lines_of(Editor& editor, const std::vector<std::string_view>& pieces) {
    // Filled by the editor as it draws and then dropped: the cases that come through here judge
    // the lines alone.
    std::string screen;
    std::string lines;
    editor.begin(prompt, 80, screen);
    for (const std::string_view piece : pieces) {
        // One read may hold several line ends, and take() stops at the first it meets. The empty
        // read then goes on with the bytes that the editor kept; giving it the piece again would
        // type them twice. "1\n2\n" in one read gives "1\n", then "2\n", then editing, which ends
        // the loop.
        for (Event event = editor.take(piece, screen); event != Event::editing;
             event = editor.take("", screen)) {
            // The line is read before begin() opens the next one. The loop has ruled out editing,
            // so what is not a line here is the end of input.
            lines += event == Event::line ? editor.line() : "<end>";
            editor.begin(prompt, 80, screen);
        }
    }
    // Text still open when the pieces run out is not in the result: "1\r2" would give "1\n" alone.
    // A case has to end with Enter, or with Ctrl-D on an empty line, to show what its last keys
    // did.
    return lines;
}

// Starts from a new editor, so that no history, cut text or half-read sequence passes from one run
// to the next. The splits rely on it: with a shared editor, Up would recall the lines of the split
// before.
std::string lines_of(const std::vector<std::string_view>& pieces) {
    Editor editor;
    return lines_of(editor, pieces);
}

// Each case is typed in one read, then split in two at every byte, then a byte a read: the line
// must come out the same every time.
void expect_lines_in_every_split(std::string_view typed, std::string_view lines) {
    EXPECT_EQ(lines_of({typed}), lines) << "in one read";
    // Neither half is empty: "12\r" is split after bytes 1 and 2. The splits also fall inside
    // escape sequences, UTF-8 characters and CR LF. "13\x1B[D2\r" split after byte 3 ends the
    // first read with a bare ESC, which the editor must hold until "[D" comes, not take as a key.
    for (std::size_t at = 1; at < typed.size(); ++at) {
        EXPECT_EQ(lines_of({typed.substr(0, at), typed.substr(at)}), lines)
            << "split after byte " << at;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t at = 0; at < typed.size(); ++at) {
        bytes.push_back(typed.substr(at, 1));
    }
    EXPECT_EQ(lines_of(bytes), lines) << "a byte a read";
}

// The members point at string literals and own nothing. A view made from a plain literal stops at
// its first NUL, so a case with a NUL byte would need its length given.
struct Typing {
    const char* what;
    std::string_view typed;
    std::string_view lines;
};

void expect_lines(const std::vector<Typing>& cases) {
    for (const Typing& c : cases) {
        // A failure further down names only the split; this adds which case it was.
        SCOPED_TRACE(c.what);
        expect_lines_in_every_split(c.typed, c.lines);
    }
}

TEST(LineEdit, TextStaysInTheLineAsTyped) {
    // A hex escape takes in every hex digit that follows it, so a literal is broken in two where a
    // digit or a letter from A to F comes next: "\xFF" "2" is two bytes, while "\xFF2" would be
    // one escape out of range. The bytes that are not valid UTF-8 must come out unchanged, neither
    // replaced nor dropped, and a character still short of a byte must not hold back the Enter
    // after it.
    expect_lines({
        {"digits", "12\r", "12\n"},
        {"TABs between numbers", "3\t2\t1\r", "3\t2\t1\n"},
        {"a lone byte FF",
         "1\xFF"
         "2\r",
         "1\xFF"
         "2\n"},
        {"a lone continuation byte",
         "1\x80"
         "2\r",
         "1\x80"
         "2\n"},
        {"an overlong form",
         "1\xC0\xAF"
         "5\r",
         "1\xC0\xAF"
         "5\n"},
        {"an encoded surrogate",
         "1\xED\xA0\x80"
         "2\r",
         "1\xED\xA0\x80"
         "2\n"},
        {"a sequence cut short",
         "1\xE2\x82"
         "2\r",
         "1\xE2\x82"
         "2\n"},
        {"a sequence cut short by Enter", "1\xF0\x9F\x98\r", "1\xF0\x9F\x98\n"},
        {"C1 U+009F",
         "1\xC2\x9F"
         "2\r",
         "1\xC2\x9F"
         "2\n"},
        {"C1 U+0088",
         "1\xC2\x88"
         "2\r",
         "1\xC2\x88"
         "2\n"},
        {"a raw C1 byte (8-bit CSI) is a byte of the line",
         "1\x9B"
         "D2\r",
         "1\x9B"
         "D2\n"},
        {"right-to-left override, zero-width space, BOM",
         "1\xE2\x80\xAE"
         "2\xE2\x80\x8B"
         "3\xEF\xBB\xBF\r",
         "1\xE2\x80\xAE"
         "2\xE2\x80\x8B"
         "3\xEF\xBB\xBF\n"},
        {"a four-byte character",
         "\xF0\x9F\x98\x80"
         "1\r",
         "\xF0\x9F\x98\x80"
         "1\n"},
        {"a combining mark",
         "e\xCC\x81"
         "1\r",
         "e\xCC\x81"
         "1\n"},
        {"a wide character",
         "\xE4\xB8\xAD"
         "1\r",
         "\xE4\xB8\xAD"
         "1\n"},
    });
}

TEST(LineEdit, LineEndsEndTheLine) {
    // A LF straight after a CR belongs to the same Enter, but a CR after a LF is an Enter of its
    // own, so "1\n\r2\r" has an empty line in the middle. Ctrl-D ends the input only when the line
    // holds nothing: in "1\x7F\x04" Backspace has emptied it, and "<end>" comes with no line
    // before it.
    expect_lines({
        {"CR", "1\r2\r", "1\n2\n"},
        {"LF", "1\n2\n", "1\n2\n"},
        {"CR LF is one Enter", "1\r\n2\r\n", "1\n2\n"},
        {"LF CR is two", "1\n\r2\r", "1\n\n2\n"},
        {"CR CR is two", "1\r\r2\r", "1\n\n2\n"},
        {"Ctrl-D on an empty line", "1\r\x04", "1\n<end>"},
        {"Ctrl-D on a line emptied", "1\x7F\x04", "<end>"},
    });
}

// The cursor is not looked at directly: a character typed after the key shows where it stood.
// "13", Left, "2" gives "123", and a Left that did nothing would give "132".
TEST(LineEdit, KeysEditTheLine) {
    // Two notions of a word are at work. Ctrl-W cuts back to white space, so "1,5" goes whole; the
    // Alt and modified arrow keys stop at punctuation, so Alt-B in "12,34" lands after the comma.
    // A new cut replaces the one before: on "1 2" Ctrl-W cuts "2", then "1 ", and Ctrl-Y gives
    // back "1 " alone. Ctrl-T inside a line swaps the characters on both sides of the cursor and
    // steps past them: "123" with the cursor after "1" becomes "213", and a "0" typed next gives
    // "2103".
    expect_lines({
        {"Left, CSI", "13\x1B[D2\r", "123\n"},
        {"Left, SS3", "13\x1BOD2\r", "123\n"},
        {"Left, Ctrl-B",
         "13\x02"
         "2\r",
         "123\n"},
        {"Left at the start",
         "\x1B[D\x1B[D"
         "1\r",
         "1\n"},
        {"Right, CSI",
         "23\x1B[D\x1B[D\x1B[C"
         "4\r",
         "243\n"},
        {"Right, SS3",
         "23\x1B[D\x1B[D\x1BOC"
         "4\r",
         "243\n"},
        {"Right, Ctrl-F",
         "23\x1B[D\x1B[D\x06"
         "4\r",
         "243\n"},
        {"Right at the end",
         "1\x1B[C"
         "2\r",
         "12\n"},
        {"Home, CSI H",
         "23\x1B[H"
         "1\r",
         "123\n"},
        {"Home, SS3 H",
         "23\x1BOH"
         "1\r",
         "123\n"},
        {"Home, CSI 1~",
         "23\x1B[1~"
         "1\r",
         "123\n"},
        {"Home, CSI 7~",
         "23\x1B[7~"
         "1\r",
         "123\n"},
        {"Home, Ctrl-A",
         "23\x01"
         "1\r",
         "123\n"},
        {"End, CSI F",
         "2\x01"
         "1\x1B[F"
         "3\r",
         "123\n"},
        {"End, SS3 F",
         "2\x01"
         "1\x1BOF"
         "3\r",
         "123\n"},
        {"End, CSI 4~",
         "2\x01"
         "1\x1B[4~"
         "3\r",
         "123\n"},
        {"End, CSI 8~",
         "2\x01"
         "1\x1B[8~"
         "3\r",
         "123\n"},
        {"End, Ctrl-E",
         "2\x01"
         "1\x05"
         "3\r",
         "123\n"},
        {"Delete", "123\x1B[D\x1B[D\x1B[3~\r", "13\n"},
        {"Delete at the end", "12\x1B[3~\r", "12\n"},
        {"Backspace, DEL", "123\x7F\r", "12\n"},
        {"Backspace, Ctrl-H", "123\x08\r", "12\n"},
        {"Backspace at the start", "12\x01\x7F\r", "12\n"},
        {"Ctrl-D under the cursor", "123\x01\x04\r", "23\n"},
        {"Ctrl-D at the end of a line", "12\x04\r", "12\n"},
        {"Ctrl-K", "123\x1B[D\x1B[D\x0B\r", "1\n"},
        {"Ctrl-U", "123\x1B[D\x15\r", "3\n"},
        {"Ctrl-W back to white space", "a 1,5\x17\r", "a \n"},
        {"Ctrl-W over white space first", "a 1,5  \x17\r", "a \n"},
        {"Ctrl-W over a TAB", "a\t1\t\x17\r", "a\t\n"},
        {"Ctrl-Y puts the last cut back", "12 34\x17\x01\x19\r", "3412 \n"},
        {"Ctrl-Y, twice", "123\x01\x0B\x19\x19\r", "123123\n"},
        {"Ctrl-Y keeps the last cut only", "1 2\x17\x17\x19\r", "1 \n"},
        {"Ctrl-T at the end", "12\x14\r", "21\n"},
        {"Ctrl-T inside", "123\x01\x06\x14\r", "213\n"},
        {"Ctrl-T inside, then typing",
         "123\x01\x06\x14"
         "0\r",
         "2103\n"},
        {"Ctrl-T at the start", "12\x01\x14\r", "12\n"},
        {"Ctrl-T on one character", "1\x14\r", "1\n"},
        {"Ctrl-L",
         "12\x0C"
         "3\r",
         "123\n"},
        {"Ctrl-Left",
         "12 34\x1B[1;5D"
         "0\r",
         "12 034\n"},
        {"Alt-Left",
         "12 34\x1B[1;3D\x1B[1;3D"
         "0\r",
         "012 34\n"},
        {"Shift-Left, any modifier",
         "12 34\x1B[1;2D"
         "0\r",
         "12 034\n"},
        {"Ctrl-Right",
         "12 34\x01\x1B[1;5C"
         "0\r",
         "120 34\n"},
        {"Alt-Right",
         "12 34\x01\x1B[1;3C\x1B[1;3C"
         "0\r",
         "12 340\n"},
        {"Alt-B",
         "12,34\x1B"
         "b0\r",
         "12,034\n"},
        {"Alt-F",
         "-12.5e3\x01\x1B"
         "f0\r",
         "-120.5e3\n"},
        {"Alt-D",
         "12 34\x01\x1B"
         "d\r",
         " 34\n"},
        {"Alt-D from white space",
         "12 34\x01\x06\x06\x1B"
         "d\r",
         "12\n"},
        {"Alt-Backspace, ESC DEL", "12 34\x1B\x7F\r", "12 \n"},
        {"Alt-Backspace, ESC Ctrl-H", "12 34,\x1B\x08\r", "12 \n"},
        {"Alt and a letter that no key binds",
         "12\x1Bx"
         "3\r",
         "123\n"},
        {"Alt-D's cut put back",
         "12 34\x01\x1B"
         "d\x05\x19\r",
         " 3412\n"},
    });
}

TEST(LineEdit, WhatNoKeyBindsChangesNothing) {
    // Most cases type a "2" after the sequence: "12" shows that the cursor stayed and that no byte
    // of the sequence leaked into the line. A byte that breaks off a CSI is lost with it, so the
    // Ctrl-A in "1\x1B[1\x01" does not move the cursor, and the Enter in "1\x1B[\r" does not end
    // the line. After a bare ESC the control still works: "1\x1B\x01" then "2" gives "21".
    expect_lines({
        {"Insert, PageUp, F9", "12\x1B[2~\x1B[5~\x1B[20~\r", "12\n"},
        {"F1, SS3 P",
         "1\x1BOP"
         "2\r",
         "12\n"},
        {"F5, with a modifier",
         "1\x1B[15;5~"
         "2\r",
         "12\n"},
        {"Ctrl-Home",
         "1\x1B[1;5H"
         "2\r",
         "12\n"},
        {"Shift-TAB",
         "1\x1B[Z"
         "2\r",
         "12\n"},
        {"rxvt's Ctrl-Left",
         "1\x1BOd"
         "2\r",
         "12\n"},
        {"a private CSI",
         "1\x1B[?1;2c"
         "2\r",
         "12\n"},
        {"a CSI with an intermediate byte",
         "1\x1B[2 q"
         "2\r",
         "12\n"},
        {"a CSI of many parameters",
         "1\x1B[1;2;3;4;5;6;7;8;9;10;11;12D"
         "2\r",
         "12\n"},
        {"a CSI ended by a control, dropped with it",
         "1\x1B[1\x01"
         "2\r",
         "12\n"},
        {"a CSI ended by a parameter after an intermediate",
         "1\x1B[ 1"
         "2\r",
         "12\n"},
        {"a CSI ended by Enter, dropped with it",
         "1\x1B[\r"
         "2\r",
         "12\n"},
        {"Esc then a digit: the digit",
         "\x1B"
         "25\r",
         "25\n"},
        {"Esc then Enter", "12\x1B\r", "12\n"},
        {"Esc Esc then a digit",
         "1\x1B\x1B"
         "2\r",
         "12\n"},
        {"Esc then a control",
         "1\x1B\x01"
         "2\r",
         "21\n"},
        {"Ctrl-R: no search", "abc\x12\x1B[DX\r", "abXc\n"},
        {"Ctrl-G, Ctrl-O, Ctrl-V, Ctrl-X",
         "1\x07\x0F\x16\x18"
         "2\r",
         "12\n"},
        {"Up and Down with no history",
         "12\x1B[A\x1B[B"
         "3\r",
         "123\n"},
    });
}

TEST(LineEdit, PastedTextIsTextWithItsLineEnds) {
    // Inside a paste only the end mark and line ends have a meaning. Bytes that begin like the end
    // mark have to be given back as text once they turn out not to be it. In "\x1B[201\x1B[201~"
    // the second ESC breaks off the first attempt and must itself start the real mark. The "4" of
    // the second case stays open after the paste, until the Enter typed behind it.
    expect_lines({
        {"a block",
         "\x1B[200~1 2\x1B[201~"
         "3\r",
         "1 23\n"},
        {"its line ends end lines", "\x1B[200~1\r2\n3\r\n4\x1B[201~\r", "1\n2\n3\n4\n"},
        {"its controls stay",
         "\x1B[200~1\x01\x7F\x08\t\x1B"
         "2\x1B[201~\r",
         "1\x01\x7F\x08\t\x1B"
         "2\n"},
        {"its escape sequences stay", "\x1B[200~\x1B[D\x1B[20x\x1B[201\x1B[201~\r",
         "\x1B[D\x1B[20x\x1B[201\n"},
        {"its bytes that are not UTF-8 stay", "\x1B[200~\xFF\xE2\x82\x1B[201~\r", "\xFF\xE2\x82\n"},
        {"keys after it", "\x1B[200~12\x1B[201~\x1B[D\x7F\r", "2\n"},
        {"its end alone is nothing",
         "1\x1B[201~"
         "2\r",
         "12\n"},
    });
}

TEST(LineEdit, CombiningMarksMoveAndGoWithTheirBase) {
    // A base and its marks are one cell for moving and deleting, so Left over "e\xCC\x81" passes
    // three bytes. Cells follow from what stands side by side in the line, not from the order of
    // typing: an "e" typed before a lone mark joins it, and the cursor goes past both, so "X"
    // lands after the mark. A byte that is not UTF-8 is no base: Backspace after "\xFF\xCC\x81"
    // removes the mark and leaves FF.
    expect_lines({
        {"Left over a base and its mark", "1e\xCC\x81\x1B[DX\r", "1Xe\xCC\x81\n"},
        {"Left twice", "1e\xCC\x81\x1B[D\x1B[DX\r", "X1e\xCC\x81\n"},
        {"two marks", "e\xCC\x81\xCC\xA3\x1B[DX\r", "Xe\xCC\x81\xCC\xA3\n"},
        {"Backspace",
         "1e\xCC\x81\x7F"
         "2\r",
         "12\n"},
        {"Delete",
         "1e\xCC\x81"
         "2\x01\x06\x1B[3~\r",
         "12\n"},
        {"Right",
         "e\xCC\x81"
         "1\x01\x1B[CX\r",
         "e\xCC\x81X1\n"},
        {"Ctrl-T",
         "e\xCC\x81"
         "1\x14\r",
         "1e\xCC\x81\n"},
        {"a mark with no base is a cell of its own",
         "\xCC\x81"
         "1\x01\x06\x7F\r",
         "1\n"},
        {"a mark after a byte that is not UTF-8", "\xFF\xCC\x81\x7F\r", "\xFF\n"},
        {"a mark typed after its base is moved to", "e1\x1B[D\xCC\x81X\r", "e\xCC\x81X1\n"},
        {"a base typed before a lone mark takes it",
         "\xCC\x81\x01"
         "eX\r",
         "e\xCC\x81X\n"},
        {"a wide character, Left",
         "\xE4\xB8\xAD"
         "1\x1B[D\x1B[D"
         "2\r",
         "2\xE4\xB8\xAD"
         "1\n"},
    });
}

// Ends `text` as a line, for the history.
std::string entered(std::string_view text) {
    return std::string(text) + "\r";
}

TEST(LineEditHistory, UpAndDownGoThroughTheLinesOfTheRun) {
    // Each history is made by the case's own lines, as every run has a new editor. In the last
    // case "1" is recalled and entered, which makes the history 1, 2, 1; Up twice then gives "2".
    // Had the recalled line not been added, or been added twice, it would give "1".
    expect_lines({
        {"Up: the line before", "1\r2\r\x1B[A\r", "1\n2\n2\n"},
        {"Up, Up", "1\r2\r\x1B[A\x1B[A\r", "1\n2\n1\n"},
        {"Up past the first stays there", "1\r2\r\x1B[A\x1B[A\x1B[A\r", "1\n2\n1\n"},
        {"Ctrl-P, Ctrl-N", "1\r2\r\x10\x10\x0E\r", "1\n2\n2\n"},
        {"SS3 Up", "1\r\x1BOA\r", "1\n1\n"},
        {"Up, then edited",
         "12\r\x1B[A\x7F"
         "3\r",
         "12\n13\n"},
        {"Down past the newest: the line typed", "1\r2\r34\x1B[A\x1B[A\x1B[B\x1B[B\r",
         "1\n2\n34\n"},
        {"Down past the newest, again", "1\r34\x1B[A\x1B[B\x1B[B\x1BOB\r", "1\n34\n"},
        {"equal lines one after another kept once", "1\r0\r0\r\x1B[A\x1B[A\r", "1\n0\n0\n1\n"},
        {"equal lines apart kept both", "1\r0\r1\r\x1B[A\x1B[A\x1B[A\r", "1\n0\n1\n1\n"},
        {"an empty line is not kept", "1\r\r\x1B[A\r", "1\n\n1\n"},
        {"a line recalled and entered again is kept once", "1\r2\r\x1B[A\x1B[A\r\x1B[A\x1B[A\r",
         "1\n2\n1\n2\n"},
    });
}

TEST(LineEditHistory, KeepsTheLastThousandLines) {
    std::string lines;
    // 1001 lines, "0" to "1000", one more than the history holds: "0" must have dropped out, and
    // "1" is the oldest left. The expected "1\n" below depends on history_size being 1000.
    for (int i = 0; i <= 1000; ++i) {
        lines += entered(std::to_string(i));
    }
    std::string ups;
    for (std::size_t i = 0; i < Editor::history_size; ++i) {
        ups += "\x1B[A";
    }
    const struct {
        const char* what;
        std::string typed;
        std::string_view line;
    } cases[] = {
        {"Up twice", "\x1B[A\x1B[A", "999\n"},
        {"Up a thousand times: the oldest kept", ups, "1\n"},
        {"Up once more stays there", ups + "\x1B[A", "1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case, since the line that a case enters would itself join the
        // history and shift the count of the next.
        Editor editor;
        // Only fills the history, all in one read; the lines that come back are not needed.
        lines_of(editor, {lines});
        EXPECT_EQ(lines_of(editor, {entered(c.typed)}), c.line);
    }
}

TEST(LineEdit, BytesAfterTheLineEndAreKeptForTheNextLine) {
    Editor editor;
    std::string screen;
    editor.begin(prompt, 80, screen);
    // take() stops at the CR, with "2" and a lone ESC still unread behind it.
    EXPECT_EQ(editor.take("1\r2\x1B", screen), Event::line);
    EXPECT_EQ(editor.line(), "1\n");
    EXPECT_TRUE(editor.typed_ahead());
    editor.begin(prompt, 80, screen);
    EXPECT_EQ(editor.take("", screen), Event::editing);
    // The ESC has been taken and waits for the rest of its sequence, which does not count as typed
    // ahead.
    EXPECT_FALSE(editor.typed_ahead());
    // "[D" completes the Left begun two calls before, across the start of a new line: the cursor
    // goes before the "2", and "3" is put there.
    EXPECT_EQ(editor.take("[D3\r", screen), Event::line);
    EXPECT_EQ(editor.line(), "32\n");
    EXPECT_FALSE(editor.typed_ahead());

    // CR LF split by the line's end: the LF is part of the Enter, not an empty line.
    editor.begin(prompt, 80, screen);
    EXPECT_EQ(editor.take("4\r", screen), Event::line);
    // The editor may still drop a LF that comes next, but it holds no byte, so nothing is typed
    // ahead.
    EXPECT_FALSE(editor.typed_ahead());
    editor.begin(prompt, 80, screen);
    EXPECT_EQ(editor.take("\n5\r", screen), Event::line);
    EXPECT_EQ(editor.line(), "5\n");
}

TEST(LineEdit, PasteGoesOnIntoTheNextLine) {
    Editor editor;
    std::string screen;
    editor.begin(prompt, 80, screen);
    // The CR ends the line though the paste is still open; the Ctrl-A behind it is kept for the
    // next line.
    EXPECT_EQ(editor.take("\x1B[200~1\r\x01", screen), Event::line);
    EXPECT_EQ(editor.line(), "1\n");
    editor.begin(prompt, 80, screen);
    // The kept Ctrl-A goes in as text, the mark ends the paste, and the new Ctrl-A moves to the
    // start, so "2" lands before the byte. Had begin() ended the paste, both would be keys and the
    // line would be "2".
    EXPECT_EQ(editor.take("\x1B[201~\x01"
                          "2\r",
                          screen),
              Event::line);
    EXPECT_EQ(editor.line(), "2\x01\n") << "the paste's Ctrl-A is text, the one after it a key";
}

// Typed at the end of a line that fits, a key by key, each character writes what the terminal
// itself would echo (a TAB as a space, a combining mark its bytes), Enter the line end given.
TEST(LineEdit, PlainTypingWritesWhatTheTerminalWouldEcho) {
    for (const std::string_view newline : {std::string_view("\n"), std::string_view("\r\n")}) {
        Editor editor(newline);
        std::string screen;
        editor.begin(prompt, 80, screen);
        // A key is a whole character here, its bytes in one read.
        for (const std::string_view key : {"1", "\t", "e", "\xCC\x81", "\xE4\xB8\xAD", "\r"}) {
            editor.take(key, screen);
        }
        // The screen is compared whole, so a cursor move or a redraw would fail even where it
        // looked the same on a terminal.
        EXPECT_EQ(screen, std::string(prompt) + "1 e\xCC\x81\xE4\xB8\xAD" + std::string(newline));
    }
}

TEST(LineEdit, CtrlDOnAnEmptyLineDrawsNothing) {
    Editor editor;
    std::string screen;
    editor.begin(prompt, 80, screen);
    EXPECT_EQ(screen, prompt);
    EXPECT_EQ(editor.take("\x04", screen), Event::end_of_input);
    // Not even a line end is written: the cursor stays behind the prompt, and what follows is left
    // to the caller.
    EXPECT_EQ(screen, prompt);
}

}  // namespace
