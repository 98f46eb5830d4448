// A console made of string streams, for running the dialogue in-process.
#ifndef POLYNOM_TESTS_DIALOGUE_H
#define POLYNOM_TESTS_DIALOGUE_H

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "byte_stream.h"
#include "console.h"
#include "main.h"
#include "poly.h"
#include "stream_errors.h"
#include "text_in.h"
#include "text_out.h"

// Where a dialogue's messages go: to its `errors`, apart from what it writes, or to its `output`,
// after what it has written, as a terminal or a log file shows both.
enum class Messages { apart, on_the_screen };

struct Dialogue {
    explicit Dialogue(std::string typed, std::size_t buffer_size = std::size_t{1} << 16)
        : Dialogue(std::move(typed), nullptr, Messages::apart, buffer_size) {}
    Dialogue(std::string typed, Messages messages, std::size_t buffer_size = std::size_t{1} << 16)
        : Dialogue(std::move(typed), nullptr, messages, buffer_size) {}
    // The messages to a stream of the test's own.
    Dialogue(std::string typed, std::ostream& messages,
             std::size_t buffer_size = std::size_t{1} << 16)
        : Dialogue(std::move(typed), &messages, Messages::apart, buffer_size) {}

    // Everything written so far.
    std::string written() {
        // Text still in out's buffer would be missing from output.
        out.flush();
        return output.str();
    }

    std::istringstream input;
    std::ostringstream output;
    std::ostringstream errors;
    StreamSource source{input};
    StreamSink sink{output};
    TextIn in;
    TextOut out;
    Console con;

  private:
    Dialogue(std::string typed, std::ostream* messages_to, Messages messages,
             std::size_t buffer_size)
        : input(std::move(typed)),
          in(source, buffer_size),
          out(sink, buffer_size),
          con{in, out,
              messages_to != nullptr        ? *messages_to
              : messages == Messages::apart ? static_cast<std::ostream&>(errors)
                                            : output} {
        in.tie(&out);
    }
};

// Element i is GetKoef(i), for i below GetN().
inline std::vector<double> coefficients(const polynom& p) {
    std::vector<double> all;
    for (int i = 0; i < p.GetN(); ++i) {
        all.push_back(p.GetKoef(i));
    }
    return all;
}

#endif  // POLYNOM_TESTS_DIALOGUE_H
