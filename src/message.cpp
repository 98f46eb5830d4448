// One writer for every message: the line put together in a buffer of its own, then written once.
#include "message.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <ostream>

#include "console.h"
#include "text_in.h"
#include "unicode_lookup.h"

namespace {

using Byte = unsigned char;

Byte byte(char c) {
    return static_cast<Byte>(c);
}

// The length of the valid UTF-8 character that starts `text`, or 0 where none does: a lone
// continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, a character cut
// short, or a byte that UTF-8 never uses.
std::size_t utf8_length(std::string_view text) {
    const Byte lead = byte(text[0]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    Byte low = 0x80;  // the range of the second byte
    Byte high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(text[1]) < low || byte(text[1]) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(text[i]) < 0x80 || byte(text[i]) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The code point of the valid UTF-8 character of `length` bytes that starts `text`.
char32_t code_point(std::string_view text, std::size_t length) {
    constexpr Byte lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = byte(text[0]) & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = value << 6U | (byte(text[i]) & 0x3FU);
    }
    return value;
}

using unicode::in;

// One character of an outside text: a valid UTF-8 character, or else one byte, and how it is
// shown: as it is, in one column or two, or as '?'.
struct Character {
    std::string_view bytes;
    bool hidden;  // shown as '?'
    std::size_t columns;
};

Character first_character(std::string_view text) {
    const std::size_t length = utf8_length(text);
    if (length == 0) {
        return {text.substr(0, 1), true, 1};
    }
    const char32_t c = code_point(text, length);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);  // C0, DEL, C1
    const bool hidden = control || in(unicode::hidden, c);
    return {text.substr(0, length), hidden, !hidden && in(unicode::wide, c) ? 2U : 1U};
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
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<Byte>(c) & 0xC0U) != 0x80U; }));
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
