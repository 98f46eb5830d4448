// The worked example: what a user types for two polynomials, and the dialogue written for it
// when the input comes from a pipe (so without the echo of the typing).
#ifndef POLYNOM_TESTS_WORKED_EXAMPLE_H
#define POLYNOM_TESTS_WORKED_EXAMPLE_H

// 3x^2 + 2x + 1, then x^3 - x + 4.
inline constexpr const char* example_input = "2\n3\n2\n1\n3\n1\n0\n-1\n4\n";

inline constexpr const char* example_output =
    " -> Vvedit poryadok [n>=2]: Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = "
    " -> Vvedit poryadok [n>=2]: Enter [ 3 ] = Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = "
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

#endif  // POLYNOM_TESTS_WORKED_EXAMPLE_H
