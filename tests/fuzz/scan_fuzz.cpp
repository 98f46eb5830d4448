// The number reader against the standard stream's extraction: the same acceptance, the same
// value and the same rest, for integers and doubles; and read as a whole token, a number exactly
// when the extraction takes all of it; and the reader's shortcut, which reads it straight from
// a buffer when white space follows, the same as the token read whole.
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
    // The same text as a whole token: a number exactly when the extraction takes all of it, and
    // never let go of early while it can still be one.
    const WholeReading<int> whole_int = read_whole<int>(s);
    const WholeReading<double> whole_double = read_whole<double>(s);
    if (!whole_int.agrees_with(s, extract<int>(s)) ||
        !whole_double.agrees_with(s, extract<double>(s)) || !whole_int.started_all_the_way(s) ||
        !whole_double.started_all_the_way(s)) {
        std::abort();
    }
    // The reader's shortcut, with white space after the text: the same number as the token read
    // whole.
    if (!shortcut_agrees<int>(s) || !shortcut_agrees<double>(s)) {
        std::abort();
    }
    return 0;
}
