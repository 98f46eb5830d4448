// What the number tests compare with: the recorded tables pin the behaviour of GCC's libstdc++ on
// glibc on every platform, and where the library is that one the live standard streams are the
// reference too, for the differential tests over generated inputs.
#ifndef POLYNOM_TESTS_LIVE_STREAMS_H
#define POLYNOM_TESTS_LIVE_STREAMS_H

#include <cstdint>
#include <cstring>

#if defined(__GLIBCXX__) && defined(__GLIBC__)
#define POLYNOM_LIVE_STREAMS_ARE_THE_REFERENCE 1
inline constexpr bool live_streams_are_the_reference = true;
#else
inline constexpr bool live_streams_are_the_reference = false;
#endif

// The double whose bits are `b`.
inline double from_bits(std::uint64_t b) {
    double v = 0;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

#endif  // POLYNOM_TESTS_LIVE_STREAMS_H
