// UTF-8 decoded, for the messages that quote outside text and for the line editor alike: what a
// valid character is (no overlong form, no surrogate, nothing beyond U+10FFFF, none cut short)
// and its code point, and which code points are control characters. Pure, allocates nothing;
// inline, as it runs on every byte of a message's text and of a line.
#ifndef POLYNOM_UTF8_H
#define POLYNOM_UTF8_H

#include <cstddef>
#include <string_view>

namespace utf8 {

// Whether `b` is a continuation byte (80-BF), which never starts a character.
constexpr bool continuation(unsigned char b) {
    return (b & 0xC0U) == 0x80U;
}

// What a byte of 80-FF says of the character it starts (an ASCII byte is one by itself): its
// length in bytes (0 where no valid character starts with it) and the range of its second byte,
// which keeps out the overlong forms, the surrogates and what is beyond U+10FFFF; the bytes after
// the second are any continuation bytes.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

constexpr Lead lead(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (b >= 0xE0 && b <= 0xEF) {
        return {3, static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF)};
    }
    if (b >= 0xF0 && b <= 0xF4) {
        return {4, static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF)};
    }
    return {0, 0, 0};  // a continuation byte, C0, C1, F5-FF
}

// Whether `b` may be the byte at `index` (1 to form.length - 1) of a character whose lead byte
// has `form`.
constexpr bool fits(const Lead& form, std::size_t index, unsigned char b) {
    return index == 1 ? b >= form.low && b <= form.high : continuation(b);
}

// One character of a text: a valid UTF-8 character, its length and code point, or one byte that
// is not part of one (length 1, not valid).
struct Character {
    std::size_t length;
    bool valid;
    char32_t code;  // of a valid character
};

// The character that starts at `at` of `text` (at < text.size()).
constexpr Character character_at(std::string_view text, std::size_t at) {
    const auto first = static_cast<unsigned char>(text[at]);
    if (first < 0x80) {
        return {1, true, first};
    }
    const Lead form = lead(first);
    if (form.length == 0 || text.size() - at < form.length) {
        return {1, false, 0};
    }
    char32_t code = first & (0x7FU >> form.length);
    for (std::size_t i = 1; i < form.length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (!fits(form, i, next)) {
            return {1, false, 0};
        }
        code = code << 6U | (next & 0x3FU);
    }
    return {form.length, true, code};
}

// Whether the code point `c` is a control character: C0, DEL or C1.
constexpr bool control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace utf8

#endif  // POLYNOM_UTF8_H
