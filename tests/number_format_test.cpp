// Number text: writing exactly as the standard streams write, the formatters and the countdown.
//
// The recorded cases pin the behaviour of GCC's libstdc++ on glibc on every platform. Where the
// library is that one, they are also checked against the live streams, and the differential test
// compares with them over generated values.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "live_streams.h"
#include "number_format.h"

namespace {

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
// Differential test against the live streams

// Only where the live streams are the reference: elsewhere the recorded cases pin the behaviour.
#if defined(POLYNOM_LIVE_STREAMS_ARE_THE_REFERENCE)
TEST(NumberDifferential, FormattingMatchesStreamInsertion) {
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
#endif

}  // namespace
