// Numbers read as the standard streams read them, and why the fast paths are exact.
#include "number_read.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

// The exact steps of the reader, Clinger's below and fast_float's own, take a quotient of two
// doubles as IEEE division rounds it, once: where the compiler may turn a division into a
// multiplication by the reciprocal (-ffast-math, -Ofast, -freciprocal-math,
// -funsafe-math-optimizations), some numbers would be read a unit in the last place off. GCC
// tells each of these by a macro, and such a build is refused; Clang tells -ffast-math alone, and
// for the others the pragma keeps every division from here on IEEE, as it does for MSVC.
#if defined(__FAST_MATH__) || defined(__RECIPROCAL_MATH__)
#error \
    "numbers are read exactly only with IEEE division: build without -ffast-math, -Ofast, -freciprocal-math and -funsafe-math-optimizations"
#endif
#if defined(__clang__) || defined(_MSC_VER)
#pragma float_control(precise, on)
#endif

#include <fast_float/fast_float.h>

#include "digit_words.h"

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
// start so or overflows; an underflow is the subnormal or zero that the extraction stores, as in
// to_double.
const char* read_decimal(const char* first, const char* last, double& value) {
    const char* digit = first != last && *first == '-' ? first + 1 : first;
    if (digit == last || !(is_digit(*digit) || *digit == '.')) {
        return nullptr;
    }
    double parsed = 0.0;
    const auto result = fast_float::from_chars(first, last, parsed);
    const bool read = result.ec == std::errc{} || result.ec == std::errc::result_out_of_range;
    if (!read || std::isinf(parsed)) {
        return nullptr;
    }
    value = parsed;
    return result.ptr;
}

// The common coefficient, [sign] digits [. digits] with at most 19 digits and white space after
// it, read a word at a time: its digits make an exact 64-bit mantissa, the value mantissa /
// 10^fraction digits, rounded once. Anything else is left to fast_float, which rounds alike.

using detail::Word;

constexpr Word each_byte(unsigned char byte) {
    return Word{byte} * 0x0101010101010101;
}

// How many of the eight digit values in `values` (a character less '0' in each byte, the first
// lowest) are those of digits, from the first on: a byte that is 10 or more gets its high bit set
// by adding 0x76, or had it. The carry out of such a byte reaches only the bytes after it.
int leading_digits(Word values) {
    const Word not_digits = ((values + each_byte(0x76)) | values) & each_byte(0x80);
    return not_digits == 0 ? 8 : detail::trailing_zero_bits(not_digits) / 8;
}

// The number whose eight decimal digits are the bytes of `values`, the first lowest: pairs, then
// pairs of pairs, by multiplications.
std::uint32_t eight_digits_value(Word values) {
    values = values * 10 + (values >> 8);  // bytes 0, 2, 4 and 6: two digits each
    constexpr Word pairs = 0x000000ff000000ff;
    constexpr Word high = Word{1} << 32;
    return static_cast<std::uint32_t>(((values & pairs) * (100 + 1000000 * high) +
                                       ((values >> 16) & pairs) * (1 + 10000 * high)) >>
                                      32);
}

constexpr std::uint64_t powers_of_ten[] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};
constexpr int max_mantissa_digits = 19;  // 10^19 - 1 < 2^64

// Takes the digits from `p` on into `mantissa`, counting them in `count`; returns where they end,
// or where more than max_mantissa_digits have been taken (the mantissa is then no longer exact).
inline const char* take_digits(const char* p, const char* last, std::uint64_t& mantissa,
                               int& count) {
    while (last - p >= 8) {
        const Word values = detail::load_word(p) ^ each_byte('0');
        const int digits = leading_digits(values);
        if (digits == 0) {
            return p;
        }
        // The digits moved to the high end of the word, behind zeros.
        mantissa =
            mantissa * powers_of_ten[digits] + eight_digits_value(values << (64 - 8 * digits));
        count += digits;
        p += digits;
        if (digits < 8 || count > max_mantissa_digits) {
            return p;
        }
    }
    for (; p != last && is_digit(*p); ++p) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++count;
    }
    return p;
}

// The double nearest to mantissa / 10^fraction, negated where `negative`, as strtod rounds it;
// false where that needs more than these two exact steps:
// - Clinger's: where the mantissa and 10^fraction are both doubles exactly (at most 2^53 and
//   10^22), the quotient of two doubles is rounded once, as is the exact value;
// - Eisel and Lemire's, as fast_float's from_chars takes it for a mantissa of at most 19 digits:
//   a product with a 128-bit power of five, exact unless it says that it is not.
bool exact_double(bool negative, std::uint64_t mantissa, int fraction, double& value) {
#if FLT_EVAL_METHOD == 0  // each operation rounded to double, not to a wider type
    constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    static_assert(max_mantissa_digits <= 22, "so that every power of ten here is exact");
    if (mantissa <= std::uint64_t{1} << 53) {
        const double quotient = static_cast<double>(mantissa) / exact_powers[fraction];
        value = negative ? -quotient : quotient;
        return true;
    }
#endif
#if defined(POLYNOM_EISEL_LEMIRE)
    using binary = fast_float::binary_format<double>;
    const fast_float::adjusted_mantissa rounded =
        fast_float::compute_float<binary>(-fraction, mantissa);
    if (rounded.power2 < 0) {  // never for these powers, 10^-19 to 10^0, but checked
        return false;
    }
    const std::uint64_t bits = rounded.mantissa |
                               static_cast<std::uint64_t>(rounded.power2)
                                   << binary::mantissa_explicit_bits() |
                               (negative ? std::uint64_t{1} : 0) << 63;
    std::memcpy(&value, &bits, sizeof value);
    return true;
#else
    return false;
#endif
}

// The common coefficient read whole where it is followed by white space: returns where the white
// space starts, or null (nothing stored) where the text is anything else.
const char* read_common_decimal(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (p != last && is_sign(*p)) {
        ++p;
    }
    std::uint64_t mantissa = 0;
    int count = 0;
    p = take_digits(p, last, mantissa, count);
    int fraction = 0;
    if (p != last && *p == '.') {
        const int whole = count;
        p = take_digits(p + 1, last, mantissa, count);
        fraction = count - whole;
    }
    if (count == 0 || count > max_mantissa_digits || p == last || !is_space(*p) ||
        !exact_double(negative, mantissa, fraction, value)) {
        return nullptr;
    }
    return p;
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

// What a token [first, last) that the scan read as far as `result.end` is. The scan stops early
// only where the text cannot go on as a number; where it took all of it and still refused it, the
// text is a number's out of range when it ends as a number ends: in a digit ("1e400", not
// "1e+"), or in a point after a digit ("2000...0.", not "-.").
Verdict verdict_of(const char* first, const char* last, ScanResult result) {
    if (result.end != last) {
        return Verdict::not_a_number;
    }
    if (result.status == Scan::ok) {
        return Verdict::number;
    }
    const bool ends_as_a_number =
        is_digit(last[-1]) || (last[-1] == '.' && last - first >= 2 && is_digit(last[-2]));
    return ends_as_a_number ? Verdict::out_of_range : Verdict::not_a_number;
}

// The token read by a scanner as far as it goes, the value stored only where it is a number.
template <class T, class Scanner>
Verdict read_whole_with(Scanner scan, const char* first, const char* last, T& value) {
    if (first == last) {
        return Verdict::not_a_number;  // an empty text, which the scan would look before
    }
    T read{};
    const Verdict what = verdict_of(first, last, scan(first, last, true, read));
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
    if (const char* space = read_common_decimal(first, last, value)) {
        return space;
    }
    // Any other number: read by fast_float, passed a plus sign that stands before what it reads
    // (one before another sign is not a number's).
    const char* number =
        last - first >= 2 && *first == '+' && !is_sign(first[1]) ? first + 1 : first;
    double read = 0.0;
    const char* end = read_decimal(number, last, read);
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
