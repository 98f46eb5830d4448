// The line editor's cells: how the bytes of a line (or a prompt) fall into the units that the
// cursor moves over and deletions take, and how a terminal shows each of them. A unit is one
// valid UTF-8 character with the combining marks that follow it, or one byte that is not part
// of a valid character. Controls (C0, DEL, C1), hidden characters, bytes that are not UTF-8 and
// a combining mark with no character before it to sit on are shown as '?', a TAB as a space; a
// wide character takes two columns, a combining mark none. Pure functions of the text.
#ifndef POLYNOM_LINE_CELLS_H
#define POLYNOM_LINE_CELLS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace edit {

// How a unit is shown.
enum class Shown {
    itself,    // its bytes as they are
    question,  // '?'
    space,     // ' ' (a TAB)
};

struct Unit {
    std::size_t length;  // in bytes
    int columns;         // 0 is never: a unit shown takes one column or two
    Shown shown;
};

// The unit that starts at `at` of `text` (at < text.size()).
Unit unit_at(std::string_view text, std::size_t at);

// The start of the unit that ends at `at` of `text` (0 < at, and `at` the end of a unit).
std::size_t unit_before(std::string_view text, std::size_t at);

// The end of a unit at or after `at`: `at` itself where a unit starts or ends there, otherwise
// the end of the unit that holds it (an edit can join what it put in to what was around it).
std::size_t unit_boundary(std::string_view text, std::size_t at);

// Appends how the unit that starts at `at` is shown.
void append_shown(std::string& out, std::string_view text, std::size_t at, const Unit& unit);

// Whether the unit at `at` is white space to the reader, or a letter or digit (a word's, for the
// moves and cuts by word: ASCII letters and digits, and every character beyond ASCII that is
// shown as itself).
bool is_space_unit(std::string_view text, std::size_t at);
bool is_word_unit(std::string_view text, std::size_t at);

}  // namespace edit

#endif  // POLYNOM_LINE_CELLS_H
