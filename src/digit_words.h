// The number text's words: up to eight characters held in one integer, so that the formatters
// build a number's text in registers and write it with a single store, and the table of the
// two-digit words "00" to "99".
#ifndef POLYNOM_DIGIT_WORDS_H
#define POLYNOM_DIGIT_WORDS_H

#include <array>
#include <cstdint>
#include <cstring>

namespace text::detail {

// Eight characters, the first in the lowest byte. Words are built and taken apart by shifts,
// so the same code serves either byte order.
using Word = std::uint64_t;

constexpr Word char_word(char c) {
    return static_cast<unsigned char>(c);
}

// The first eight characters of `s` as a word.
constexpr Word word_of(const char (&s)[9]) {
    Word word = 0;
    for (int i = 7; i >= 0; --i) {
        word = word << 8 | char_word(s[i]);
    }
    return word;
}

constexpr std::array<std::uint16_t, 100> make_pair_words() {
    std::array<std::uint16_t, 100> words{};
    for (unsigned i = 0; i < 100; ++i) {
        words[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    }
    return words;
}

// The two digits of 0 to 99 as words, the tens first: "00" to "99".
inline constexpr std::array<std::uint16_t, 100> pair_words = make_pair_words();

// The two digits of `pair`, 0 to 99, the tens first.
inline Word pair_word(unsigned pair) {
    return pair_words[pair];
}

// The eight digits of `value`, below 10^8, with leading zeros.
inline Word eight_digits_word(unsigned value) {
    const unsigned high = value / 10000;
    const unsigned low = value % 10000;
    return pair_word(high / 100) | pair_word(high % 100) << 16 | pair_word(low / 100) << 32 |
           pair_word(low % 100) << 48;
}

// The digits of `value`, below 10^8, without leading zeros; `count` is set to how many.
inline Word digits_word(unsigned value, int& count) {
    if (value < 10000) {
        count = value < 100 ? (value < 10 ? 1 : 2) : (value < 1000 ? 3 : 4);
    } else {
        count = value < 1000000 ? (value < 100000 ? 5 : 6) : (value < 10000000 ? 7 : 8);
    }
    return eight_digits_word(value) >> (8 * (8 - count));
}

// A word as memory holds it: the first character in the lowest byte on either byte order. The
// test of the byte order is decided by the compiler.
inline Word in_memory_order(Word word) {
    const Word one = 1;
    unsigned char lowest_first = 0;
    std::memcpy(&lowest_first, &one, 1);
    if (lowest_first == 1) {
        return word;
    }
    Word reversed = 0;
    for (int i = 0; i < 8; ++i) {
        reversed = reversed << 8 | (word >> (8 * i) & 0xff);
    }
    return reversed;
}

// Writes the eight characters of `word` to out[0] ... out[7].
inline void store_word(char* out, Word word) {
    word = in_memory_order(word);
    std::memcpy(out, &word, sizeof word);
}

// The eight characters in[0] ... in[7] as a word.
inline Word load_word(const char* in) {
    Word word = 0;
    std::memcpy(&word, in, sizeof word);
    return in_memory_order(word);
}

// How many zero bits end and start a word that is not 0.
inline int trailing_zero_bits(Word word) {
#if defined(__GNUC__)
    return __builtin_ctzll(word);
#else
    int count = 0;
    for (; (word & 1) == 0; word >>= 1) {
        ++count;
    }
    return count;
#endif
}
inline int leading_zero_bits(Word word) {
#if defined(__GNUC__)
    return __builtin_clzll(word);
#else
    int count = 0;
    for (; (word >> 63) == 0; word <<= 1) {
        ++count;
    }
    return count;
#endif
}

}  // namespace text::detail

#endif  // POLYNOM_DIGIT_WORDS_H
