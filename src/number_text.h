// Numbers as text, exactly as the standard streams read and write them in the "C" locale: the
// scanners take what `std::istream >>` takes, the formatters write what `std::ostream <<` writes
// with default flags. They work on character ranges and know nothing of streams.
#ifndef POLYNOM_NUMBER_TEXT_H
#define POLYNOM_NUMBER_TEXT_H

#include <cstddef>

#include "digit_words.h"

namespace text {

enum class Scan {
    ok,    // a number, stored in the value
    bad,   // not a number of the kind asked for (or out of its range)
    more,  // the text ran out inside what could still become a number
};

struct ScanResult {
    const char* end;  // where the stream's extraction stops reading
    Scan status;
};

// Read a number from [first, last) as `std::istream >> value` does once white space is skipped:
// the same characters taken, the same values accepted, the same value stored. `at_end` says
// that no text follows `last`; without it a number that runs up to `last` yields Scan::more.
ScanResult scan_int(const char* first, const char* last, bool at_end, int& value);
ScanResult scan_double(const char* first, const char* last, bool at_end, double& value);

enum class Verdict {
    number,        // all of it one number, stored in the value
    out_of_range,  // all of it a number's text, but beyond the range of its type
    not_a_number,  // not, or not all of it, a number of the kind asked for
};

// Read [first, last), a whole token, as one number: where the stream's extraction would take
// all of it and store a value, the same value is stored; otherwise nothing is.
Verdict read_whole(const char* first, const char* last, int& value);
Verdict read_whole(const char* first, const char* last, double& value);

// The common case of a token read whole, for the reader of a buffer: where [first, last) starts
// with a number followed by white space, stores it as read_whole would and returns where the
// white space starts; otherwise nothing is stored and null is returned.
const char* read_before_space(const char* first, const char* last, int& value);
const char* read_before_space(const char* first, const char* last, double& value);

// Whether text taken one character at a time is still the prefix of a number that the extraction
// takes whole: [sign] digits for an int; for a double, [sign] digits [. digits] [e [sign] digits]
// with a digit before or after the point. Once it cannot, no more text will make it one. The one
// grammar of both: the scan of a double takes text for as long as this accepts it, and the reader
// of a token holds text only while this does.
class NumberPrefix {
  public:
    explicit NumberPrefix(bool whole_number) : state_(whole_number ? integer : start) {}

    // Takes `c` where the text taken so far, `c` included, can still become such a number;
    // otherwise returns false and leaves what was taken as it was, and no more is to be taken.
    bool take(char c);
    // Whether the text taken so far is such a number already.
    [[nodiscard]] bool complete() const {
        return state_ == mantissa || state_ == fraction || state_ == integer_digits;
    }

  private:
    enum State : unsigned char {
        start,           // nothing yet
        signed_start,    // a sign
        point,           // a point, no digit yet
        mantissa,        // digits
        fraction,        // digits and a point, in either order
        integer,         // [sign] digits to come: an int, or the exponent after the e
        integer_signed,  // its sign
        integer_digits,  // its digits
        dead,            // where a refused character would lead, never the state
    };
    State state_;
};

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

// White space as the "C" locale has it: the blank, and \t \n \v \f \r, which are 9 to 13.
inline bool is_space(char c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

}  // namespace text

#endif  // POLYNOM_NUMBER_TEXT_H
