// Numbers written as text, exactly as the standard streams write them in the "C" locale: the
// formatters write what `std::ostream <<` writes with default flags. They work on character
// buffers and know nothing of streams; their reading counterpart is number_read.h.
#ifndef POLYNOM_NUMBER_FORMAT_H
#define POLYNOM_NUMBER_FORMAT_H

#include <cstddef>

#include "digit_words.h"

namespace text {

// Room enough for any result of the formatters below.
constexpr std::size_t max_number_chars = 32;

// Write `value` as `std::ostream << value` does with default flags (printf's "%.6g"); returns
// the end of what was written. `out` needs max_number_chars of room, all of which they may
// overwrite.
char* format_double(char* out, double value);
char* format_int(char* out, int value);

// The decimal text of a count that goes down by one at a time, as format_int writes it, kept
// up to date digit by digit: most steps change only the last digit, instead of writing the
// number again. A loop over the count runs on it alone:
//   for (text::Countdown i(n); i.value() >= 0; i.step()) { ... i.value() ... i.write(out) ... }
class Countdown {
  public:
    explicit Countdown(int start) : value_(start) { rewrite(); }  // start: 0 or more

    [[nodiscard]] int value() const { return value_; }

    // The value less one; the value must be 0 or more. Below 0 the count has ended: its value
    // is -1, and its text is not to be written.
    void step() {
        --value_;
        const int last = 8 * (size_ - 1);
        if (size_ <= 8 && (text_ >> last & 0xff) != '0') {
            text_ -= detail::Word{1} << last;
        } else {
            rewrite();
        }
    }
    // Writes the value as format_int does; `out` needs max_number_chars of room.
    char* write(char* out) const {
        if (size_ <= 8) {
            detail::store_word(out, text_);
            return out + size_;
        }
        return format_int(out, value_);
    }

  private:
    void rewrite() {
        if (value_ >= 100000000) {
            size_ = value_ < 1000000000 ? 9 : 10;  // written by format_int
        } else if (value_ >= 0) {
            text_ = detail::digits_word(static_cast<unsigned>(value_), size_);
        }
    }

    int value_;
    detail::Word text_ = 0;  // the digits while there are at most eight
    int size_ = 0;           // how many digits
};

}  // namespace text

#endif  // POLYNOM_NUMBER_FORMAT_H
