// Numbers read as the standard streams read them, and why the fast paths are exact.
#include "number_text.h"

#include <climits>
#include <cmath>
#include <system_error>

#include <fast_float/fast_float.h>

namespace text {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_sign(char c) {
    return c == '+' || c == '-';
}

// Decimal text to the nearest double, correctly rounded as strtod rounds it; false when out of
// range. The text is [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit
// and, where there is an exponent, at least one exponent digit. fast_float gives an overflow as an
// infinity, which the stream's extraction refuses, and an underflow as the subnormal or zero that
// the extraction stores (or says that it is out of range, in later versions).
bool to_double(const char* first, const char* last, double& value) {
    if (*first == '+') {
        ++first;  // fast_float, like from_chars, takes no plus sign
    }
    double parsed = 0.0;
    const auto result = fast_float::from_chars(first, last, parsed);
    const bool read = result.ec == std::errc{} || result.ec == std::errc::result_out_of_range;
    if (!read || result.ptr != last || std::isinf(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

// A plain decimal, one that starts with a digit or a point after a minus or not, read by
// fast_float, which reads what strtod reads but a plus sign, hexadecimal and the words inf and
// nan (those the scan takes). Returns where fast_float stopped, or null where the text does not
// start so or is out of range.
const char* read_decimal(const char* first, const char* last, double& value) {
    const char* digit = first != last && *first == '-' ? first + 1 : first;
    if (digit == last || !(is_digit(*digit) || *digit == '.')) {
        return nullptr;
    }
    double parsed = 0.0;
    const auto result = fast_float::from_chars(first, last, parsed);
    if (result.ec != std::errc{} || std::isinf(parsed)) {
        return nullptr;
    }
    value = parsed;
    return result.ptr;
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
    // The common case first: a plain decimal that ends before the end of the text in anything
    // but a broken exponent ("1e", "1e+") is taken alike by fast_float.
    double parsed = 0.0;
    const char* end = read_decimal(first, last, parsed);
    if (end != nullptr && end != last && *end != 'e' && *end != 'E') {
        value = parsed;
        return {end, Scan::ok};
    }
    // Otherwise the extraction takes characters for as long as they can still become a number,
    // and stores a value only where they are one.
    NumberPrefix prefix(false);
    const char* p = first;
    while (p != last && prefix.take(*p)) {
        ++p;
    }
    if (p == last && !at_end) {
        return {p, Scan::more};
    }
    if (!prefix.complete() || !to_double(first, p, value)) {
        return {p, Scan::bad};
    }
    return {p, Scan::ok};
}

namespace {

// What a token that the scan read as far as `result.end` is, where `last` ends it. The scan stops
// early only where the text cannot go on as a number; where it took all of it and still refused
// it, the text ends in a digit only when its value is out of range ("1e400", not "1e+").
Verdict verdict_of(const char* last, ScanResult result) {
    if (result.end != last) {
        return Verdict::not_a_number;
    }
    if (result.status == Scan::ok) {
        return Verdict::number;
    }
    return is_digit(last[-1]) ? Verdict::out_of_range : Verdict::not_a_number;
}

// The token read by a scanner as far as it goes, the value stored only where it is a number.
template <class T, class Scanner>
Verdict read_whole_with(Scanner scan, const char* first, const char* last, T& value) {
    T read{};
    const Verdict what = verdict_of(last, scan(first, last, true, read));
    if (what == Verdict::number) {
        value = read;
    }
    return what;
}

}  // namespace

Verdict read_whole(const char* first, const char* last, int& value) {
    return read_whole_with(scan_int, first, last, value);
}

Verdict read_whole(const char* first, const char* last, double& value) {
    return read_whole_with(scan_double, first, last, value);
}

const char* read_before_space(const char* first, const char* last, int& value) {
    int read = 0;
    const ScanResult result = scan_int(first, last, false, read);
    if (result.status != Scan::ok || result.end == last || !is_space(*result.end)) {
        return nullptr;
    }
    value = read;
    return result.end;
}

const char* read_before_space(const char* first, const char* last, double& value) {
    double read = 0.0;
    const char* end = read_decimal(first, last, read);
    if (end == nullptr || end == last || !is_space(*end)) {
        return nullptr;
    }
    value = read;
    return end;
}

bool NumberPrefix::take(char c) {
    const bool digit = is_digit(c);
    const bool sign = is_sign(c);
    const bool e = c == 'e' || c == 'E';
    State next = dead;
    switch (state_) {
        case start:
            next = digit ? mantissa : sign ? signed_start : c == '.' ? point : dead;
            break;
        case signed_start:
            next = digit ? mantissa : c == '.' ? point : dead;
            break;
        case point:
            next = digit ? fraction : dead;
            break;
        case mantissa:
            next = digit ? mantissa : c == '.' ? fraction : e ? integer : dead;
            break;
        case fraction:
            next = digit ? fraction : e ? integer : dead;
            break;
        case integer:
            next = digit ? integer_digits : sign ? integer_signed : dead;
            break;
        case integer_signed:
        case integer_digits:
            next = digit ? integer_digits : dead;
            break;
        case dead:  // never the state: a character refused is not taken
            break;
    }
    if (next == dead) {
        return false;
    }
    state_ = next;
    return true;
}

}  // namespace text
