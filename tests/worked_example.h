// The worked example: what a user types for two polynomials, prompt by prompt, and what the
// program writes for it; with the dialogue's words that the tests look for.
#ifndef POLYNOM_TESTS_WORKED_EXAMPLE_H
#define POLYNOM_TESTS_WORKED_EXAMPLE_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "line_ends.h"

// The prompt for a polynomial's order, and the text of the wait for a key.
inline constexpr std::string_view order_prompt = " -> Vvedit poryadok [n>=2]: ";
inline constexpr std::string_view wait_text = "Press any key to continue . . . ";

// The worked example as one session, in order: what the program writes and what the user types.
// Every test and document that shows a session derives it from here (the data files and the
// documents' sessions are checked against it by worked_example_test.cpp): a new line in the
// dialogue is one more part here, wherever it comes.
struct SessionPart {
    enum Side { writes, types } side;
    std::string_view text;  // what is typed without the Enter that ends it; line ends as LF
};

// 3x^2 + 2x + 1, then x^3 - x + 4.
inline constexpr SessionPart example_session[] = {
    {SessionPart::writes, order_prompt},
    {SessionPart::types, "2"},
    {SessionPart::writes, "Enter [ 2 ] = "},
    {SessionPart::types, "3"},
    {SessionPart::writes, "Enter [ 1 ] = "},
    {SessionPart::types, "2"},
    {SessionPart::writes, "Enter [ 0 ] = "},
    {SessionPart::types, "1"},
    {SessionPart::writes, order_prompt},
    {SessionPart::types, "3"},
    {SessionPart::writes, "Enter [ 3 ] = "},
    {SessionPart::types, "1"},
    {SessionPart::writes, "Enter [ 2 ] = "},
    {SessionPart::types, "0"},
    {SessionPart::writes, "Enter [ 1 ] = "},
    {SessionPart::types, "-1"},
    {SessionPart::writes, "Enter [ 0 ] = "},
    {SessionPart::types, "4"},
    {SessionPart::writes,
     "(3)*x^2 + (2)*x^1 + (1)\n"
     "(1)*x^3 + (0)*x^2 + (-1)*x^1 + (4)\n"
     "\n"
     " -> Pohidna = (6)*x^1 + (2)\n"
     " -> Pervisna = (1)*x^3 + (1)*x^2 + (1)*x\n"
     "\n"
     "\n"
     "p3 = (p1+p2) = (1)*x^3 + (3)*x^2 + (1)*x^1 + (5)\n"
     "p3 = (p1-p2) = (-1)*x^3 + (3)*x^2 + (3)*x^1 + (-3)\n"
     "\n"
     "\n"},
};

// One answer of the session: all that the program wrote since the answer before (`written`,
// which ends with the prompt), the prompt alone (its last line), and the answer.
struct ExampleStep {
    std::string written;
    std::string prompt;
    std::string answer;  // without the Enter that ends it
};

// Each answer of the session in turn.
inline const std::vector<ExampleStep> example_steps = [] {
    std::vector<ExampleStep> steps;
    std::string written;
    for (const SessionPart& part : example_session) {
        if (part.side == SessionPart::writes) {
            written += part.text;
            continue;
        }
        const std::size_t line = written.rfind('\n');
        std::string prompt = line == std::string::npos ? written : written.substr(line + 1);
        steps.push_back({written, std::move(prompt), std::string(part.text)});
        written.clear();
    }
    return steps;
}();

// What the program writes after the last answer.
inline const std::string example_results = [] {
    std::string written;
    for (const SessionPart& part : example_session) {
        written = part.side == SessionPart::writes ? written + std::string(part.text) : "";
    }
    return written;
}();

// The screen of a terminal that echoes each answer, its Enter as `line_end`: what the program
// writes and each answer, every line end as `line_end`.
inline std::string example_screen(std::string_view line_end) {
    std::string screen;
    for (const SessionPart& part : example_session) {
        screen += with_line_ends(part.text, line_end);
        if (part.side == SessionPart::types) {
            screen.append(line_end);
        }
    }
    return screen;
}

// The whole of the typing, one answer a line.
inline const std::string example_input = [] {
    std::string typed;
    for (const SessionPart& part : example_session) {
        if (part.side == SessionPart::types) {
            typed.append(part.text).append("\n");
        }
    }
    return typed;
}();

// The dialogue when the input comes from a pipe: what the program writes, without the echo.
inline const std::string example_output = [] {
    std::string written;
    for (const SessionPart& part : example_session) {
        if (part.side == SessionPart::writes) {
            written.append(part.text);
        }
    }
    return written;
}();

#endif  // POLYNOM_TESTS_WORKED_EXAMPLE_H
