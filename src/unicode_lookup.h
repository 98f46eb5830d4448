// The lookup in the Unicode tables of unicode_tables.h, shared by the messages and the line
// editor's cells: a binary search that allocates nothing, and the check, at compile time, that a
// table is sorted as the search needs.
#ifndef POLYNOM_UNICODE_LOOKUP_H
#define POLYNOM_UNICODE_LOOKUP_H

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "unicode_tables.h"

namespace unicode {

// Whether each range of `ranges` ends before the next one starts, as the search needs.
template <std::size_t N>
constexpr bool sorted_apart(const Range (&ranges)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (ranges[i].first > ranges[i].last || (i != 0 && ranges[i - 1].last >= ranges[i].first)) {
            return false;
        }
    }
    return true;
}
static_assert(sorted_apart(hidden) && sorted_apart(wide) && sorted_apart(combining),
              "the Unicode tables must be sorted ranges apart from each other");

// Whether `c` is in one of `ranges`.
template <std::size_t N>
bool in(const Range (&ranges)[N], char32_t c) {
    const Range* const last = std::end(ranges);
    const Range* const found = std::lower_bound(
        std::begin(ranges), last, c, [](const Range& r, char32_t v) { return r.last < v; });
    return found != last && found->first <= c;
}

}  // namespace unicode

#endif  // POLYNOM_UNICODE_LOOKUP_H
