// Numbers read and written as the standard streams do, and why the fast paths are exact.
#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace text {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_sign(char c) {
    return c == '+' || c == '-';
}

// Decimal text to the nearest double, as strtod would give it; false when out of range.
// The text is [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit and,
// where there is an exponent, at least one exponent digit.
bool to_double(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    const char* start = first;
    if (*start == '+') {
        ++start;  // from_chars takes no plus sign
    }
    double parsed = 0.0;
    const auto result = std::from_chars(start, last, parsed);
    if (result.ec == std::errc{} && result.ptr == last) {
        value = parsed;
        return true;
    }
    // Out of range: strtod below tells overflow, which is refused, from underflow, which the
    // stream's extraction accepts as the tiny or zero value that strtod gives.
#endif
    const std::string copy(first, last);  // strtod needs the end marked
    char* stop = nullptr;
    const double converted = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || std::isinf(converted)) {
        return false;
    }
    value = converted;
    return true;
}

}  // namespace

ScanResult scan_int(const char* first, const char* last, bool at_end, int& value) {
    const char* p = first;
    bool negative = false;
    if (p != last && is_sign(*p)) {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    // Every digit is taken, as the stream does, also past the point of overflow.
    constexpr long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; p != last && is_digit(*p); ++p) {
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    if (p == last && !at_end) {
        return {p, Scan::more};
    }
    if (p == digits || magnitude > (negative ? limit : limit - 1)) {
        return {p, Scan::bad};
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return {p, Scan::ok};
}

ScanResult scan_double(const char* first, const char* last, bool at_end, double& value) {
#if defined(__cpp_lib_to_chars)
    // The common case first: a number that starts with a digit, or a minus and a digit, and ends
    // before the end of the text in anything but a broken exponent ("1e", "1e+") is taken alike
    // by from_chars.
    const char* digit = first != last && *first == '-' ? first + 1 : first;
    if (digit != last && is_digit(*digit)) {
        double parsed = 0.0;
        const auto result = std::from_chars(first, last, parsed);
        if (result.ec == std::errc{} && result.ptr != last && *result.ptr != 'e' &&
            *result.ptr != 'E') {
            value = parsed;
            return {result.ptr, Scan::ok};
        }
    }
#endif
    const char* p = first;
    if (p != last && is_sign(*p)) {
        ++p;
    }
    bool mantissa_digits = false;
    bool point = false;
    const char* exponent = nullptr;  // just past the 'e' and its sign, if there is one
    while (p != last) {
        const char c = *p;
        if (is_digit(c)) {
            mantissa_digits = mantissa_digits || exponent == nullptr;
            ++p;
        } else if (c == '.' && !point && exponent == nullptr) {
            point = true;
            ++p;
        } else if ((c == 'e' || c == 'E') && exponent == nullptr && mantissa_digits) {
            ++p;
            if (p != last && is_sign(*p)) {
                ++p;
            }
            exponent = p;
        } else {
            break;
        }
    }
    if (p == last && !at_end) {
        return {p, Scan::more};
    }
    const bool well_formed = mantissa_digits && (exponent == nullptr || exponent != p);
    if (!well_formed || !to_double(first, p, value)) {
        return {p, Scan::bad};
    }
    return {p, Scan::ok};
}

namespace {

// The exactly rounded conversion, printf's "%.6g".
char* format_exactly(char* out, double value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(out, out + max_number_chars, value, std::chars_format::general, 6).ptr;
#else
    const int size = std::snprintf(out, max_number_chars, "%.6g", value);
    return out + (size > 0 ? size : 0);
#endif
}

// Writes the six digits of `digits` (100000 to 999999), the first of decimal exponent
// `exponent`, as "%g" does with precision 6: trailing zeros dropped, fixed notation for exponents
// from -4 to 5, d.ddddde+XX otherwise.
char* write_general(char* out, bool negative, int digits, int exponent) {
    std::array<char, 6> digit{};
    for (auto place = digit.rbegin(); place != digit.rend(); ++place) {
        *place = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    const char* const d = digit.data();
    int count = 6;
    while (count > 1 && d[count - 1] == '0') {
        --count;
    }
    if (negative) {
        *out++ = '-';
    }
    if (exponent >= 0 && exponent < 6) {
        for (int i = 0; i <= exponent; ++i) {
            *out++ = i < count ? d[i] : '0';
        }
        if (count > exponent + 1) {
            *out++ = '.';
            out = std::copy(d + exponent + 1, d + count, out);
        }
        return out;
    }
    if (exponent < 0 && exponent >= -4) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(d, d + count, out);
    }
    *out++ = d[0];
    if (count > 1) {
        *out++ = '.';
        out = std::copy(d + 1, d + count, out);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) {
        *out++ = '0';
    }
    return std::to_chars(out, out + 4, magnitude).ptr;
}

}  // namespace

// Six significant digits come from scaling the value by a power of ten into [100000, 1000000)
// and rounding to an integer. The powers up to 10^22 are exact doubles, so the scaled value is off
// from the exact product by less than 1.2e-10; wherever that could change the rounding, that is
// within 1e-6 of a halfway point, and for values too large or small to scale so, the exactly
// rounded conversion is used instead.
char* format_double(char* out, double value) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-16 && magnitude < 1e27)) {
        return format_exactly(out, value);  // zero, tiny, huge, infinite or not a number
    }
    // The decimal exponent, from the binary one; off by one at most, and corrected below.
    int exponent = (std::ilogb(magnitude) * 78913) >> 18;
    double scaled = 0.0;
    for (int tries = 0; tries < 2; ++tries) {
        const int shift = 5 - exponent;
        if (shift < -22 || shift > 22) {
            return format_exactly(out, value);
        }
        scaled = shift >= 0 ? magnitude * powers[shift] : magnitude / powers[-shift];
        if (scaled < 100000.0) {
            --exponent;
        } else if (scaled >= 1000000.0) {
            ++exponent;
        } else {
            break;
        }
    }
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (!(whole >= 100000.0 && whole < 1000000.0) || std::fabs(fraction - 0.5) < 1e-6) {
        return format_exactly(out, value);
    }
    int digits = static_cast<int>(whole) + (fraction > 0.5 ? 1 : 0);
    if (digits == 1000000) {
        digits = 100000;
        ++exponent;
    }
    return write_general(out, std::signbit(value), digits, exponent);
}

char* format_int(char* out, int value) {
    return std::to_chars(out, out + max_number_chars, value).ptr;
}

}  // namespace text
