// The one writer of messages: what reaches the error stream for outside text of every kind, and
// where a message goes after the dialogue's output.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "message.h"
#include "message_widths.h"
#include "messages.h"
#include "repeat.h"

namespace {

// The bytes that reach the error stream for `message`.
std::string written(const Message& message) {
    std::ostringstream err;
    report(err, message);
    return err.str();
}

// The code point of the valid UTF-8 character of `length` bytes at `text`.
char32_t decoded(const char* text, std::size_t length) {
    char32_t c = static_cast<unsigned char>(text[0]) & (length == 1 ? 0x7FU : 0x7FU >> length);
    for (std::size_t k = 1; k < length; ++k) {
        c = c << 6U | (static_cast<unsigned char>(text[k]) & 0x3FU);
    }
    return c;
}

// The columns of the characters that these tests quote: two for the ideographs, the full-width
// forms and the emoji among them, one for the rest.
std::size_t columns_of(char32_t c) {
    const bool wide = (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60) ||
                      (c >= 0x1F300 && c <= 0x1F64F);
    return wide ? 2 : 1;
}

// Characters that show nothing on a terminal, or reorder the line around them: the format
// characters and fillers that these tests quote.
bool invisible(char32_t c) {
    const auto within = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    return c == 0x00AD || c == 0x034F || within(0x0600, 0x0605) || c == 0x061C || c == 0x06DD ||
           within(0x115F, 0x1160) || within(0x180B, 0x180F) || within(0x200B, 0x200F) ||
           within(0x2028, 0x202E) || within(0x2060, 0x2064) || within(0x2066, 0x2069) ||
           c == 0x3164 || within(0xFE00, 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           within(0xFFF9, 0xFFFB) || within(0x1D173, 0x1D17A) || within(0xE0000, 0xE0FFF);
}

// The UTF-8 of one code point.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6U);
        s += static_cast<char>(0x80 | (c & 0x3FU));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12U);
        s += static_cast<char>(0x80 | (c >> 6U & 0x3FU));
        s += static_cast<char>(0x80 | (c & 0x3FU));
    } else {
        s += static_cast<char>(0xF0 | c >> 18U);
        s += static_cast<char>(0x80 | (c >> 12U & 0x3FU));
        s += static_cast<char>(0x80 | (c >> 6U & 0x3FU));
        s += static_cast<char>(0x80 | (c & 0x3FU));
    }
    return s;
}

// What no message may break, whatever it quotes: one line, under 80 columns (a wide character
// taking two), valid UTF-8 without a control character or an invisible one.
void expect_clean(const std::string& line) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    std::size_t columns = 0;
    for (std::size_t i = 0; i + 1 < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        ASSERT_TRUE(lead >= 0x20 && lead != 0x7F && (lead < 0x80 || lead >= 0xC2))
            << "byte " << i << " of " << line;
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ASSERT_LE(i + length, line.size() - 1) << "a character cut short in " << line;
        for (std::size_t k = 1; k < length; ++k) {
            ASSERT_EQ(static_cast<unsigned char>(line[i + k]) & 0xC0U, 0x80U) << line;
        }
        ASSERT_FALSE(lead == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0)
            << "a C1 control in " << line;
        const char32_t c = decoded(&line[i], length);
        ASSERT_FALSE(invisible(c)) << "an invisible character in " << line;
        columns += columns_of(c);
        i += length;
    }
    EXPECT_LT(columns, 80U) << line;
}

// A complaint about text that is not a number, quoting `quoted`.
Message complaint(std::string_view quoted) {
    return messages::message_of(messages::not_a_number, quoted);
}

TEST(Message, OutsideTextIsShownSafeAndCutToFitUnder80Columns) {
    // The columns that the complaint leaves for the text it quotes, and those that a cut keeps.
    const std::size_t room = messages::quoted_room(messages::not_a_number);
    const std::size_t kept = messages::kept_when_cut(messages::not_a_number);
    const std::string a_kept(kept, 'a');
    const std::string wide = "\xe4\xb8\xad";
    const std::string ideographic_space = "\xe3\x80\x80";
    const struct {
        std::string quoted;
        std::string shown;
    } cases[] = {
        {"x", "x"},
        {"", ""},
        {std::string(room, 'a'), std::string(room, 'a')},  // the line exactly as wide as it may be
        {std::string(room + 1, 'a'), a_kept + "..."},      // a column more
        {std::string(room, 'a') + "\xc3\xa9", a_kept + "..."},
        // Characters of two and three bytes count one column each, and a cut keeps them whole.
        {repeat("\xc3\xa9", room), repeat("\xc3\xa9", room)},
        {repeat("\xc3\xa9", room + 1), repeat("\xc3\xa9", kept) + "..."},
        {a_kept + "\xc3\xa9" + "bbbb", a_kept + "..."},      // cut just before a two-byte character
        {a_kept + "\xe2\x82\xac" + "bbbb", a_kept + "..."},  // and before a three-byte one
        {std::string(kept - 1, 'a') + "\xc3\xa9" + "bbbb",
         std::string(kept - 1, 'a') + "\xc3\xa9..."},
        {std::string(kept - 1, 'a') + "\xe2\x82\xac" + "bbbb",
         std::string(kept - 1, 'a') + "\xe2\x82\xac..."},
        {std::string(10, '\xe2'), std::string(10, '?')},
        // Every byte a terminal could take as a control is shown as '?'.
        {"a\x7f"
         "b",
         "a?b"},
        {"\x1b[2J\x1b[31mX", "?[2J?[31mX"},
        {"a\nb\rc\td", "a?b?c?d"},
        {"\x9b"
         "31m",
         "?31m"},  // C1 as a single byte
        {"\xc2\x9b"
         "31m",
         "?31m"},                                             // C1 in UTF-8: one character
        {"\xc2\x80\xc2\x9f\xc2\xa0", "??\xc2\xa0"},           // U+0080 and U+009F, then U+00A0
        {std::string(room, '\xa9'), std::string(room, '?')},  // Latin-1 copyright signs
        {std::string(room + 1, '\xa9'), std::string(kept, '?') + "..."},
        // Not UTF-8: overlong, a surrogate, beyond U+10FFFF, cut short, never used.
        {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", "?????????"},
        {"\xe2\x82", "??"},
        {"\xff\xfe", "??"},
        // A lead byte and a good second byte, then a bad one: each byte is shown as '?'.
        {"\xe2\x82x", "??x"},
        {"\xf0\x9f\x98x", "???x"},
        {"\xf0\x9f"
         "x",
         "??x"},
        // Valid UTF-8 of every length stays as it is.
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        // What shows nothing or reorders the line is shown as '?': a byte order mark, zero-width
        // and format characters, the line and paragraph separators, the bidirectional controls.
        {"1\xef\xbb\xbf", "1?"},
        {"\xef\xbb\xbf"
         "1",
         "?1"},
        {"1\xe2\x80\x8b"
         "2\xe2\x80\x8f",
         "1?2?"},                            // U+200B, U+200F
        {"\xe2\x80\xa8\xe2\x80\xa9", "??"},  // U+2028, U+2029
        {"abc\xe2\x80\xae"
         "fed\xe2\x80\xac",
         "abc?fed?"},  // U+202E, U+202C
        {"\xe2\x81\xa6"
         "a\xe2\x81\xa9",
         "?a?"},                         // U+2066, U+2069
        {"\xd8\x9c\xe2\x81\xa0", "??"},  // U+061C, U+2060
        // Their neighbours show: U+200A, U+2010, U+2027, U+202F, U+2070, U+FEFC.
        {"\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xb0\xef\xbb\xbc",
         "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xb0\xef\xbb\xbc"},
        // A wide character takes two columns, and the cut counts them so.
        {repeat(wide, room / 2), repeat(wide, room / 2)},
        {repeat(wide, room / 2 + 1), repeat(wide, kept / 2) + "..."},
        {repeat(wide, 40), repeat(wide, kept / 2) + "..."},
        {"a" + repeat(wide, (room + 1) / 2), "a" + repeat(wide, (kept - 1) / 2) + "..."},
        {repeat(wide, room / 2 - 1) + std::string(room % 2 + 2, 'b'),
         repeat(wide, room / 2 - 1) + std::string(room % 2 + 2, 'b')},  // the line full
        {repeat("\xef\xbc\x95", room / 2 + 1),
         repeat("\xef\xbc\x95", kept / 2) + "..."},  // full-width 5
        {repeat("\xf0\x9f\x98\x80", room / 2 + 1), repeat("\xf0\x9f\x98\x80", kept / 2) + "..."},
        {ideographic_space + std::string(room - 2, 'a'),
         ideographic_space + std::string(room - 2, 'a')},
        {ideographic_space + std::string(room - 1, 'a'),
         ideographic_space + std::string(kept - 2, 'a') + "..."},
        // Half-width forms take one.
        {repeat("\xef\xbd\xa1", room), repeat("\xef\xbd\xa1", room)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        const std::string line = written(complaint(c.quoted));
        EXPECT_EQ(line, messages::line(messages::not_a_number, c.shown));
        expect_clean(line);
    }
}

// The line for a character between two that show.
std::string between_digits(char32_t c) {
    const std::string quoted = "1" + utf8(c) + "2";
    return written(complaint(quoted));
}

std::string hex(char32_t c) {
    std::ostringstream s;
    s << "U+" << std::hex << std::uppercase << std::setw(4) << std::setfill('0')
      << static_cast<unsigned long>(c);
    return s.str();
}

TEST(Message, EveryCharacterThatATerminalHidesIsShownAsAQuestionMark) {
    // Default ignorable code points, format characters, the line and paragraph separators: each
    // range whole.
    const struct {
        char32_t first;
        char32_t last;
        const char* what;
    } hidden[] = {
        {0x00AD, 0x00AD, "soft hyphen"},
        {0x034F, 0x034F, "combining grapheme joiner"},
        {0x0600, 0x0605, "Arabic number signs"},
        {0x06DD, 0x06DD, "Arabic end of ayah"},
        {0x115F, 0x1160, "Hangul choseong and jungseong fillers"},
        {0x180B, 0x180F, "Mongolian variation selectors and vowel separator"},
        {0x2028, 0x2029, "line and paragraph separators"},
        {0x3164, 0x3164, "Hangul filler"},
        {0xFE00, 0xFE0F, "variation selectors"},
        {0xFFA0, 0xFFA0, "half-width Hangul filler"},
        {0xFFF9, 0xFFFB, "interlinear annotation"},
        {0x1D173, 0x1D17A, "musical beams, ties, slurs and phrases"},
        {0xE0001, 0xE0001, "language tag"},
        {0xE0020, 0xE007F, "tags"},
        {0xE0100, 0xE01EF, "variation selectors supplement"},
    };
    for (const auto& range : hidden) {
        for (char32_t c = range.first; c <= range.last; ++c) {
            SCOPED_TRACE(hex(c) + ", " + range.what);
            const std::string line = between_digits(c);
            EXPECT_EQ(line, messages::line(messages::not_a_number, "1?2"));
            expect_clean(line);
        }
    }
    // Their neighbours show as they are.
    const char32_t shown[] = {0x00AC, 0x00AE, 0x034E, 0x0350, 0x0606, 0x06DC,  0x06DE,
                              0x115E, 0x1161, 0x180A, 0x1810, 0x2027, 0x3163,  0x3165,
                              0xFDFF, 0xFE10, 0xFF9F, 0xFFA1, 0xFFFC, 0x1D172, 0x1D17B};
    for (const char32_t c : shown) {
        SCOPED_TRACE(hex(c));
        EXPECT_EQ(between_digits(c), messages::line(messages::not_a_number, "1" + utf8(c) + "2"));
    }
}

TEST(Message, AHiddenCharacterTakesOneColumnAndAWideOneTwo) {
    const std::size_t room = messages::quoted_room(messages::not_a_number);
    const std::size_t kept = messages::kept_when_cut(messages::not_a_number);
    const struct {
        std::string quoted;
        std::string shown;
    } cases[] = {
        // Fillers that East Asian Width calls wide, shown as '?': one column each.
        {repeat(utf8(0x3164), room), std::string(room, '?')},
        {repeat(utf8(0x115F), room + 1), std::string(kept, '?') + "..."},
        // Wide in Unicode 15: U+1FAF7, a hand, and U+31350, an ideograph of plane 3.
        {repeat(utf8(0x1FAF7), room / 2), repeat(utf8(0x1FAF7), room / 2)},
        {repeat(utf8(0x1FAF7), room / 2 + 1), repeat(utf8(0x1FAF7), kept / 2) + "..."},
        {repeat(utf8(0x31350), room / 2 + 1), repeat(utf8(0x31350), kept / 2) + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(written(complaint(c.quoted)), messages::line(messages::not_a_number, c.shown));
    }
}

TEST(Message, ArgumentsAreQuotedByTheSameRules) {
    const std::size_t room = messages::quoted_room(messages::unexpected_argument);
    const struct {
        std::string argument;
        std::string shown;
    } cases[] = {
        {"-v", "-v"},
        {std::string(room, 'x'), std::string(room, 'x')},
        {std::string(200, 'x'),
         std::string(messages::kept_when_cut(messages::unexpected_argument), 'x') + "..."},
        {"\x1b[2J\x1b[31mX", "?[2J?[31mX"},
        {"a\nb", "a?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string line =
            written(messages::message_of(messages::unexpected_argument, c.argument));
        EXPECT_EQ(line, messages::line(messages::unexpected_argument, c.shown));
        expect_clean(line);
    }
}

TEST(Message, TheProgramsOwnTextIsWrittenAsItIs) {
    EXPECT_EQ(written(Message{messages::no_memory_to_start.before}),
              messages::line(messages::no_memory_to_start));
}

TEST(Message, ReportFollowsWhatTheOutputHolds) {
    Dialogue d("", Messages::on_the_screen);
    d.out << "prompt: ";
    report(d.con, Message{"complaint"});
    d.out << "prompt again: ";
    EXPECT_EQ(d.written(), "prompt: polynom: complaint\nprompt again: ");
}

// Standard error whose k-th write is refused, as by a full disk freed again afterwards: nothing
// of that write is taken, and the streambuf says so with a short count.
class ErrorsFailedOnce : public std::streambuf {
  public:
    explicit ErrorsFailedOnce(int failed) : failed_(failed) {}
    std::string taken;

  protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        if (++writes_ == failed_) {
            return 0;
        }
        taken.append(data, static_cast<std::size_t>(size));
        return size;
    }
    int_type overflow(int_type c) override {
        const char byte = traits_type::to_char_type(c);
        return traits_type::eq_int_type(c, traits_type::eof()) || xsputn(&byte, 1) == 1
                   ? traits_type::not_eof(c)
                   : traits_type::eof();
    }

  private:
    int writes_ = 0;
    int failed_;
};

TEST(Message, OneThatCannotBeWrittenIsLostAloneAndTheNextIsWritten) {
    const Message sent[] = {Message{"first"}, Message{"second"}, Message{"third"}};
    for (int lost = 1; lost <= 3; ++lost) {
        SCOPED_TRACE(lost);
        ErrorsFailedOnce errors(lost);
        std::ostream err(&errors);
        Dialogue d("", err);
        std::string expected;
        for (int k = 1; k <= 3; ++k) {
            report(d.con, sent[k - 1]);
            if (k != lost) {
                expected += "polynom: " + std::string(sent[k - 1].lead) + "\n";
            }
        }
        EXPECT_EQ(errors.taken, expected);
    }
}

}  // namespace
