// The worked example: what a user types for two polynomials, prompt by prompt, and what the
// program writes for it; with the dialogue's words that the tests look for.
#ifndef POLYNOM_TESTS_WORKED_EXAMPLE_H
#define POLYNOM_TESTS_WORKED_EXAMPLE_H

#include <string>
#include <string_view>

// The prompt for a polynomial's order, and the text of the wait for a key.
inline constexpr std::string_view order_prompt = " -> Vvedit poryadok [n>=2]: ";
inline constexpr std::string_view wait_text = "Press any key to continue . . . ";

struct ExampleStep {
    std::string_view prompt;
    std::string_view answer;  // without the Enter that ends it
};

// 3x^2 + 2x + 1, then x^3 - x + 4.
inline constexpr ExampleStep example_steps[] = {
    {order_prompt, "2"},     {"Enter [ 2 ] = ", "3"},  {"Enter [ 1 ] = ", "2"},
    {"Enter [ 0 ] = ", "1"}, {order_prompt, "3"},      {"Enter [ 3 ] = ", "1"},
    {"Enter [ 2 ] = ", "0"}, {"Enter [ 1 ] = ", "-1"}, {"Enter [ 0 ] = ", "4"},
};

// What the program writes after the last answer.
inline constexpr std::string_view example_results =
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
    "\n";

// The screen of a terminal that echoes each answer, its Enter as `line_end`: every prompt and
// its answer, then the results, their line ends as `line_end` too.
inline std::string example_screen(std::string_view line_end) {
    std::string screen;
    for (const ExampleStep& step : example_steps) {
        screen.append(step.prompt).append(step.answer).append(line_end);
    }
    for (const char c : example_results) {
        if (c == '\n') {
            screen.append(line_end);
        } else {
            screen += c;
        }
    }
    return screen;
}

// The whole of the typing, one answer a line.
inline const std::string example_input = [] {
    std::string typed;
    for (const ExampleStep& step : example_steps) {
        typed.append(step.answer).append("\n");
    }
    return typed;
}();

// The dialogue when the input comes from a pipe: the prompts without the echo, then the results.
inline const std::string example_output = [] {
    std::string written;
    for (const ExampleStep& step : example_steps) {
        written.append(step.prompt);
    }
    return written.append(example_results);
}();

#endif  // POLYNOM_TESTS_WORKED_EXAMPLE_H
