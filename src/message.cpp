// One writer for every message: the line put together in a buffer of its own, then written once.
#include "message.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <ostream>

#include "console.h"
#include "text_stream.h"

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

struct Range {
    char32_t first;
    char32_t last;
};

bool in(const Range* first, const Range* last, char32_t c) {
    const Range* const found =
        std::lower_bound(first, last, c, [](const Range& r, char32_t v) { return r.last < v; });
    return found != last && found->first <= c;
}
template <std::size_t N>
bool in(const Range (&ranges)[N], char32_t c) {
    return in(std::begin(ranges), std::end(ranges), c);
}

// Characters that show nothing, or that reorder the text around them on screen: zero-width and
// format characters, the line and paragraph separators, the bidirectional controls, the byte
// order mark.
constexpr Range invisible[] = {
    {0x061C, 0x061C}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x2069}, {0xFEFF, 0xFEFF},
};

// The characters that a terminal shows two columns wide: East Asian Wide and Fullwidth
// (Unicode 14), the planes of ideographs whole.
constexpr Range wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x3247},   {0x3250, 0x4DBF},   {0x4E00, 0xA4C6},   {0xA960, 0xA97C},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAD9},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6B},
    {0xFF01, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x1B2FB}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7F0},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAF6},
    {0x20000, 0x3FFFD},
};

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
    const bool hidden = control || in(invisible, c);
    return {text.substr(0, length), hidden, !hidden && in(wide, c) ? 2U : 1U};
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

void write(std::ostream& err, const Message& message, bool own_line) {
    std::array<char, message_room> line{};
    const std::size_t size = compose(message, own_line, line.data());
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
