// One writer for every message: the line put together in a buffer of its own, then written once.
#include "message.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <ostream>

#include "console.h"
#include "text_in.h"
#include "unicode_lookup.h"
#include "utf8.h"

namespace {

using unicode::in;

// One character of an outside text: a valid UTF-8 character, or else one byte, and how it is
// shown: as it is, in one column or two, or as '?'.
struct Character {
    std::string_view bytes;
    bool hidden;  // shown as '?'
    std::size_t columns;
};

Character first_character(std::string_view text) {
    const utf8::Character c = utf8::character_at(text, 0);
    if (!c.valid) {
        return {text.substr(0, 1), true, 1};
    }
    const bool hidden = utf8::control(c.code) || in(unicode::hidden, c.code);
    return {text.substr(0, c.length), hidden, !hidden && in(unicode::wide, c.code) ? 2U : 1U};
}

// The columns that an outside text takes as shown.
std::size_t shown_columns(std::string_view text) {
    std::size_t n = 0;
    while (!text.empty()) {
        const Character c = first_character(text);
        n += c.columns;
        text.remove_prefix(c.bytes.size());
    }
    return n;
}

// The columns of text of the program's own: its bytes but the continuations of characters.
std::size_t columns(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !utf8::continuation(static_cast<unsigned char>(c));
    }));
}

constexpr std::string_view name = "polynom: ";
constexpr std::string_view cut = "...";
constexpr std::string_view quote = "\"";

// A text cut to its first max_chars bytes holds at least 80 characters: more than a message
// shows, so that it is always shown cut.
static_assert(TextIn::Rejected::max_chars >= 4 * (message_columns + 1),
              "a rejected text's head must hold more than a message can show");

}  // namespace

std::size_t compose(const Message& message, bool own_line, char* line) {
    char* const start = line;
    // Nothing is ever written past the buffer: the program's own parts are short, and an outside
    // text shows at most 79 characters of four bytes.
    const auto put = [&](std::string_view s) {
        const auto room = static_cast<std::size_t>(start + message_room - 1 - line);
        line = std::copy_n(s.data(), std::min(s.size(), room), line);
    };
    if (own_line) {
        put("\n");
    }
    put(name);
    put(message.lead);
    if (message.quotes) {
        const std::size_t fixed = columns(name) + columns(message.lead) + 2 + columns(message.tail);
        const std::size_t room = message_columns - std::min(fixed, message_columns);
        const bool shortened = shown_columns(message.quoted) > room;
        // Never cut to nothing: one character at least, then the mark of the cut.
        const std::size_t fits = shortened ? std::max(room, cut.size() + 1) - cut.size() : room;
        put(quote);
        std::size_t used = 0;
        std::string_view text = message.quoted;
        while (!text.empty()) {
            const Character c = first_character(text);
            if (used != 0 && used + c.columns > fits) {
                break;
            }
            put(c.hidden ? "?" : c.bytes);
            used += c.columns;
            text.remove_prefix(c.bytes.size());
        }
        if (shortened) {
            put(cut);
        }
        put(quote);
    }
    put(message.tail);
    *line++ = '\n';
    return static_cast<std::size_t>(line - start);
}

namespace {

// Each message is tried on its own: where one could not be written, the stream has kept the
// failure, which would keep every later message from even being tried.
void write(std::ostream& err, const Message& message, bool own_line) {
    std::array<char, message_room> line{};
    const std::size_t size = compose(message, own_line, line.data());
    err.clear();
    err.write(line.data(), static_cast<std::streamsize>(size));
    err.flush();
}

}  // namespace

void report(std::ostream& err, const Message& message) {
    write(err, message, false);
}

void report(Console& con, const Message& message) {
    const bool own_line =
        con.out.line_open() && ((con.one_terminal && con.in.output_since_last_read()) ||
                                (con.input_can_end_on_a_prompt_line && con.in.ended()));
    con.out.flush();
    write(con.err, message, own_line);
}
