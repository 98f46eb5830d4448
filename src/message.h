// The program's messages: every line that it writes to standard error comes from here, one line
// each, under 80 columns, with no byte of an outside text that a terminal could take as a
// control.
#ifndef POLYNOM_MESSAGE_H
#define POLYNOM_MESSAGE_H

#include <cstddef>
#include <iosfwd>
#include <string_view>

struct Console;

// "polynom: ", the lead, then (where it quotes one) the outside text between double quotes,
// then the tail.
struct Message {
    std::string_view lead;
    std::string_view quoted = {};
    std::string_view tail = {};
    bool quotes = false;  // whether there is an outside text
};

// How wide a message's line may be, its end aside.
constexpr std::size_t message_columns = 79;
// Room enough for any message's line.
constexpr std::size_t message_room = 640;

// Writes the message's line into `line` (message_room bytes), after a line end first where
// `own_line` says, and returns its size. The outside text is shown with every control character
// (C0, DEL, C1 as a byte or as UTF-8), every character that shows nothing or reorders the line
// (Unicode's default ignorable code points, its format characters, the bidirectional controls
// among them, and the line and paragraph separators: the table `unicode::hidden`) and every byte
// that is not part of valid UTF-8 as '?', counting a character as the columns a terminal gives it
// (two for East Asian wide and full-width ones, `unicode::wide`, one for the rest), and cut to
// fit with "..." after whole characters.
std::size_t compose(const Message& message, bool own_line, char* line);

// Writes the message to con.err in one write, after what the output holds, so that it follows
// the prompt that it answers as std::cerr follows std::cout. On a terminal where that prompt's
// line is open before it (the prompt came after the echo of the text it answers, typed ahead, or
// the input ended on the prompt's line), the message starts a line of its own. Allocates
// nothing; throws output_failed when what the output holds cannot be written.
void report(Console& con, const Message& message);
// The same on an error stream of its own, where there is no console.
void report(std::ostream& err, const Message& message);

#endif  // POLYNOM_MESSAGE_H
