// Numbers written as the standard streams write them, and why the fast path is exact.
#include "number_format.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "digit_words.h"

namespace text {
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

// The doubles nearest to 10^-21 ... 10^21, the scales of the values formatted below. From 10^0 up
// each is its power of ten exactly (5^22 < 2^53, so up to 10^22 they are doubles); below 10^0
// each is within half a unit in its last place, a relative 2^-53, of its power.
constexpr int least_scale = -21;
constexpr double scales[] = {1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13,
                             1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,
                             1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,
                             1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,
                             1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21};

// The doubles nearest to 10^-16 ... 10^27: where the decimal exponent of a value goes up by one.
constexpr int least_decade = -16;
constexpr double decade_starts[] = {
    1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2,
    1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27};

// Writes the sign of a value, a '-' where it is negative and nothing otherwise, without a branch:
// the '-' is always stored, and kept by stepping past it only for a negative value (what follows
// overwrites it otherwise). Returns where the digits go.
char* write_sign(char* out, bool negative) {
    *out = '-';
    return out + (negative ? 1 : 0);
}

// floor(e * log10 2) for e from -1650 to 1650, over which 78913 / 2^18 stands for log10 2
// closely enough (Ryu's log10Pow2 uses it for e from 0 on). The product is floored by a shift once
// it is made non-negative, by a multiple of 2^18 added and taken off again: shifting a negative
// number right is left to the implementation.
constexpr int least_log_exponent = -1650;
constexpr int most_log_exponent = 1650;
constexpr int floor_log10_pow2(int e) {
    constexpr int bias = 497;  // bias * 2^18 > 1650 * 78913
    return static_cast<int>((static_cast<unsigned>(e * 78913 + (bias << 18))) >> 18) - bias;
}

// The range checked: every binary exponent of a double lies in it, and over all of it the
// floor agrees with the one from log10 2 to 32 bits (1292913986 / 2^32).
constexpr bool floor_log10_pow2_agrees() {
    for (int e = least_log_exponent; e <= most_log_exponent; ++e) {
        const long long scaled = static_cast<long long>(e) * 1292913986;
        const long long floor =
            scaled >= 0 ? scaled / (1LL << 32) : -((-scaled + (1LL << 32) - 1) / (1LL << 32));
        if (floor_log10_pow2(e) != floor) {
            return false;
        }
    }
    return true;
}
static_assert(least_log_exponent <= DBL_MIN_EXP - 2 && DBL_MAX_EXP - 1 <= most_log_exponent);
static_assert(floor_log10_pow2_agrees());

// What the binary exponent e of a value in [1e-16, 1e27) tells at once: its decimal exponent is
// k = floor(e * log10 2), or k + 1 where the value is at least the start of the next decade, and
// each has its scale. One entry for each e, so that all of it comes in one load, without a
// dependent one.
struct Decade {
    double next_start;  // the double nearest to 10^(k + 1)
    double scale;       // the double nearest to 10^(5 - k)
    double next_scale;  // the double nearest to 10^(4 - k)
    int exponent;       // k
};
constexpr int least_binary_exponent = -54;  // of 1e-16
constexpr int most_binary_exponent = 89;    // of the doubles below 1e27

using Decades = std::array<Decade, most_binary_exponent - least_binary_exponent + 1>;

constexpr Decades make_decades() {
    Decades table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int k = floor_log10_pow2(least_binary_exponent + static_cast<int>(i));
        // At either end one of the two scales is never taken (the value would lie outside the
        // range): it is clamped into the table.
        const auto scale = [](int s) {
            constexpr int last = static_cast<int>(std::size(scales)) - 1;
            return scales[std::min(std::max(s - least_scale, 0), last)];
        };
        table[i] = Decade{decade_starts[k + 1 - least_decade], scale(5 - k), scale(4 - k), k};
    }
    return table;
}
constexpr Decades decades = make_decades();

// Writes the six digits of `digits` (100000 to 999999), the first of decimal exponent `exponent`
// (-99 to 99), as "%g" does with precision 6: trailing zeros dropped, fixed notation for
// exponents from -4 to 5, d.ddddde+XX otherwise. Whole words are written, up to 16 bytes from
// `out` on.
char* write_general(char* out, bool negative, unsigned digits, int exponent) {
    using detail::pair_word;
    using detail::store_word;
    using detail::Word;
    // The three pairs of digits, each from the fraction left by the one before: 429497 / 2^32 is
    // 1/10^4 closely enough for every number of six digits.
    std::uint64_t fraction = std::uint64_t{digits} * 429497;
    const auto high = static_cast<unsigned>(fraction >> 32);
    fraction = (fraction & 0xffffffff) * 100;
    const auto middle = static_cast<unsigned>(fraction >> 32);
    fraction = (fraction & 0xffffffff) * 100;
    const auto low = static_cast<unsigned>(fraction >> 32);
    const Word six = pair_word(high) | pair_word(middle) << 16 | pair_word(low) << 32;
    // The digits written, 1 to 6, up to the last that is not '0': the last byte that the digit
    // zero leaves non-zero, found by a count of leading zeros (the first digit is never 0).
    const Word nonzero = six ^ 0x303030303030;
    const int count = (71 - detail::leading_zero_bits(nonzero)) / 8;
    out = write_sign(out, negative);
    const Word point = detail::char_word('.');
    if (exponent >= 0 && exponent < 6) {  // ddd.ddd, the point after exponent + 1 digits
        const int whole = 8 * (exponent + 1);
        store_word(
            out, (six & ((Word{1} << whole) - 1)) | point << whole | (six >> whole) << (whole + 8));
        return out + (count > exponent + 1 ? count + 1 : exponent + 1);
    }
    if (exponent < 0 && exponent >= -4) {  // 0.000ddd
        store_word(out, detail::word_of("0.000000"));
        store_word(out + 1 - exponent, six);
        return out + 1 - exponent + count;
    }
    store_word(out, (six & 0xff) | point << 8 | (six >> 8) << 16);  // d.ddddde+XX
    out += count > 1 ? count + 1 : 1;
    const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    store_word(out, detail::char_word('e') | detail::char_word(exponent < 0 ? '-' : '+') << 8 |
                        pair_word(magnitude) << 16);
    return out + 4;
}

}  // namespace

// Six significant digits, rounded as printf rounds the exact value of the double (to nearest, a
// tie to even), come from one multiplication. Let m be the value's magnitude, e its decimal
// exponent, s = 5 - e, and x = m * 10^s, whose nearest integer the six digits are.
//  1. p, the double nearest to 10^s, is 10^s (1 + d) with |d| <= 2^-53, and d = 0 from s = 0 up.
//  2. y, the double nearest to m * p, is m * p (1 + d') with |d'| <= 2^-53.
//  3. So y is within x * 2^-52 (1 + 2^-54) of x: less than 2^-32 where y < 10^6.
//  4. Which integer is nearest to x depends only on which side of each halfway point k + 1/2 x
//     lies. Where y is at least 2^-30 from every one of them, x lies on the same side of each as
//     y (by 3), and y's nearest integer is x's.
//  5. Where y lies in [100000, 1000000), x lies there too; or just below 100000, where its six
//     digits round up to 1000000, the same text as y's 100000; or just at or above 1000000,
//     where y rounds up to it too. The text 1000000 and 100000 with the next exponent share.
//  6. So an estimate of e that is off by one costs only the exactly rounded conversion, which
//     also takes the y near a halfway point (the ties among them) and values too large or too
//     small to scale so.
char* format_double(char* out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-16 && magnitude < 1e27)) {
        if (magnitude == 0.0) {
            out = write_sign(out, std::signbit(value));
            *out = '0';
            return out + 1;
        }
        return format_exactly(out, value);  // tiny, huge, infinite or not a number
    }
    // The decimal exponent: floor(log10 m), from the binary one (m is normal here), which gives
    // floor(e * log10 2) or one more, and the scale that goes with it.
    const int binary_exponent = static_cast<int>(bits >> 52 & 0x7ff) - 1023;
    const Decade& decade =
        decades[static_cast<std::size_t>(binary_exponent - least_binary_exponent)];
    const bool next = magnitude >= decade.next_start;
    int exponent = decade.exponent + (next ? 1 : 0);
    const double scaled = magnitude * (next ? decade.next_scale : decade.scale);
    // scaled is below 10^7 here, and in [100000, 1000000) exactly when its whole part is. There
    // its units in the last place are 2^-36 or more, so that scaled * 2^36 is an integer, held
    // exactly: its top bits are the whole part, the 36 below it the fraction. The rounding is
    // decided on them in integers.
    constexpr int fraction_bits = 36;
    constexpr std::uint64_t half = std::uint64_t{1} << (fraction_bits - 1);
    constexpr std::uint64_t near_half = std::uint64_t{1} << (fraction_bits - 30);  // 2^-30
    const auto fixed = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled * 0x1p36));
    const std::uint64_t whole = fixed >> fraction_bits;
    const std::uint64_t fraction = fixed & ((half << 1) - 1);
    if (whole - 100000 >= 900000 || fraction - (half - near_half) < 2 * near_half) {
        return format_exactly(out, value);
    }
    // Rounded by an addition, not by a comparison, which the compiler would make a branch that
    // goes either way as often: a half carries into the whole part just where the fraction is
    // more than a half (it is never just a half here).
    auto digits = static_cast<unsigned>((fixed + half) >> fraction_bits);
    if (digits == 1000000) {
        digits = 100000;
        ++exponent;
    }
    return write_general(out, (bits >> 63) != 0, digits, exponent);
}

char* format_int(char* out, int value) {
    auto magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        magnitude = 0U - magnitude;
        *out++ = '-';
    }
    int count = 0;
    if (magnitude < 100000000) {
        detail::store_word(out, detail::digits_word(magnitude, count));
        return out + count;
    }
    // Nine or ten digits: the first one or two, then eight.
    detail::store_word(out, detail::digits_word(magnitude / 100000000, count));
    detail::store_word(out + count, detail::eight_digits_word(magnitude % 100000000));
    return out + count + 8;
}

}  // namespace text
