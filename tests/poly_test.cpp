// The class through its public face: printing, calculus, arithmetic, copies and console entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "dialogue.h"
#include "exit_status.h"
#include "messages.h"
#include "sinks.h"
#include "worked_example.h"

namespace {

// Runs one printing form through a Dialogue that has no input and returns the text it wrote. The
// parameter's type makes a name such as &polynom::ShowPoly mean the form that takes a TextOut, so
// one helper serves all three lines.
std::string shown(const polynom& p, void (polynom::*show)(TextOut&) const) {
    Dialogue d("");
    (p.*show)(d.out);
    return d.written();
}

// One polynomial and the exact text expected of each printing form, newline included. Index i of
// the vector is the coefficient of x^i, while the printed lines run from the highest power down.
struct Lines {
    std::vector<double> lowest_first;
    const char* poly;
    const char* derivative;
    const char* antiderivative;
};

// Builds a polynomial whose count is the length of the list: {1, 2, 3} gives 3x^2 + 2x + 1. An
// empty list gives a polynomial of count 0, on which the loop does nothing.
polynom from(const std::vector<double>& lowest_first) {
    polynom p(static_cast<int>(lowest_first.size()));
    for (int i = 0; i < p.GetN(); ++i) {
        p.SetKoef(i, lowest_first[static_cast<std::size_t>(i)]);
    }
    return p;
}

TEST(PolynomLines, PolynomialDerivativeAndAntiderivative) {
    // The derivative's coefficient at x^e is (e + 1) * a[e + 1], the antiderivative's is a[e - 1]
    // / e. So {4, -1, 0, 1} integrates to 1/4, 0/3, -1/2 and 4/1 from x^4 down. A constant and the
    // empty polynomial both still print one term, (0), as their derivative.
    const Lines cases[] = {
        {{1, 2, 3},
         "(3)*x^2 + (2)*x^1 + (1)\n",
         " -> Pohidna = (6)*x^1 + (2)\n",
         " -> Pervisna = (1)*x^3 + (1)*x^2 + (1)*x\n"},
        // Zero coefficients are written like any other, the leading one included.
        {{0, 0, 0},
         "(0)*x^2 + (0)*x^1 + (0)\n",
         " -> Pohidna = (0)*x^1 + (0)\n",
         " -> Pervisna = (0)*x^3 + (0)*x^2 + (0)*x\n"},
        {{4, -1, 0, 1},
         "(1)*x^3 + (0)*x^2 + (-1)*x^1 + (4)\n",
         " -> Pohidna = (3)*x^2 + (0)*x^1 + (-1)\n",
         " -> Pervisna = (0.25)*x^4 + (0)*x^3 + (-0.5)*x^2 + (4)*x\n"},
        // Six significant digits, general notation, the sign inside the parentheses.
        {{2.0, -1.5, 1234567.0},
         "(1.23457e+06)*x^2 + (-1.5)*x^1 + (2)\n",
         " -> Pohidna = (2.46913e+06)*x^1 + (-1.5)\n",
         " -> Pervisna = (411522)*x^3 + (-0.75)*x^2 + (2)*x\n"},
        {{0.0001, 1e-5, 1.0 / 3},
         "(0.333333)*x^2 + (1e-05)*x^1 + (0.0001)\n",
         " -> Pohidna = (0.666667)*x^1 + (1e-05)\n",
         " -> Pervisna = (0.111111)*x^3 + (5e-06)*x^2 + (0.0001)*x\n"},
        // Counts below those of a run, which only the constructor makes.
        {{5, 7}, "(7)*x^1 + (5)\n", " -> Pohidna = (7)\n", " -> Pervisna = (3.5)*x^2 + (5)*x\n"},
        {{-3}, "(-3)\n", " -> Pohidna = (0)\n", " -> Pervisna = (-3)*x\n"},
        {{}, "(0)\n", " -> Pohidna = (0)\n", " -> Pervisna = (0)*x\n"},
    };
    for (const Lines& c : cases) {
        SCOPED_TRACE(c.poly);
        const polynom p = from(c.lowest_first);
        EXPECT_EQ(shown(p, &polynom::ShowPoly), c.poly);
        EXPECT_EQ(shown(p, &polynom::CalculatePoh), c.derivative);
        EXPECT_EQ(shown(p, &polynom::CalculatePer), c.antiderivative);
        EXPECT_EQ(coefficients(p), c.lowest_first) << "printing changed the polynomial";
    }
}

// Long lines through the smallest buffer, flushed many times inside each line, read as the plain
// stream chain writes them.
TEST(PolynomLines, LongLinesThroughTheSmallestBufferAreWhole) {
    std::vector<double> lowest_first;
    for (int i = 0; i < 500; ++i) {
        // Every seventh coefficient is zero; the others run from -0.31125 at index 1 to 0.31125 at
        // index 499, so the terms differ in sign and in printed length and meet the buffer's end
        // at varied places.
        lowest_first.push_back(i % 7 == 0 ? 0.0 : (i - 250) * 1.25e-3);
    }
    const polynom p = from(lowest_first);
    std::ostringstream expected;
    // Writes the terms from x^high down to x^1, then the constant with no power. `value` maps an
    // exponent to its coefficient, so the same loop gives both the polynomial and its derivative.
    const auto terms = [&](const char* start, int high, auto value, const char* last) {
        expected << start;
        for (int e = high; e > 0; --e) {
            expected << '(' << value(e) << ")*x^" << e << " + ";
        }
        expected << '(' << value(0) << ')' << last << '\n';
    };
    const auto at = [&](int i) { return lowest_first[static_cast<std::size_t>(i)]; };
    terms("", 499, at, "");
    terms(
        " -> Pohidna = ", 498, [&](int e) { return (e + 1) * at(e + 1); }, "");
    // The antiderivative does not fit `terms`: it has no constant, and its last term is written
    // ")*x", without "^1". Its powers start at 500, one above the polynomial's highest.
    expected << " -> Pervisna = ";
    for (int e = 500; e > 1; --e) {
        expected << '(' << at(e - 1) / e << ")*x^" << e << " + ";
    }
    expected << '(' << at(0) << ")*x\n";
    std::ostringstream written;
    StreamSink sink(written);
    TextOut out(sink, TextOut::least_buffer_size);
    p.ShowPoly(out);
    p.CalculatePoh(out);
    p.CalculatePer(out);
    // Nothing flushes `out` between the last printing call and this comparison, so it holds only
    // if printing leaves no text waiting in the buffer.
    EXPECT_EQ(written.str(), expected.str());
}

// After EnterN alone the count is set and no storage is held: every line reads its zeros.
TEST(PolynomLines, OrderSetWithoutCoefficientsPrintsItsZeros) {
    // The user types an order, not a count: 3 means the powers 0 to 3, hence the count of 4 below.
    Dialogue d("3\n");
    polynom p;
    p.EnterN(d.con);
    ASSERT_EQ(p.GetN(), 4);
    EXPECT_EQ(shown(p, &polynom::ShowPoly), "(0)*x^3 + (0)*x^2 + (0)*x^1 + (0)\n");
    EXPECT_EQ(shown(p, &polynom::CalculatePoh), " -> Pohidna = (0)*x^2 + (0)*x^1 + (0)\n");
    EXPECT_EQ(shown(p, &polynom::CalculatePer),
              " -> Pervisna = (0)*x^4 + (0)*x^3 + (0)*x^2 + (0)*x\n");
}

// Doubling 1e308 exceeds the largest double, about 1.8e308, so the product becomes infinity. The
// term must still be printed, and its neighbour, 1 * 0, is unaffected.
TEST(PolynomLines, OverflowingDerivativeIsWrittenAsInfinity) {
    const polynom p = from({0, 0, 1e308});
    EXPECT_EQ(shown(p, &polynom::CalculatePoh), " -> Pohidna = (inf)*x^1 + (0)\n");
}

// Two operands with their expected sum and their difference, first minus second; all four vectors
// are lowest power first.
struct Arithmetic {
    std::vector<double> first;
    std::vector<double> second;
    std::vector<double> sum;
    std::vector<double> difference;
};

TEST(PolynomArithmetic, SumAndDifferenceTakeTheLongerCount) {
    // The shorter operand counts as zero beyond its end. In the first case the difference is 1-4,
    // 2-(-1), 3-0 and 0-1, that is {-3, 3, 3, -1}: where the second operand is longer, its extra
    // coefficients come out negated. Results are never trimmed, so a leading zero stays in the
    // count.
    const Arithmetic cases[] = {
        // 3x^2 + 2x + 1 and x^3 - x + 4.
        {{1, 2, 3}, {4, -1, 0, 1}, {5, 1, 3, 1}, {-3, 3, 3, -1}},
        // The first longer: its extra coefficients appear unchanged in both.
        {{4, -1, 0, 1}, {1, 2, 3}, {5, 1, 3, 1}, {3, -3, -3, 1}},
        // Equal counts whose leading coefficients cancel keep the full count.
        {{1, 1, 2}, {1, 1, -2}, {2, 2, 0}, {0, 0, 4}},
        {{1, 2, 3}, {}, {1, 2, 3}, {1, 2, 3}},
        {{}, {1, 2, 3}, {1, 2, 3}, {-1, -2, -3}},
        {{}, {}, {}, {}},
    };
    for (const Arithmetic& c : cases) {
        const polynom p = from(c.first);
        const polynom q = from(c.second);
        EXPECT_EQ(coefficients(p + q), c.sum);
        EXPECT_EQ(coefficients(p - q), c.difference);
        EXPECT_EQ(coefficients(p), c.first) << "an operand changed";
        EXPECT_EQ(coefficients(q), c.second) << "an operand changed";

        polynom compound = from(c.first);
        compound += q;
        EXPECT_EQ(coefficients(compound), c.sum);
        // The target is built afresh because += has already changed it; the assignment also
        // replaces a result that may have a different count.
        compound = from(c.first);
        compound -= q;
        EXPECT_EQ(coefficients(compound), c.difference);
    }
}

// `same` refers to p, so the operand changes while the operation is reading it. Each coefficient
// must be read before it is overwritten: {1, 2, 3} doubles to {2, 4, 6}, and subtracting it from
// itself leaves three zeros, not an empty polynomial.
TEST(PolynomArithmetic, OperandMayBeTheTargetItself) {
    polynom p = from({1, 2, 3});
    const polynom& same = p;
    p += same;
    EXPECT_EQ(coefficients(p), (std::vector<double>{2, 4, 6}));
    p -= same;
    EXPECT_EQ(coefficients(p), (std::vector<double>{0, 0, 0}));
}

TEST(PolynomArithmetic, TargetWhoseOrderIsSetButWhoseCoefficientsAreNotYetEntered) {
    // After EnterN alone the count is set and every coefficient reads 0, with no storage yet.
    const polynom q = from({1, 2});
    for (const bool add : {true, false}) {
        SCOPED_TRACE(add ? "+=" : "-=");
        Dialogue d("3\n");
        polynom p;
        p.EnterN(d.con);
        ASSERT_EQ(p.GetN(), 4);
        // The target's count, 4, is the longer one here, so q's two coefficients land on zeros and
        // the upper two stay 0. Vector equality takes -0 and +0 as equal, so the sign of a zero is
        // not checked in this test.
        EXPECT_EQ(coefficients(add ? p + q : p - q),
                  (std::vector<double>{add ? 1.0 : -1.0, add ? 2.0 : -2.0, 0, 0}));
        EXPECT_EQ(coefficients(q - p), (std::vector<double>{1, 2, 0, 0}));
        // The compound forms come last because they change p; the checks above need it in the
        // state that EnterN left.
        if (add) {
            p += q;
        } else {
            p -= q;
        }
        EXPECT_EQ(coefficients(p), (std::vector<double>{add ? 1.0 : -1.0, add ? 2.0 : -2.0, 0, 0}));
    }
}

TEST(PolynomArithmetic, OperandWhoseCoefficientsAreNotYetEnteredAddsItsZeros) {
    // Its zeros are added as stored ones would be: -0 + 0 is +0, and -0 - 0 stays -0.
    Dialogue d("2\n");
    polynom unentered;
    unentered.EnterN(d.con);
    ASSERT_EQ(unentered.GetN(), 3);
    const polynom negative_zero = from({-0.0, 1, 2});
    polynom sum = negative_zero;
    sum += unentered;
    polynom difference = negative_zero;
    difference -= unentered;
    // The binary and the compound form go through the same checks, so an operand without storage
    // may not be skipped in either of them.
    for (const polynom& p : {negative_zero + unentered, sum}) {
        EXPECT_EQ(coefficients(p), (std::vector<double>{0, 1, 2}));
        // The comparison above cannot tell -0 from +0, so the sign is checked by itself here and
        // in the printed line, where -0 would show as (-0).
        EXPECT_FALSE(std::signbit(p.GetKoef(0))) << "-0 + 0 kept -0";
        EXPECT_EQ(shown(p, &polynom::ShowPoly), "(2)*x^2 + (1)*x^1 + (0)\n");
    }
    for (const polynom& p : {negative_zero - unentered, difference}) {
        EXPECT_TRUE(std::signbit(p.GetKoef(0))) << "-0 - 0 gave +0";
        EXPECT_EQ(shown(p, &polynom::ShowPoly), "(2)*x^2 + (1)*x^1 + (-0)\n");
    }
}

TEST(PolynomEvaluation, PowerSumAtAPoint) {
    // For {1, 2, 3} at 2 the sum is 1 + 4 + 12 = 17, and at -1 it is 1 - 2 + 3 = 2. The
    // coefficients, points and values are all exact in binary, which lets the test compare with
    // EXPECT_EQ instead of a tolerance. An empty polynomial is 0 everywhere.
    const struct {
        std::vector<double> lowest_first;
        double x;
        double value;
    } cases[] = {
        {{1, 2, 3}, 2.0, 17.0},     {{1, 2, 3}, 0.0, 1.0},  // 0 to the power 0 is 1
        {{-7, 5, 0, 0}, 0.0, -7.0}, {{1, 2, 3}, -1.0, 2.0},
        {{0, 0, 0, 1}, 0.5, 0.125}, {{}, 3.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(from(c.lowest_first).CalculatePoly(c.x), c.value) << "at " << c.x;
    }
}

TEST(PolynomCopies, NeverShareStorage) {
    polynom original = from({1, 2, 3});

    polynom copy(original);
    // Writing through the copy is what exposes shared storage: the 9 would then appear in the
    // original too.
    copy.SetKoef(0, 9);
    EXPECT_EQ(coefficients(original), (std::vector<double>{1, 2, 3}));

    polynom assigned = from({5, 5, 5, 5, 5});
    assigned = original;  // replaces a longer polynomial with a copy of the source's count
    EXPECT_EQ(coefficients(assigned), (std::vector<double>{1, 2, 3}));
    assigned.SetKoef(2, -1);
    EXPECT_EQ(coefficients(original), (std::vector<double>{1, 2, 3}));

    polynom into_empty;
    into_empty = original;
    EXPECT_EQ(coefficients(into_empty), (std::vector<double>{1, 2, 3}));

    // Self-assignment must keep the values; an assignment that released its own storage before
    // copying would lose the source here.
    polynom& same = original;
    original = same;
    EXPECT_EQ(coefficients(original), (std::vector<double>{1, 2, 3}));

    polynom emptied = from({1, 2});
    // Assigning an empty polynomial must bring the count down to 0 and not leave the old
    // coefficients readable.
    emptied = polynom();
    EXPECT_EQ(emptied.GetN(), 0);
}

TEST(PolynomCopies, MovesLeaveTheSourceEmpty) {
    polynom source = from({1, 2, 3});
    polynom moved(std::move(source));
    EXPECT_EQ(coefficients(moved), (std::vector<double>{1, 2, 3}));
    // A moved-from polynomial has count 0 and still prints as the empty one does, so it can go on
    // being used.
    EXPECT_EQ(source.GetN(), 0);  // NOLINT(bugprone-use-after-move): the moved-from state
    EXPECT_EQ(shown(source, &polynom::ShowPoly), "(0)\n");

    // The target already holds a coefficient, so the move has to replace old contents and not
    // merely fill an empty object.
    polynom target = from({7});
    target = std::move(moved);
    EXPECT_EQ(coefficients(target), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(moved.GetN(), 0);  // NOLINT(bugprone-use-after-move)
}

TEST(PolynomConstruction, CountOfZeros) {
    const polynom p(4);
    EXPECT_EQ(coefficients(p), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(polynom().GetN(), 0);
    // A negative count is refused before it can be turned into a huge unsigned size. SetKoef
    // accepts the indices 0 to count - 1 and never grows the polynomial, so index 2 is already out
    // of range for a count of 2.
    EXPECT_THROW(polynom(-1), std::length_error);
    polynom q(2);
    EXPECT_THROW(q.SetKoef(2, 1.0), std::out_of_range);
    EXPECT_THROW(q.SetKoef(-1, 1.0), std::out_of_range);
}

// ---------------------------------------------------------------------------------------------
// Console entry

TEST(PolynomEntry, OrderBelowTwoIsAskedAgainWithoutComplaint) {
    // The orders 1, 0 and -5 are each asked again and 2 is accepted, which makes four order
    // prompts. The values 3, 2, 1 then go to the indices 2, 1, 0.
    Dialogue d("1\n0\n-5\n2\n3\n2\n1\n");
    polynom p;
    p.CreatePoly(d.con);
    std::string prompts;
    for (int i = 0; i < 4; ++i) {
        prompts += order_prompt;
    }
    EXPECT_EQ(d.written(), prompts + "Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = ");
    EXPECT_EQ(coefficients(p), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(d.errors.str(), "");
}

TEST(PolynomEntry, BadInputIsReportedAndItsLineSkipped) {
    // Each case gives the typed text, the coefficients that must result, how often the order is
    // asked and how many complaints are written. In "-\n+\n2 3 2 1" two orders are refused before
    // 2 is taken: three prompts, two complaints. A refused coefficient does not ask for the order
    // again.
    const struct {
        const char* typed;
        std::vector<double> lowest_first;
        int order_prompts;
        int complaints;
    } cases[] = {
        {"two\n2\n3 2 1\n", {1, 2, 3}, 2, 1},
        {"99999999999\n2 3 2 1\n", {1, 2, 3}, 2, 1},   // beyond a 32-bit integer
        {"2147483647 5\n2 3 2 1\n", {1, 2, 3}, 2, 1},  // its count would not fit
        {"-\n+\n2 3 2 1", {1, 2, 3}, 3, 2},
        {"2 x 7 7\n3 2 1\n", {1, 2, 3}, 1, 1},           // the rest of the bad line goes
        {"2 1e400\n3\n-1e400\n2 1\n", {1, 2, 3}, 1, 2},  // beyond a double
        {"2 inf\nnan\n3 2 1e\n1\n", {1, 2, 3}, 1, 3},
        {"2 3 2 1e+\n1", {1, 2, 3}, 1, 1},
        {"2 .\n3 2 1", {1, 2, 3}, 1, 1},
        // A text only part of which is a number is refused whole.
        {"2 0x1p3\n3 2 1\n", {1, 2, 3}, 1, 1},
        {"2 3 1e5.5\n2 1\n", {1, 2, 3}, 1, 1},
        {"2.5 3 2 1\n2 3 2 1\n", {1, 2, 3}, 2, 1},
        {"2 +3 .5 5.\n", {5, 0.5, 3}, 1, 0},
        {"2 1e-400 -0 007\n", {7, -0.0, 0}, 1, 0},  // underflow reads as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogue d(c.typed);
        polynom p;
        p.CreatePoly(d.con);
        EXPECT_EQ(coefficients(p), c.lowest_first);
        const std::string out = d.written();
        int prompts = 0;
        // The increment moves the search past the start of the last match; without it the same
        // prompt would be found forever.
        for (std::size_t at = 0; (at = out.find(order_prompt, at)) != std::string::npos; ++at) {
            ++prompts;
        }
        EXPECT_EQ(prompts, c.order_prompts);
        const std::string err = d.errors.str();
        // Each complaint is one line, so counting newlines counts complaints.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.complaints) << err;
        if (c.complaints > 0) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test; it covers the first complaint.
            EXPECT_EQ(err.rfind("polynom: ", 0), 0U) << err;
        }
    }
}

TEST(PolynomEntry, TextNotWhollyANumberIsRefusedWholeAndNothingOfItStored) {
    // Each line typed after a refusal gives 3x^2 + 2x + 1; what the refused text held of a number
    // must not be stored anywhere.
    const struct {
        // The message depends on what was being asked: a single decimal comma gets its own message
        // for a coefficient ("1,5"), but the order "2,5" is reported as not whole, and "1,5,3" as
        // not a number. `refused` is the whole text that the message must quote.
        const char* typed;
        messages::Text message;
        const char* refused;
    } cases[] = {
        {"2\n1,5\n3 2 1\n", messages::decimal_comma, "1,5"},
        {"2\n,5 7\n3 2 1\n", messages::decimal_comma, ",5"},
        {"2.5\n2 3 2 1\n", messages::not_whole, "2.5"},
        {"1e5\n2 3 2 1\n", messages::not_whole, "1e5"},
        {"3abc\n2 3 2 1\n", messages::not_whole, "3abc"},
        {"2,5\n2 3 2 1\n", messages::not_whole, "2,5"},
        {"2 0x10\n3 2 1\n", messages::not_a_number, "0x10"},
        {"2 1-2\n3 2 1\n", messages::not_a_number, "1-2"},
        {"2 1,5,3\n3 2 1\n", messages::not_a_number, "1,5,3"},
        {"2 3 2 1e400x\n1\n", messages::not_a_number, "1e400x"},
        {"2 3 2e\n2 1\n", messages::not_a_number, "2e"},
        {"2 3 2\n1+\n1\n", messages::not_a_number, "1+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogue d(c.typed);
        polynom p;
        p.CreatePoly(d.con);
        d.written();
        p.ShowPoly(d.out);
        const std::string out = d.written();
        const std::string printed = "Enter [ 0 ] = (3)*x^2 + (2)*x^1 + (1)\n";
        // written() returns everything since the dialogue began, so the expected tail starts with
        // the last prompt, shown before ShowPoly ran. The min keeps the unsigned subtraction from
        // wrapping when the output is shorter than that tail.
        EXPECT_EQ(out.substr(out.size() - std::min(out.size(), printed.size())), printed);
        EXPECT_EQ(d.errors.str(), messages::line(c.message, c.refused));
    }
}

TEST(PolynomEntry, CoefficientPromptIsRepeatedForTheSameIndex) {
    // 3 goes to index 2; "abc" is refused at index 1, which is asked again and takes 2. A refusal
    // must not use up an index, or later values would shift to lower powers.
    Dialogue d("2\n3\nabc\n2\n1\n");
    polynom p;
    p.CreatePoly(d.con);
    EXPECT_EQ(d.written(), std::string(order_prompt) +
                               "Enter [ 2 ] = Enter [ 1 ] = Enter [ 1 ] = Enter [ 0 ] = ");
    EXPECT_EQ(coefficients(p), (std::vector<double>{1, 2, 3}));
}

TEST(PolynomEntry, InputEndingEarlyThrows) {
    // The input ends at different stages: before any order, after refused orders, with a
    // coefficient still due, after a refused coefficient, and inside an unfinished number. Each
    // must end in input_failed and not in an endless repeat of the prompt.
    const char* const endings[] = {"", "   \n\t", "1\n0\n", "2\n3 2", "2\n3 2 bad\n", "2 3 2 1e"};
    for (const char* typed : endings) {
        SCOPED_TRACE(typed);
        Dialogue d(typed);
        polynom p;
        EXPECT_THROW(p.CreatePoly(d.con), input_failed);
    }
}

TEST(PolynomEntry, HugeOrderCostsNothingUntilItsCoefficientsCome) {
    // This is the largest order whose count, 2147483647, still fits a 32-bit integer. The three
    // values fill the indices 2147483646 to 2147483644, so the last prompt before the input ends
    // is for 2147483643.
    Dialogue d("2147483646\n1 2 3\n");
    polynom p;
    EXPECT_THROW(p.CreatePoly(d.con), input_failed);
    const std::string last = "Enter [ 2147483643 ] = ";
    const std::string out = d.written();
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

#if defined(__linux__) && !defined(POLYNOM_SANITIZED)

// Enters a polynomial from `typed` in a child process whose address space may grow by only
// `room` bytes: 0 when the input ends first, 3 when memory runs out first.
int enter_in_little_memory(const std::string& typed, std::size_t room) {
    // The limit is set in a child because it holds for a whole process, and once the hard limit is
    // lowered an unprivileged process cannot raise it again.
    const pid_t child = fork();
    if (child == 0) {
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        // The first field of statm is the process's total size in pages; multiplied by the page
        // size it gives the address space already in use, to which `room` is added.
        statm >> pages;
        rlimit limit{};
        limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room;
        limit.rlim_max = limit.rlim_cur;
        setrlimit(RLIMIT_AS, &limit);
        std::istringstream input(typed);
        StreamSource source(input);
        CountingSink sink;
        TextIn in(source);
        TextOut out(sink);
        std::ostringstream errors;
        Console con{in, out, errors};
        polynom p;
        try {
            p.CreatePoly(con);
        } catch (const input_failed&) {
            // _exit leaves at once, without running exit handlers or flushing stdio buffers copied
            // from the parent, and keeps the child from going on to run the remaining tests.
            _exit(0);
        } catch (const std::bad_alloc&) {
            _exit(3);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return exit_status(status);
}

TEST(PolynomEntry, HugeOrderReservesOnlyWhatItsValuesNeed) {
    // The whole count of order 2147483646 needs 16 GiB. A million values take 8 MiB at once;
    // past them the storage grows eightfold with the values typed, to 64 MiB here.
    std::string past_the_first_million;
    // The bound is inclusive, so this types 1048577 values, one more than fill the first 8 MiB;
    // that last one forces the storage to grow.
    for (int i = 0; i <= 1 << 20; ++i) {
        past_the_first_million += "1\n";
    }
    for (const std::string& values : {std::string("1 2 3\n"), past_the_first_million}) {
        SCOPED_TRACE(values.size());
        // The 160 MiB of room holds the 64 MiB block even beside the old 8 MiB one, but nowhere
        // near the full count. The result 0 means that the input ran out before the memory did.
        EXPECT_EQ(enter_in_little_memory("2147483646\n" + values, std::size_t{160} << 20), 0);
    }
}

#endif

TEST(PolynomEntry, EnterNThenEnterKoef) {
    Dialogue d("3\n1 0 -1 4\n");
    // Starting from nonzero values makes any that survive EnterN visible. Coefficients are typed
    // from the highest power down, so "1 0 -1 4" reads back lowest first as {4, -1, 0, 1}.
    polynom p = from({9, 9});
    p.EnterN(d.con);
    EXPECT_EQ(p.GetN(), 4);
    EXPECT_EQ(coefficients(p), (std::vector<double>{0, 0, 0, 0})) << "old values outlived EnterN";
    p.EnterKoef(d.con);
    EXPECT_EQ(coefficients(p), (std::vector<double>{4, -1, 0, 1}));
}

TEST(PolynomEntry, EnterXAsksUntilItGetsANumber) {
    // "x" is refused with a message and the prompt is repeated; -2.5e1 is then read as exactly
    // -25. The polynomial is const, as asking for a point changes nothing in it.
    Dialogue d("x\n-2.5e1\n");
    const polynom p;
    EXPECT_EQ(p.EnterX(d.con), -25.0);
    EXPECT_EQ(d.written(), " -> Enter X :  -> Enter X : ");
    EXPECT_NE(d.errors.str(), "");
}

}  // namespace
