#include "poly.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Number text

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

// ---------------------------------------------------------------------------------------------
// Console streams

std::size_t StreamSource::read(char* data, std::size_t size) {
    const std::streamsize got =
        in_.rdbuf() != nullptr ? in_.rdbuf()->sgetn(data, static_cast<std::streamsize>(size)) : 0;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void StreamSink::write(const char* data, std::size_t size) {
    out_.write(data, static_cast<std::streamsize>(size));
    if (!out_) {
        throw output_failed("the output stream failed");
    }
}

TextOut::TextOut(ByteSink& sink, std::size_t buffer_size)
    : sink_(sink), buffer_(std::max(buffer_size, 2 * text::max_number_chars)) {}

TextOut& TextOut::write_long(std::string_view s) {
    flush();
    if (s.size() > buffer_.size()) {
        sink_.write(s.data(), s.size());
    } else {
        std::memcpy(buffer_.data(), s.data(), s.size());
        used_ = s.size();
    }
    return *this;
}

void TextOut::flush() {
    if (used_ != 0) {
        const std::size_t size = used_;
        used_ = 0;  // a failed write loses the text rather than writing it twice
        sink_.write(buffer_.data(), size);
    }
}

TextIn::TextIn(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(std::max<std::size_t>(buffer_size, 16)) {}

bool TextIn::fill() {
    if (at_end_) {
        return false;
    }
    if (begin_ != 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) {
        buffer_.resize(2 * buffer_.size());  // one number longer than the buffer
    }
    if (tied_ != nullptr) {
        tied_->flush();
    }
    const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
        at_end_ = true;
        return false;
    }
    end_ += got;
    return true;
}

template <class T>
bool TextIn::read_number(T& value) {
    for (;;) {
        while (begin_ != end_ && text::is_space(buffer_[begin_])) {
            ++begin_;
        }
        if (begin_ != end_) {
            break;
        }
        if (!fill()) {
            throw input_ended("the input ended before every number was entered");
        }
    }
    for (;;) {
        const char* first = buffer_.data() + begin_;
        text::ScanResult result{};
        if constexpr (std::is_same_v<T, int>) {
            result = text::scan_int(first, buffer_.data() + end_, at_end_, value);
        } else {
            result = text::scan_double(first, buffer_.data() + end_, at_end_, value);
        }
        if (result.status != text::Scan::more) {
            begin_ += static_cast<std::size_t>(result.end - first);
            return result.status == text::Scan::ok;
        }
        fill();  // at the end, the next scan takes the number as it stands
    }
}

bool TextIn::read(int& value) {
    return read_number(value);
}
bool TextIn::read(double& value) {
    return read_number(value);
}

void TextIn::skip_line() {
    for (;;) {
        const char* first = buffer_.data() + begin_;
        const void* newline = std::memchr(first, '\n', end_ - begin_);
        if (newline != nullptr) {
            begin_ += static_cast<std::size_t>(static_cast<const char*>(newline) - first) + 1;
            return;
        }
        begin_ = end_;
        if (!fill()) {
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The polynomial

namespace {

constexpr int max_order = INT_MAX - 1;  // the count, order + 1, must fit an int

// Asks with `prompt` until a number is read; bad input is reported and its line dropped.
template <class T, class Prompt>
T ask(Console& con, Prompt prompt, const char* complaint) {
    for (;;) {
        prompt();
        T value{};
        if (con.in.read(value)) {
            return value;
        }
        con.err << "polynom: " << complaint << "; the rest of the line is skipped\n";
        con.in.skip_line();
    }
}

constexpr const char* not_a_coefficient =
    "expected a decimal number such as 2, -1.5 or 3e-2, within the range of a double";

std::vector<double> zeros(int count) {
    if (count < 0) {
        throw std::length_error("a polynomial cannot have a negative number of coefficients");
    }
    return std::vector<double>(static_cast<std::size_t>(count));
}

// Gives the storage back at once; clear() would keep it.
void release(std::vector<double>& storage) {
    std::vector<double>().swap(storage);
}

}  // namespace

polynom::polynom(int count) : n(count), koef(zeros(count)) {}

polynom::polynom(const polynom& source, int count) : n(count), koef(zeros(count)) {
    std::copy_n(source.koef.begin(), std::min(source.koef.size(), koef.size()), koef.begin());
}

polynom::polynom(const polynom& other) : polynom(other, other.n) {}

polynom::polynom(polynom&& other) noexcept
    : n(std::exchange(other.n, 0)), koef(std::move(other.koef)) {}

polynom& polynom::operator=(const polynom& other) {
    if (this != &other) {
        // Release first, so that the old and the new coefficients are never held together.
        release(koef);
        n = 0;
        koef = zeros(other.n);
        std::copy(other.koef.begin(), other.koef.end(), koef.begin());
        n = other.n;
    }
    return *this;
}

polynom& polynom::operator=(polynom&& other) noexcept {
    if (this != &other) {
        koef.swap(other.koef);
        release(other.koef);
        n = std::exchange(other.n, 0);
    }
    return *this;
}

void polynom::CreatePoly(Console& con) {
    EnterN(con);
    EnterKoef(con);
}

void polynom::EnterN(Console& con) {
    for (;;) {
        const int order = ask<int>(
            con, [&] { con.out << " -> Vvedit poryadok [n>=2]: "; },
            "the order must be a whole number from 2 to 2147483646");
        if (order > max_order) {
            con.err << "polynom: the order must be at most 2147483646; the rest of the line is "
                       "skipped\n";
            con.in.skip_line();
        } else if (order >= 2) {
            release(koef);
            n = order + 1;
            return;
        }
    }
}

void polynom::EnterKoef(Console& con) {
    // The values arrive highest power first. Storage for a million of them is taken at once;
    // beyond that it grows eightfold with the values typed, up to the count, so that a huge
    // order typed by mistake costs little until its coefficients come.
    const auto count = static_cast<std::size_t>(n);
    std::vector<double> entered;
    entered.reserve(std::min(count, std::size_t{1} << 20));
    for (int i = n - 1; i >= 0; --i) {
        const auto value = ask<double>(
            con, [&] { con.out << "Enter [ " << i << " ] = "; }, not_a_coefficient);
        if (entered.size() == entered.capacity()) {
            entered.reserve(std::min(count, 8 * entered.capacity()));
        }
        entered.push_back(value);
    }
    std::reverse(entered.begin(), entered.end());
    koef.swap(entered);
}

double polynom::EnterX(Console& con) {
    return ask<double>(
        con, [&] { con.out << " -> Enter X : "; }, not_a_coefficient);
}

void polynom::ShowPoly(TextOut& out) const {
    for (int i = n - 1; i >= 1; --i) {
        out << '(' << at(i) << ")*x^" << i << " + ";
    }
    out << '(' << (n > 0 ? at(0) : 0.0) << ')';
    out.endl();
}

void polynom::CalculatePoh(TextOut& out) const {
    out << " -> Pohidna = ";
    if (n < 2) {
        out << "(0)";  // a constant, or nothing at all: the derivative is 0
    } else {
        int i = n - 1;
        for (; i > 1; --i) {
            out << '(' << static_cast<double>(i) * at(i) << ")*x^" << i - 1 << " + ";
        }
        out << '(' << at(1) << ')';
    }
    out.endl();
}

void polynom::CalculatePer(TextOut& out) const {
    out << " -> Pervisna = ";
    for (int i = n - 1; i >= 1; --i) {
        out << '(' << at(i) / static_cast<double>(i + 1) << ")*x^" << i + 1 << " + ";
    }
    out << '(' << (n > 0 ? at(0) : 0.0) << ")*x";
    out.endl();
}

double polynom::CalculatePoly(double x) const {
    double sum = 0.0;
    for (int i = n - 1; i >= 0; --i) {
        sum += std::pow(x, static_cast<double>(i)) * at(i);
    }
    return sum;
}

template <class Op>
polynom& polynom::combine(const polynom& other, Op op) {
    if (other.n > n || koef.empty()) {
        *this = polynom(*this, std::max(n, other.n));
    }
    for (int i = 0; i < other.n; ++i) {
        koef[static_cast<std::size_t>(i)] = op(koef[static_cast<std::size_t>(i)], other.at(i));
    }
    return *this;
}

polynom& polynom::operator+=(const polynom& other) {
    return combine(other, std::plus<>());
}
polynom& polynom::operator-=(const polynom& other) {
    return combine(other, std::minus<>());
}

polynom polynom::operator+(const polynom& other) const {
    polynom sum(*this, std::max(n, other.n));
    sum += other;
    return sum;
}

polynom polynom::operator-(const polynom& other) const {
    polynom difference(*this, std::max(n, other.n));
    difference -= other;
    return difference;
}

void polynom::SetKoef(int i, double value) {
    if (i < 0 || i >= n) {
        throw std::out_of_range("no such coefficient");
    }
    if (koef.empty()) {
        koef = zeros(n);
    }
    koef[static_cast<std::size_t>(i)] = value;
}
