// Numbers read from text, exactly as the standard streams read them in the "C" locale: the
// scanners take what `std::istream >>` takes. They work on character ranges and know nothing of
// streams; their writing counterpart is number_format.h.
#ifndef POLYNOM_NUMBER_READ_H
#define POLYNOM_NUMBER_READ_H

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

// White space as the "C" locale has it: the blank, and \t \n \v \f \r, which are 9 to 13.
inline bool is_space(char c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

}  // namespace text

#endif  // POLYNOM_NUMBER_READ_H
