// Number text: reading exactly as the standard streams read (the writing is number_format_test's).
//
// The recorded tables pin the behaviour of GCC's libstdc++ on glibc on every platform. Where the
// library is that one, the differential tests also compare with the live streams over generated
// inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "live_streams.h"
#include "readings.h"

namespace {

// Checks each recorded case against the scanner and, where they are the reference, the streams.
template <class T, class Case, std::size_t N>
void check_recorded(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Reading<T> expected{c.ok, c.taken, c.ok ? c.value : T{}, false};
        const Reading<T> got = scan<T>(c.text);
        EXPECT_TRUE(got.same_as(expected))
            << "ok " << got.ok << " taken " << got.taken << " value " << got.value;
        if (live_streams_are_the_reference) {
            EXPECT_TRUE(extract<T>(c.text).same_as(expected));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Recorded cases

TEST(ScanDouble, RecordedCases) {
    const struct {
        const char* text;
        bool ok;
        std::size_t taken;
        double value;
    } cases[] = {
        {"0", true, 1, 0.0},
        {"-0", true, 2, -0.0},
        {"+1.5", true, 4, 1.5},
        {"-.5", true, 3, -0.5},
        {"5.", true, 2, 5.0},
        {"007", true, 3, 7.0},
        {"1e5", true, 3, 1e5},
        {"1E+05", true, 5, 1e5},
        {"2.5e-3x", true, 6, 2.5e-3},
        {"0.1", true, 3, 0.1},
        {"0.1000000000000000055511151231257827021181583404541015625", true, 57, 0.1},
        {"123456789012345678901234567890", true, 30, 1.2345678901234568e29},
        {"1.7976931348623157e308", true, 22, 1.7976931348623157e308},
        {"4.9e-324", true, 8, 4.9406564584124654e-324},                  // the least subnormal
        {"2.4703282292062328e-324", true, 23, 4.9406564584124654e-324},  // just above half of it
        {"2.4703282292062327e-324", true, 23, 0.0},  // half of it and below: underflow reads as 0
        {"1e-400", true, 6, 0.0},
        {"-1e-400", true, 7, -0.0},
        {".5e1", true, 4, 5.0},
        {"-0.0", true, 4, -0.0},
        {"+.5", true, 3, 0.5},
        {"9007199254740993", true, 16, 9007199254740992.0},  // 2^53 + 1: a tie, to even
        {"9007199254740993.0000000001", true, 27, 9007199254740994.0},
        {"12345678901234567890123", true, 23, 1.2345678901234568e22},  // more than 19 digits
        {"1.00000000000000011102230246251565404236316680908203125", true, 55, 1.0},  // a tie
        {"1.00000000000000011102230246251565404236316680908203126", true, 55, 1.0000000000000002},
        {"0x1p3", true, 1, 0.0},  // hex is not read: 0, then x1p3 is left
        {"1.2.3", true, 3, 1.2},
        {"1e5e5", true, 3, 1e5},
        {"1e5.5", true, 3, 1e5},
        {"1,5", true, 1, 1.0},
        {"1e400", false, 5, 0},
        {"-1e400", false, 6, 0},
        {"1.7976931348623159e308", false, 22, 0},  // rounds to infinity
        {"inf", false, 0, 0},
        {"-inf", false, 1, 0},
        {"nan", false, 0, 0},
        {"infinity", false, 0, 0},
        {"1e", false, 2, 0},
        {"1e+", false, 3, 0},
        {"1e-x", false, 3, 0},
        {".", false, 1, 0},
        {"-", false, 1, 0},
        {"+-1", false, 1, 0},
        {".e5", false, 1, 0},
        {"e5", false, 0, 0},
        {"", false, 0, 0},
        {" 1", false, 0, 0},  // white space is skipped before scanning, not by it
    };
    check_recorded<double>(cases);
}

TEST(ScanInt, RecordedCases) {
    const struct {
        const char* text;
        bool ok;
        std::size_t taken;
        int value;
    } cases[] = {
        {"2", true, 1, 2},
        {"+2", true, 2, 2},
        {"-2", true, 2, -2},
        {"007", true, 3, 7},
        {"-0", true, 2, 0},
        {"2147483647", true, 10, 2147483647},
        {"-2147483648", true, 11, -2147483647 - 1},
        {"2.5", true, 1, 2},
        {"0x10", true, 1, 0},
        {"1e3", true, 1, 1},
        {"000000000000000000000000000012", true, 30, 12},
        {"2147483648", false, 10, 0},
        {"-2147483649", false, 11, 0},
        {"-21474836480", false, 12, 0},  // ten times the least: the digits after 2^31 count too
        {"21474836470", false, 11, 0},
        {"99999999999999999999999", false, 23, 0},
        {"-", false, 1, 0},
        {"+", false, 1, 0},
        {"--1", false, 1, 0},
        {"a", false, 0, 0},
        {".5", false, 0, 0},
        {"", false, 0, 0},
    };
    check_recorded<int>(cases);
}

TEST(ScanNumbers, TextThatEndsInsideANumberAsksForMore) {
    for (const char* s : {"", "1", "-", "1.", "1e", "1e+", "12e3", "+.5"}) {
        double d = 0;
        const std::size_t len = std::strlen(s);
        EXPECT_EQ(text::scan_double(s, s + len, false, d).status, text::Scan::more) << s;
    }
    double d = 0;
    const char* done = "1e5 ";
    EXPECT_EQ(text::scan_double(done, done + 4, false, d).status, text::Scan::ok);
    int i = 0;
    const char* twelve = "12";
    EXPECT_EQ(text::scan_int(twelve, twelve + 2, false, i).status, text::Scan::more);
}

// ---------------------------------------------------------------------------------------------
// Differential tests against the live streams

// Only where the live streams are the reference: elsewhere the recorded cases pin the behaviour.
#if defined(POLYNOM_LIVE_STREAMS_ARE_THE_REFERENCE)

// Tokens near and far from numbers: random strings over the characters that matter, numbers
// printed in many forms, and the limits of the types.
std::vector<std::string> corpus() {
    std::mt19937_64 random(20261222);
    std::vector<std::string> tokens;
    const std::string alphabet = "0123456789012345678901234567890.eE+-+-xin f\n";
    std::uniform_int_distribution<std::size_t> length(0, 14);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 60000; ++i) {
        std::string s;
        for (std::size_t n = length(random); n > 0; --n) {
            s += alphabet[pick(random)];
        }
        tokens.push_back(s);
    }
    const char* const forms[] = {"%.17g", "%.3e", "%g", "%.25f", "%a", "%.0f", "%+.40e", "%.1e"};
    char buffer[512];
    for (int i = 0; i < 30000; ++i) {
        const double v = from_bits(random());
        for (const char* form : forms) {
            std::snprintf(buffer, sizeof buffer, form, v);
            tokens.emplace_back(buffer);
        }
        std::snprintf(buffer, sizeof buffer, "%.17ge%d", v, static_cast<int>(random() % 700) - 350);
        tokens.emplace_back(buffer);
        std::snprintf(buffer, sizeof buffer, "%lld",
                      static_cast<long long>(random()) >> (random() % 64));
        tokens.emplace_back(buffer);
    }
    for (const char* s : {"2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
                          "9223372036854775807", "9223372036854775808", "-9223372036854775809",
                          "18446744073709551616"}) {
        tokens.emplace_back(s);
    }
    return tokens;
}

TEST(NumberDifferential, ScanningMatchesStreamExtraction) {
    for (const std::string& s : corpus()) {
        ASSERT_TRUE(scan<double>(s).same_as(extract<double>(s))) << '"' << s << '"';
        ASSERT_TRUE(scan<int>(s).same_as(extract<int>(s))) << '"' << s << '"';
        ASSERT_TRUE(read_whole<double>(s).agrees_with(s, extract<double>(s))) << '"' << s << '"';
        ASSERT_TRUE(read_whole<int>(s).agrees_with(s, extract<int>(s))) << '"' << s << '"';
        ASSERT_TRUE(shortcut_agrees<double>(s)) << '"' << s << '"';
        ASSERT_TRUE(shortcut_agrees<int>(s)) << '"' << s << '"';
    }
}

#endif

// What a run's coefficients mostly are, [sign] digits [. digits] with up to twenty digits, and
// the hard cases of reading them exactly: ties between two doubles, mantissas about 2^53 and
// 2^64, zeros, nineteen digits and twenty, and a quotient that x87 arithmetic, which rounds to
// its own 64-bit mantissa first, would round twice.
std::vector<std::string> coefficient_texts() {
    std::mt19937_64 random(20261225);
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "+0.",
                                      ".0",
                                      "-.5",
                                      "+1.5",
                                      "5.",
                                      "9007199254740992",
                                      "9007199254740993",  // 2^53 + 1, a tie
                                      "9007199254740995",
                                      "4503599627370496.5",  // 2^52 + 1/2, a tie
                                      "0.1",
                                      "0.30000000000000004",
                                      "9999999999999999999",
                                      "18446744073709551615",
                                      "18446744073709551616",
                                      "0.0000000000000000001",
                                      "00000000000000000001",
                                      "1234567890123456789.",
                                      "-123.45678901234567",
                                      "982324300.533822"};  // x87 arithmetic rounds it twice
    std::uniform_int_distribution<int> length(0, 20);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_real_distribution<double> coefficient(-1000.0, 1000.0);
    char buffer[64];
    for (int i = 0; i < 200000; ++i) {
        std::string s = i % 3 == 0 ? "" : i % 3 == 1 ? "-" : "+";
        const int whole = length(random);
        const int fraction = length(random) % (21 - whole + 1);
        for (int d = 0; d < whole; ++d) {
            s += static_cast<char>('0' + digit(random));
        }
        if (fraction > 0 || i % 5 == 0) {
            s += '.';
        }
        for (int d = 0; d < fraction; ++d) {
            s += static_cast<char>('0' + digit(random));
        }
        texts.push_back(s);
        if (!s.empty() && i % 7 == 0) {  // a character next to the digits put in
            s[static_cast<std::size_t>(random()) % s.size()] = i % 2 == 0 ? '/' : ':';
            texts.push_back(s);
        }
        // A coefficient as the benchmark writes them, and the ties halfway between two doubles
        // with few decimals: k + 1/2 above 2^52, k + 1/4 and k + 3/4 above 2^51, and the
        // integers halfway between doubles above 2^53, with their neighbours.
        std::snprintf(buffer, sizeof buffer, "%.17g", coefficient(random));
        texts.emplace_back(buffer);
        const std::uint64_t k = random();
        std::snprintf(buffer, sizeof buffer, "%llu.5",
                      static_cast<unsigned long long>((k >> 12) | (1ULL << 52)));
        texts.emplace_back(buffer);
        std::snprintf(buffer, sizeof buffer, "%llu.%s",
                      static_cast<unsigned long long>((k >> 13) | (1ULL << 51)),
                      k % 2 == 0 ? "25" : "75");
        texts.emplace_back(buffer);
        const std::uint64_t odd = (k >> 11) | (1ULL << 53) | 1;  // 2^53 to 2^54: ulp 2
        const std::uint64_t halfway = odd << (k % 11);
        for (const std::uint64_t v : {halfway, halfway - 1, halfway + 1}) {
            std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(v));
            texts.emplace_back(buffer);
        }
    }
    return texts;
}

// The reader's common case against the extraction (or, where the streams are not the reference,
// against fast_float's reading of the token whole): the same value, bit for bit.
TEST(ReadBeforeSpace, CommonCoefficientsReadAsTheExtractionReadsThem) {
    for (const std::string& s : coefficient_texts()) {
        double read = 0;
        const bool taken = shortcut_reads(s, read);
        const Reading<double> extracted = extract<double>(s);
        const WholeReading<double> whole = read_whole<double>(s);
        const bool number = live_streams_are_the_reference
                                ? extracted.ok && extracted.taken == s.size()
                                : whole.what == text::Verdict::number;
        const double expected = live_streams_are_the_reference ? extracted.value : whole.value;
        ASSERT_EQ(taken, number) << '"' << s << '"';
        ASSERT_TRUE(!taken || std::memcmp(&read, &expected, sizeof read) == 0)
            << '"' << s << "\" " << std::hexfloat << read << " against " << expected;
    }
}

// Every token of up to six characters from the characters that matter to a number's form.
std::vector<std::string> short_tokens() {
    const std::string alphabet = "10.e+-x,";
    std::vector<std::string> tokens;
    std::vector<std::string> longer = {""};
    for (int length = 1; length <= 6; ++length) {
        std::vector<std::string> next;
        for (const std::string& t : longer) {
            for (const char c : alphabet) {
                next.push_back(t + c);
            }
        }
        tokens.insert(tokens.end(), next.begin(), next.end());
        longer = std::move(next);
    }
    return tokens;
}

TEST(ReadWhole, ATokenIsANumberExactlyWhenTheExtractionTakesAllOfIt) {
    std::vector<std::string> tokens = short_tokens();
    for (const char* s : {"1e400", "-1e400", "1e-400", "99999999999", "-2147483649", "2147483647",
                          "+5", "+.5e+3", "-0", "inf", "-inf", "nan", "-nan", "0x10", "1,5"}) {
        tokens.emplace_back(s);
    }
    const std::string beyond_a_double = "2" + std::string(308, '0');
    for (const char* end : {".", ".0", ".e1", "e"}) {
        tokens.push_back(beyond_a_double + end);
    }
    for (const std::string& s : tokens) {
        const Reading<double> d =
            live_streams_are_the_reference ? extract<double>(s) : scan<double>(s);
        const Reading<int> i = live_streams_are_the_reference ? extract<int>(s) : scan<int>(s);
        const WholeReading<double> whole_d = read_whole<double>(s);
        const WholeReading<int> whole_i = read_whole<int>(s);
        ASSERT_TRUE(whole_d.agrees_with(s, d)) << '"' << s << '"';
        ASSERT_TRUE(whole_i.agrees_with(s, i)) << '"' << s << '"';
        ASSERT_TRUE(whole_d.started_all_the_way(s)) << '"' << s << '"';
        ASSERT_TRUE(whole_i.started_all_the_way(s)) << '"' << s << '"';
        ASSERT_TRUE(shortcut_agrees<double>(s)) << '"' << s << '"';
        ASSERT_TRUE(shortcut_agrees<int>(s)) << '"' << s << '"';
    }
}

// The reader's shortcut takes every number followed by white space, not only the common ones: a
// plus sign before an exponent or before more digits than a 64-bit mantissa holds, a value that
// underflows; and no other text.
TEST(ReadBeforeSpace, TakesEveryNumberFollowedByWhiteSpace) {
    std::vector<std::string> tokens = short_tokens();
    const std::string digits(25, '7');
    for (const std::string& s : std::vector<std::string>{
             "+1e5",         "+.5e+3",     "+1.e-2", "+" + digits, "+" + digits + ".5",
             "+0." + digits, "-" + digits, "1e-400", "+1e-400",    "-1e-400",
             "+4.9e-324",    "+2.5e-310",  "+1e400", "+-1e5",      "-+1e5",
             "++1",          "+",          "+.",     "+e5",        "+inf",
             "+0x10",        "+2147483648"}) {
        tokens.push_back(s);
    }
    for (const std::string& s : tokens) {
        double d = 0;
        const WholeReading<double> whole_d = read_whole<double>(s);
        ASSERT_EQ(shortcut_reads(s, d), whole_d.what == text::Verdict::number) << '"' << s << '"';
        ASSERT_TRUE(whole_d.what != text::Verdict::number ||
                    std::memcmp(&d, &whole_d.value, sizeof d) == 0)
            << '"' << s << '"';
        int i = 0;
        const WholeReading<int> whole_i = read_whole<int>(s);
        ASSERT_EQ(shortcut_reads(s, i), whole_i.what == text::Verdict::number) << '"' << s << '"';
        ASSERT_TRUE(whole_i.what != text::Verdict::number || i == whole_i.value) << '"' << s << '"';
    }
}

TEST(ReadWhole, ANumbersTextBeyondItsRangeIsToldApart) {
    const std::string beyond_a_double = "2" + std::string(308, '0');
    const struct {
        std::string text;
        text::Verdict as_int;
        text::Verdict as_double;
    } cases[] = {
        {"99999999999", text::Verdict::out_of_range, text::Verdict::number},
        {"+2147483648", text::Verdict::out_of_range, text::Verdict::number},
        {"-2147483649", text::Verdict::out_of_range, text::Verdict::number},
        {"1e400", text::Verdict::not_a_number, text::Verdict::out_of_range},
        {"-1e400", text::Verdict::not_a_number, text::Verdict::out_of_range},
        {"1e400x", text::Verdict::not_a_number, text::Verdict::not_a_number},
        {"1e+", text::Verdict::not_a_number, text::Verdict::not_a_number},
        {"-", text::Verdict::not_a_number, text::Verdict::not_a_number},
        // Taken whole by the extraction, which fails as it does on the digits alone.
        {beyond_a_double, text::Verdict::out_of_range, text::Verdict::out_of_range},
        {beyond_a_double + ".", text::Verdict::not_a_number, text::Verdict::out_of_range},
        {beyond_a_double + ".0", text::Verdict::not_a_number, text::Verdict::out_of_range},
        {"-.", text::Verdict::not_a_number, text::Verdict::not_a_number},
        {".", text::Verdict::not_a_number, text::Verdict::not_a_number},
        {"", text::Verdict::not_a_number, text::Verdict::not_a_number},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_whole<int>(c.text).what, c.as_int);
        EXPECT_EQ(read_whole<double>(c.text).what, c.as_double);
    }
}

TEST(ReadWhole, AnEmptyRangeIsNotANumberAndNothingAroundItIsRead) {
    // One that starts a heap block, where a look before it is a read out of bounds, and one
    // with no storage at all.
    const std::unique_ptr<char[]> block(new char[1]{'7'});
    const char* none = nullptr;
    double d = 1;
    int i = 1;
    EXPECT_EQ(text::read_whole(block.get(), block.get(), d), text::Verdict::not_a_number);
    EXPECT_EQ(text::read_whole(block.get(), block.get(), i), text::Verdict::not_a_number);
    EXPECT_EQ(text::read_whole(none, none, d), text::Verdict::not_a_number);
    EXPECT_EQ(text::read_whole(none, none, i), text::Verdict::not_a_number);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(i, 1);
}

}  // namespace
