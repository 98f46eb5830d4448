// A piece of text repeated, for the long texts that the tests make of a few characters.
#ifndef POLYNOM_TESTS_REPEAT_H
#define POLYNOM_TESTS_REPEAT_H

#include <cstddef>
#include <string>
#include <string_view>

// `piece`, `times` times over, end to end.
inline std::string repeat(std::string_view piece, std::size_t times) {
    std::string all;
    all.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        all += piece;
    }
    return all;
}

#endif
