// The number writer against the standard stream's default form, over arbitrary doubles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "number_format.h"
#include "number_read.h"

// Turns the input's leading bytes into a double, formats it both ways and aborts when the texts
// differ.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0;
    if (size < sizeof value) {
        return 0;
    }
    // Copied, since data need not be aligned for a double.
    std::memcpy(&value, data, sizeof value);
    char buffer[text::max_number_chars];
    const std::string mine(buffer, text::format_double(buffer, value));
    std::ostringstream theirs;
    theirs << value;
    // Comparing text distinguishes -0 from 0 and lets NaN match itself.
    if (mine != theirs.str()) {
        std::abort();
    }
    return 0;
}
