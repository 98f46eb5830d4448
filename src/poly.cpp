// The class polynom: console entry with its messages, printing, calculus and arithmetic.
#include "poly.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console.h"
#include "message.h"

namespace {

constexpr int max_order = INT_MAX - 1;  // the count, order + 1, must fit an int

// What is wrong with text rejected at the order's prompt, and what is done about it: a number
// beyond an int's range, or one beyond the largest order, is out of range.
std::string_view order_problem(const TextIn::Rejected& rejected) {
    if (!rejected.out_of_range) {
        return " is not a whole number; rest of line skipped";
    }
    return rejected.text[0] == '-' ? " is out of range; rest of line skipped"
                                   : " is too large an order; rest of line skipped";
}

// What is wrong with text rejected at a coefficient's or X's prompt.
std::string_view coefficient_problem(const TextIn::Rejected& rejected) {
    if (rejected.out_of_range) {
        return " is too large for a double; rest of line skipped";
    }
    return rejected.decimal_comma ? " is not a number: use a point, as in 1.5; rest of line skipped"
                                  : " is not a number; rest of line skipped";
}

// Reports text rejected at a prompt, quoted, and drops the rest of its line.
void refuse(Console& con, const TextIn::Rejected& rejected, std::string_view problem) {
    report(con, Message{"", rejected.text, problem, true});
    con.in.skip_line();
}

// Asks with `prompt` until a number is read; text that is not one is refused as `problem` says.
template <class T, class Prompt>
T ask(Console& con, Prompt prompt, std::string_view (*problem)(const TextIn::Rejected&)) {
    for (;;) {
        prompt();
        T value{};
        if (con.in.read(value)) {
            return value;
        }
        refuse(con, con.in.rejected(), problem(con.in.rejected()));
    }
}

// Storage for `count` coefficients, all 0. A count beyond what a vector can hold is a storage
// request that cannot be met, as std::bad_alloc says, not a length_error: the run reports both
// the same way, with one catch.
Coefficients zeros(int count) {
    if (count < 0) {
        throw std::length_error("a polynomial cannot have a negative number of coefficients");
    }
    const auto size = static_cast<std::size_t>(count);
    if (size > Coefficients().max_size()) {
        throw std::bad_alloc();
    }
    return Coefficients(size);
}

// Gives the storage back at once; clear() would keep it.
void release(Coefficients& storage) {
    Coefficients().swap(storage);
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
            con, [&] { con.out << " -> Vvedit poryadok [n>=2]: "; }, order_problem);
        if (order > max_order) {
            const TextIn::Rejected& rejected = con.in.refuse_last_number();
            refuse(con, rejected, order_problem(rejected));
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
    Coefficients entered;
    entered.reserve(std::min(count, std::size_t{1} << 20));
    for (text::Countdown i(n - 1); i.value() >= 0; i.step()) {
        const auto value = ask<double>(
            con, [&] { con.out.put("Enter [ ", i, " ] = "); }, coefficient_problem);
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
        con, [&] { con.out << " -> Enter X : "; }, coefficient_problem);
}

// Each term loop runs on the exponent that it writes, as text and as the count of the loop, and
// writes with a writer of its own, so that its state stays in registers. It walks its values
// with a pointer (a Descent) and has the writer read each only once there is room for its term,
// so that no value is held across the check for room.
polynom::Descent polynom::descent(int top) const {
    static constexpr double zero = 0.0;
    if (koef.empty()) {
        return Descent{&zero, 0};
    }
    return Descent{koef.data() + top, 1};
}

void polynom::ShowPoly(TextOut& out) const {
    {
        Descent value = descent(std::max(n - 1, 0));
        TextOut::Writer terms(out);
        for (text::Countdown i(std::max(n - 1, 0)); i.value() > 0; i.step(), value.next()) {
            terms.put('(', deferred([here = value.here] { return *here; }), ")*x^", i, " + ");
        }
        terms.put('(', GetKoef(0), ')');
    }
    out.endl();
}

void polynom::CalculatePoh(TextOut& out) const {
    out << " -> Pohidna = ";
    if (n < 2) {
        out << "(0)";  // a constant, or nothing at all: the derivative is 0
    } else {
        Descent value = descent(n - 1);
        TextOut::Writer terms(out);
        for (text::Countdown e(n - 2); e.value() > 0; e.step(), value.next()) {  // from x^(e + 1)
            const int i = e.value() + 1;
            terms.put('(',
                      deferred([i, here = value.here] { return static_cast<double>(i) * *here; }),
                      ")*x^", e, " + ");
        }
        terms.put('(', GetKoef(1), ')');
    }
    out.endl();
}

void polynom::CalculatePer(TextOut& out) const {
    out << " -> Pervisna = ";
    {
        Descent value = descent(std::max(n - 1, 0));
        TextOut::Writer terms(out);
        for (text::Countdown e(n); e.value() > 1; e.step(), value.next()) {  // from x^(e - 1)
            const int i = e.value();
            terms.put('(',
                      deferred([i, here = value.here] { return *here / static_cast<double>(i); }),
                      ")*x^", e, " + ");
        }
        terms.put('(', GetKoef(0), ")*x");
    }
    out.endl();
}

double polynom::CalculatePoly(double x) const {
    double sum = 0.0;
    for (int i = n - 1; i >= 0; --i) {
        sum += std::pow(x, static_cast<double>(i)) * GetKoef(i);
    }
    return sum;
}

template <class Op>
polynom& polynom::combine(const polynom& other, Op op) {
    if (other.n > n || koef.empty()) {
        *this = polynom(*this, std::max(n, other.n));
    }
    // The other's values, or its zeros while it stores none: 0 is still added, so that -0 + 0
    // gives 0 as it does for stored values.
    const auto apply = [&](auto value_of) {
        for (int i = 0; i < other.n; ++i) {
            const auto at = static_cast<std::size_t>(i);
            koef[at] = op(koef[at], value_of(at));
        }
    };
    if (other.koef.empty()) {
        apply([](std::size_t /*at*/) { return 0.0; });
    } else {
        apply([&other](std::size_t at) { return other.koef[at]; });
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
