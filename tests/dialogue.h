// A console made of string streams, for running the dialogue in-process.
#ifndef POLYNOM_TESTS_DIALOGUE_H
#define POLYNOM_TESTS_DIALOGUE_H

#include <sstream>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "console.h"
#include "main.h"
#include "poly.h"
#include "stream_errors.h"
#include "text_in.h"
#include "text_out.h"

struct Dialogue {
    explicit Dialogue(std::string typed, std::size_t buffer_size = std::size_t{1} << 16)
        : input(std::move(typed)), in(source, buffer_size), out(sink, buffer_size) {
        in.tie(&out);
    }

    // Everything written so far.
    std::string written() {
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
    Console con{in, out, errors};
};

inline std::vector<double> coefficients(const polynom& p) {
    std::vector<double> all;
    for (int i = 0; i < p.GetN(); ++i) {
        all.push_back(p.GetKoef(i));
    }
    return all;
}

#endif  // POLYNOM_TESTS_DIALOGUE_H
