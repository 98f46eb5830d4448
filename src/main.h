// The run that main() makes, for callers in the same process: the tests and the fuzzer.
#ifndef POLYNOM_MAIN_H
#define POLYNOM_MAIN_H

struct Console;
class TextOut;

// Exit statuses.
enum : int {
    status_ok = 0,
    status_input_failed = 1,
    status_output_failed = 2,
    status_out_of_memory = 3,
    status_bad_argument = 4,
};

// One whole run on `con`; `pause` is called after the last line, while the polynomials are still
// held, and may be null. Returns the exit status, having reported any failure on con.err.
int run(Console& con, void (*pause)(TextOut&));

#endif  // POLYNOM_MAIN_H
