// Number text: reading and writing exactly as the standard streams do.
//
// The recorded tables pin the behaviour of GCC's libstdc++ on glibc on every platform. Where the
// library is that one, the differential tests also compare with the live streams over generated
// inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "number_format.h"
#include "readings.h"

namespace {

#if defined(__GLIBCXX__) && defined(__GLIBC__)
constexpr bool live_streams_are_the_reference = true;
#else
constexpr bool live_streams_are_the_reference = false;
#endif

double from_bits(std::uint64_t b) {
    double v = 0;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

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

std::string formatted(double v) {
    char buffer[text::max_number_chars];
    return std::string(buffer, text::format_double(buffer, v));
}

TEST(FormatDouble, RecordedCases) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {3.0, "3"},
        {2.5, "2.5"},
        {-2.0, "-2"},
        {123456.0, "123456"},
        {1234567.0, "1.23457e+06"},
        {1234565.0, "1.23456e+06"},  // an exact tie goes to even
        {1234575.0, "1.23458e+06"},
        {123456.5, "123456"},
        {999999.5, "1e+06"},
        {0.0000125, "1.25e-05"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.0 / 3, "0.333333"},
        // The fixed and scientific forms, the point and the zeros dropped at each length.
        {100000.0, "100000"},
        {999999.4, "999999"},
        {1e6, "1e+06"},
        {120000.0, "120000"},
        {1.2, "1.2"},
        {12.25, "12.25"},
        {1234.5, "1234.5"},
        {0.001234, "0.001234"},
        {0.000123456, "0.000123456"},
        {9.9999949e-5, "9.99999e-05"},
        {9.999995e-5, "0.0001"},  // rounds up into the fixed form
        {99999.95, "99999.9"},    // 99999.949999... as a double
        {1.5e10, "1.5e+10"},
        {-1.0e-10, "-1e-10"},
        {1.23456e-10, "1.23456e-10"},
        // Where the scaled value is exactly halfway but the double is not: the double decides.
        {76.052149999999997, "76.0521"},
        {76.191850000000002, "76.1919"},
        {0.043059449999999999, "0.0430594"},
        {0.027526350000000002, "0.0275264"},
        {123.45650000000001, "123.457"},
        {0.001234565, "0.00123456"},
        {12345.65, "12345.6"},
        {6.3146749999999996e-09, "6.31467e-09"},
        {6.3146750000000004e-09, "6.31468e-09"},
        {3.0739050000000003e-06, "3.07391e-06"},
        {7.8145750000000002e+20, "7.81458e+20"},
        {1.041265e+21, "1.04126e+21"},
        {2.9829149999999998e+21, "2.98291e+21"},
        // Exact ties above a million, to even, and values next to a halfway point there: the
        // scale, a negative power of ten, is not a double, and the scaled value can miss the
        // halfway point, or fall on its other side, by a unit in its last place.
        {1234565000.0, "1.23456e+09"},
        {1234575000.0, "1.23458e+09"},
        {36806250000.0, "3.68062e+10"},
        {963542500000000.0, "9.63542e+14"},
        {1.024345e+20, "1.02434e+20"},
        {5.193485e+26, "5.19349e+26"},
        {9.023425e+26, "9.02343e+26"},
        // The ends of the scaled range and powers of ten that are not doubles.
        {1e-16, "1e-16"},
        {9.9999999999999984e-17, "1e-16"},
        {1.5e-16, "1.5e-16"},
        {1e23, "1e+23"},
        {9.9999999999999987e26, "1e+27"},
        {1e27, "1e+27"},
        {1e100, "1e+100"},
        {1.7976931348623157e308, "1.79769e+308"},
        {4.9406564584124654e-324, "4.94066e-324"},
        {2.2250738585072014e-308, "2.22507e-308"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(c.value), c.text);
        if (live_streams_are_the_reference) {
            std::ostringstream os;
            os << c.value;
            EXPECT_EQ(os.str(), c.text);
        }
    }
}

// Every six digits, written as a whole number and as d.ddddd with its trailing zeros dropped.
TEST(FormatDouble, EverySixDigits) {
    for (int digits = 100000; digits < 1000000; ++digits) {
        const std::string whole = std::to_string(digits);
        ASSERT_EQ(formatted(digits), whole);
        std::string point = whole.substr(0, 1) + "." + whole.substr(1);
        point.erase(point.find_last_not_of('0') + 1);
        if (point.back() == '.') {
            point.pop_back();
        }
        ASSERT_EQ(formatted(digits / 1e5), point) << digits;
    }
}

std::string formatted(int v) {
    char buffer[text::max_number_chars];
    return std::string(buffer, text::format_int(buffer, v));
}

TEST(FormatInt, EveryLength) {
    std::vector<int> values = {0, INT_MAX, INT_MIN, INT_MIN + 1};
    for (long long p = 1; p <= INT_MAX; p *= 10) {
        for (const long long v : {p - 1, p, p + 1, 2 * p, 9 * p}) {
            if (v <= INT_MAX) {
                values.push_back(static_cast<int>(v));
                values.push_back(static_cast<int>(-v));
            }
        }
    }
    std::mt19937 random(11);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(static_cast<int>(random()) >> (random() % 32));
    }
    for (const int v : values) {
        ASSERT_EQ(formatted(v), std::to_string(v));
    }
}

// A countdown's text at every step, across the changes in length and the ends of its eight
// digits in a word.
TEST(Countdown, MatchesTheValueAtEveryStep) {
    for (const int start : {0, 1, 10, 1000, 100000005, 1000000005, INT_MAX}) {
        text::Countdown count(start);
        for (int v = start; v >= std::max(start - 10010, 0); --v) {
            char buffer[text::max_number_chars];
            ASSERT_EQ(std::string(buffer, count.write(buffer)), std::to_string(v)) << start;
            if (v > 0) {
                count.step();
            }
        }
    }
    text::Countdown count(100000000);
    count.step();
    char buffer[text::max_number_chars];
    EXPECT_EQ(std::string(buffer, count.write(buffer)), "99999999");
}

// A loop on a countdown alone: every value from the start down to 0 in turn, each with its text,
// then the end, also across the step from 0.
TEST(Countdown, DrivesALoopDownToZero) {
    for (const int start : {0, 1, 10, 100000000}) {
        int expected = start;
        for (text::Countdown i(start); i.value() >= 0 && expected > start - 20; i.step()) {
            char buffer[text::max_number_chars];
            ASSERT_EQ(i.value(), expected);
            ASSERT_EQ(std::string(buffer, i.write(buffer)), std::to_string(expected));
            --expected;
        }
        if (start < 20) {
            EXPECT_EQ(expected, -1) << start;
        }
    }
    text::Countdown ended(0);
    ended.step();
    EXPECT_EQ(ended.value(), -1);
}

// ---------------------------------------------------------------------------------------------
// Differential tests against the live streams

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
    if (!live_streams_are_the_reference) {
        GTEST_SKIP() << "the recorded cases pin this library's behaviour";
    }
    for (const std::string& s : corpus()) {
        ASSERT_TRUE(scan<double>(s).same_as(extract<double>(s))) << '"' << s << '"';
        ASSERT_TRUE(scan<int>(s).same_as(extract<int>(s))) << '"' << s << '"';
        ASSERT_TRUE(read_whole<double>(s).agrees_with(s, extract<double>(s))) << '"' << s << '"';
        ASSERT_TRUE(read_whole<int>(s).agrees_with(s, extract<int>(s))) << '"' << s << '"';
        ASSERT_TRUE(shortcut_agrees<double>(s)) << '"' << s << '"';
        ASSERT_TRUE(shortcut_agrees<int>(s)) << '"' << s << '"';
    }
}

// What a run's coefficients mostly are, [sign] digits [. digits] with up to twenty digits, and
// the hard cases of reading them exactly: ties between two doubles, mantissas about 2^53 and
// 2^64, zeros, nineteen digits and twenty.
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
                                      "-123.45678901234567"};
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

TEST(NumberDifferential, FormattingMatchesStreamInsertion) {
    if (!live_streams_are_the_reference) {
        GTEST_SKIP() << "the recorded cases pin this library's behaviour";
    }
    std::vector<double> values;
    std::mt19937_64 random(7);
    for (int i = 0; i < 300000; ++i) {
        values.push_back(from_bits(random()));
    }
    // Most of all the magnitudes that the coefficients of a run have.
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decimal_exponent(-18, 28);
    for (int i = 0; i < 300000; ++i) {
        values.push_back(mantissa(random) * std::pow(10.0, decimal_exponent(random)));
    }
    for (int e = -330; e <= 310; ++e) {
        const double p = std::pow(10.0, e);
        for (const double m : {1.0, 1.25, 9.999995, 9.9999949999, 5.0, 0.5}) {
            values.push_back(m * p);
            values.push_back(std::nextafter(m * p, 0.0));
            values.push_back(std::nextafter(m * p, 2 * m * p + 1));
        }
    }
    // Values whose seventh digit is 5, just above or below the halfway point between six-digit
    // neighbours, with seven to seventeen digits.
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        const auto six = static_cast<long>(100000 + random() % 900000);
        const auto tail = static_cast<long>(random() % 100000000000);
        const int exponent = static_cast<int>(random() % 600) - 300;
        std::snprintf(text, sizeof text, "%ld.5%0*lde%d", six, static_cast<int>(random() % 11),
                      tail, exponent);
        values.push_back(std::strtod(text, nullptr));
        std::snprintf(text, sizeof text, "%ld.4999999%lde%d", six, tail, exponent);
        values.push_back(std::strtod(text, nullptr));
    }
    for (std::uint64_t b = 0; b < 2000; ++b) {
        values.push_back(from_bits(b));                          // subnormals
        values.push_back(from_bits(0x7ff0000000000000ULL - b));  // near the largest
    }
    std::ostringstream os;
    for (const double v : values) {
        os.str("");
        os << v;
        ASSERT_EQ(formatted(v), os.str()) << std::hexfloat << v;
        os.str("");
        os << -v;
        ASSERT_EQ(formatted(-v), os.str()) << std::hexfloat << -v;
    }
}

}  // namespace
