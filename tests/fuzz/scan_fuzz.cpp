// The number reader against the standard stream's extraction: the same acceptance, the same
// value and the same rest, for integers and doubles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "poly.h"

namespace {

template <class T>
void compare(const std::string& s) {
    T mine{};
    text::ScanResult r{};
    if constexpr (std::is_same_v<T, int>) {
        r = text::scan_int(s.data(), s.data() + s.size(), true, mine);
    } else {
        r = text::scan_double(s.data(), s.data() + s.size(), true, mine);
    }
    std::istringstream is(s);
    T theirs{};
    is >> std::noskipws >> theirs;
    const bool ok = !is.fail();
    is.clear();
    const std::string rest{std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
    const bool same_value = !ok || std::memcmp(&mine, &theirs, sizeof mine) == 0;
    if (r.status == text::Scan::more || (r.status == text::Scan::ok) != ok ||
        static_cast<std::size_t>(r.end - s.data()) != s.size() - rest.size() || !same_value) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    compare<int>(s);
    compare<double>(s);
    return 0;
}
