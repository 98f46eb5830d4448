// The worked example: what a user types for two polynomials, prompt by prompt, and what the
// program writes for it; with the dialogue's words that the tests look for.
#ifndef POLYNOM_TESTS_WORKED_EXAMPLE_H
#define POLYNOM_TESTS_WORKED_EXAMPLE_H

#include <iterator>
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
// documents' sessions are checked against it by worked_example_test.cpp, and written from it by
// the target `worked_example_documents`): a new line in the dialogue is one more part here,
// wherever it comes.
struct SessionPart {
    enum Side { writes, types } side;
    std::string_view text;  // what is typed without the Enter that ends it; line ends as LF
};

// The two polynomials entered: 3x^2 + 2x + 1, then x^3 - x + 4.
inline constexpr SessionPart example_entry[] = {
    {SessionPart::writes, order_prompt},     {SessionPart::types, "2"},
    {SessionPart::writes, "Enter [ 2 ] = "}, {SessionPart::types, "3"},
    {SessionPart::writes, "Enter [ 1 ] = "}, {SessionPart::types, "2"},
    {SessionPart::writes, "Enter [ 0 ] = "}, {SessionPart::types, "1"},
    {SessionPart::writes, order_prompt},     {SessionPart::types, "3"},
    {SessionPart::writes, "Enter [ 3 ] = "}, {SessionPart::types, "1"},
    {SessionPart::writes, "Enter [ 2 ] = "}, {SessionPart::types, "0"},
    {SessionPart::writes, "Enter [ 1 ] = "}, {SessionPart::types, "-1"},
    {SessionPart::writes, "Enter [ 0 ] = "}, {SessionPart::types, "4"},
};

// The rest of the run, once both are entered. What it types is the same whatever the
// polynomials are: complete_run() below ends every test's own polynomials with it.
inline constexpr SessionPart example_after_entry[] = {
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

// The whole session: the entry, then the rest.
inline const std::vector<SessionPart> example_session = [] {
    std::vector<SessionPart> parts(std::begin(example_entry), std::end(example_entry));
    parts.insert(parts.end(), std::begin(example_after_entry), std::end(example_after_entry));
    return parts;
}();

// What `parts` type, each answer followed by `line_end`.
template <class Parts>
std::string typed_in(const Parts& parts, std::string_view line_end = "\n") {
    std::string typed;
    for (const SessionPart& part : parts) {
        if (part.side == SessionPart::types) {
            typed.append(part.text).append(line_end);
        }
    }
    return typed;
}

// What `parts` write, as a pipe receives it: without the echo of what they type.
template <class Parts>
std::string written_in(const Parts& parts) {
    std::string written;
    for (const SessionPart& part : parts) {
        if (part.side == SessionPart::writes) {
            written.append(part.text);
        }
    }
    return written;
}

// The typing of a complete run whose polynomials a test spells out itself, in `polynomials`:
// that text, a line end after it where it has none, then every answer that the rest of the run
// asks for, each a line ended by `line_end`.
inline std::string complete_run(std::string_view polynomials, std::string_view line_end = "\n") {
    std::string typed(polynomials);
    if (!typed.empty() && typed.back() != '\n' && typed.back() != '\r') {
        typed.append(line_end);
    }
    return typed + typed_in(example_after_entry, line_end);
}

// The typing of the two polynomials alone, one answer a line.
inline const std::string example_entry_input = typed_in(example_entry);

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
inline const std::string example_input = typed_in(example_session);

// The dialogue when the input comes from a pipe: what the program writes, without the echo.
inline const std::string example_output = written_in(example_session);

#endif  // POLYNOM_TESTS_WORKED_EXAMPLE_H
