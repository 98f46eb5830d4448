// The number reader against the standard stream's extraction: the same acceptance, the same
// value and the same rest, for integers and doubles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "readings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    if (!scan<int>(s).same_as(extract<int>(s)) || !scan<double>(s).same_as(extract<double>(s))) {
        std::abort();
    }
    return 0;
}
