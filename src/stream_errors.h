// The failures of the console streams, thrown through the dialogue to the run, which reports each
// with its exit status.
#ifndef POLYNOM_STREAM_ERRORS_H
#define POLYNOM_STREAM_ERRORS_H

#include <stdexcept>

// The input can give no more numbers while one is still needed: it has ended, a read of it has
// failed, or it is text of a kind that cannot be read as numbers (UTF-16).
class input_failed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The output could not be written; what was written so far may be incomplete.
class output_failed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One number of the input is too long to be held in memory.
class number_too_long : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

#endif  // POLYNOM_STREAM_ERRORS_H
