// The whole run fed arbitrary bytes as standard input: it must end, with output bounded by a
// small multiple of the input, and without a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "dialogue.h"
#include "sinks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream typed(std::string(reinterpret_cast<const char*>(data), size));
    StreamSource source(typed);
    CountingSink sink;
    std::ostringstream errors;
    {
        TextIn in(source, 16);  // a small buffer: numbers cross its end often
        TextOut out(sink, 64);
        in.tie(&out);
        Console con{in, out, errors};
        const int status = run(con, nullptr);
        if (status != status_ok && status != status_input_failed) {
            std::abort();  // neither a complete run nor input that ended
        }
        out.flush();
    }
    // Each typed coefficient is written at most six times, each time in at most 50 characters,
    // and a repeated prompt needs at least two typed characters.
    if (sink.written > 200 * size + 1024 || errors.str().size() > 100 * size + 1024) {
        std::abort();
    }
    return 0;
}
