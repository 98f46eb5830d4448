// The program's messages as the tests expect them, the tests' one copy of their words: a change of
// a message's words is made here, in the code that writes it and in the manual page's
// DIAGNOSTICS, which manual_test.cpp holds to this list. The cuts of a quoted text are computed
// from these words (message_widths.h).
#ifndef POLYNOM_TESTS_MESSAGES_H
#define POLYNOM_TESTS_MESSAGES_H

#include <string>
#include <string_view>

namespace messages {

// One message: its text after "polynom: ", split where its one variable part goes (a quoted text
// with its quotes around it, or the system's reason), if it has one.
struct Text {
    std::string_view before;
    std::string_view after = {};
    bool varies = false;
};

// The answers to text that is not a number of the kind asked for.
inline constexpr Text not_whole{"\"", "\" is not a whole number; rest of line skipped", true};
inline constexpr Text too_large_an_order{"\"", "\" is too large an order; rest of line skipped",
                                         true};
inline constexpr Text out_of_range{"\"", "\" is out of range; rest of line skipped", true};
inline constexpr Text not_a_number{"\"", "\" is not a number; rest of line skipped", true};
inline constexpr Text decimal_comma{
    "\"", "\" is not a number: use a point, as in 1.5; rest of line skipped", true};
inline constexpr Text too_large_for_a_double{
    "\"", "\" is too large for a double; rest of line skipped", true};

// The ends of a run.
inline constexpr Text input_ended{"the input ended before every number was entered"};
inline constexpr Text utf16{"the input is UTF-16 text; save it as UTF-8 or ANSI"};
inline constexpr Text cannot_read{"cannot read standard input: ", "", true};
inline constexpr Text cannot_write{"cannot write standard output: ", "", true};
inline constexpr Text cannot_set_the_terminal_back{"cannot set the terminal back: ", "", true};
inline constexpr Text reader_quit{"cannot write standard output: the program reading it has quit"};
inline constexpr Text no_memory_for_coefficients{"not enough memory for the coefficients"};
inline constexpr Text no_memory_for_a_long_number{"not enough memory for a number this long"};
inline constexpr Text no_memory_to_start{"not enough memory to start"};
inline constexpr Text unexpected_argument{"unexpected argument \"", "\"; see \"polynom --help\"",
                                          true};

// The start of the message's line, up to its variable part.
inline std::string lead(const Text& text) {
    return "polynom: " + std::string(text.before);
}

// The message's line with `part` (as the line shows it: cut, its controls as '?') in its
// variable place, and its line end.
inline std::string line(const Text& text, std::string_view part = {}) {
    return lead(text) + std::string(part) + std::string(text.after) + "\n";
}

}  // namespace messages

#endif  // POLYNOM_TESTS_MESSAGES_H
