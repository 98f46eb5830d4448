// UTF-8 as the messages and the line editor decode it: every edge of what a valid character is,
// and the control characters' edges.
#include <gtest/gtest.h>

#include <ios>
#include <string_view>

#include "utf8.h"

namespace {

constexpr char32_t not_utf8 = 0xFFFFFFFF;  // expected: one byte that is not part of a character

TEST(Utf8, ACharacterIsValidUpToEachEdgeOfItsFormAndNotPastIt) {
    const struct {
        const char* what;
        std::string_view text;
        std::size_t at;
        char32_t code;  // not_utf8, or the code point of a character as long as the rest of text
    } cases[] = {
        {"ASCII", "A", 0, 0x41},
        {"NUL", std::string_view("\0", 1), 0, 0x00},
        {"DEL", "\x7F", 0, 0x7F},
        {"lowest two-byte", "\xC2\x80", 0, 0x80},
        {"highest two-byte", "\xDF\xBF", 0, 0x7FF},
        {"overlong two-byte C0", "\xC0\x80", 0, not_utf8},
        {"overlong two-byte C1", "\xC1\xBF", 0, not_utf8},
        {"two-byte, second byte below 80", "\xC2\x7F", 0, not_utf8},
        {"two-byte, second byte above BF", "\xC2\xC0", 0, not_utf8},
        {"lowest three-byte", "\xE0\xA0\x80", 0, 0x800},
        {"overlong three-byte", "\xE0\x9F\xBF", 0, not_utf8},
        {"three-byte after E0", "\xE1\x80\x80", 0, 0x1000},
        {"last before the surrogates", "\xED\x9F\xBF", 0, 0xD7FF},
        {"first surrogate", "\xED\xA0\x80", 0, not_utf8},
        {"last surrogate", "\xED\xBF\xBF", 0, not_utf8},
        {"first after the surrogates", "\xEE\x80\x80", 0, 0xE000},
        {"highest three-byte", "\xEF\xBF\xBF", 0, 0xFFFF},
        {"three-byte, third byte not a continuation", "\xE2\x82x", 0, not_utf8},
        {"three-byte, third byte above BF", "\xE2\x82\xC0", 0, not_utf8},
        {"lowest four-byte", "\xF0\x90\x80\x80", 0, 0x10000},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", 0, not_utf8},
        {"highest of all", "\xF4\x8F\xBF\xBF", 0, 0x10FFFF},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, not_utf8},
        {"four-byte, fourth byte not a continuation", "\xF0\x9F\x98x", 0, not_utf8},
        {"lead F5", "\xF5\x80\x80\x80", 0, not_utf8},
        {"lead F8", "\xF8\x88\x80\x80\x80", 0, not_utf8},
        {"lead FF", "\xFF", 0, not_utf8},
        {"lone continuation 80", "\x80", 0, not_utf8},
        {"lone continuation BF", "\xBF", 0, not_utf8},
        // Cut short by the text's end, with what would complete it just past the end.
        {"two-byte cut short", std::string_view("\xC3\xA9", 1), 0, not_utf8},
        {"three-byte cut short", std::string_view("\xE2\x82\xAC", 2), 0, not_utf8},
        {"four-byte cut short", std::string_view("\xF0\x9F\x98\x80", 3), 0, not_utf8},
        {"inside a text", "a\xC3\xA9", 1, 0xE9},
        {"cut short inside a text", std::string_view("ab\xE2\x82\xAC", 4), 2, not_utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const utf8::Character got = utf8::character_at(c.text, c.at);
        if (c.code == not_utf8) {
            EXPECT_FALSE(got.valid);
            EXPECT_EQ(got.length, 1U);
        } else {
            EXPECT_TRUE(got.valid);
            EXPECT_EQ(got.length, c.text.size() - c.at);
            EXPECT_EQ(got.code, c.code);
        }
    }
}

TEST(Utf8, TheControlsAreC0DelAndC1) {
    for (const unsigned c : {0x00U, 0x1BU, 0x1FU, 0x7FU, 0x80U, 0x9FU}) {
        EXPECT_TRUE(utf8::control(c)) << std::hex << c;
    }
    for (const unsigned c : {0x20U, 0x7EU, 0xA0U, 0x2028U, 0x10FFFFU}) {
        EXPECT_FALSE(utf8::control(c)) << std::hex << c;
    }
}

}  // namespace
