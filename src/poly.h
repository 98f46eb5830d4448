// polynom: polynomials in one real variable, with their console dialogue.
//
// The console text goes through TextIn and TextOut, small buffered streams that read and write
// numbers exactly as the standard streams' formatted extraction and default insertion do in the
// "C" locale, but without their per-value cost. Their bytes come from a ByteSource and go to a
// ByteSink: the process's standard descriptors in the program, string streams in the tests.
#ifndef POLYNOM_POLY_H
#define POLYNOM_POLY_H

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Number text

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

// Room enough for any result of the formatters below.
constexpr std::size_t max_number_chars = 32;

// Write `value` as `std::ostream << value` does with default flags (printf's "%.6g"); returns
// the end of what was written. `out` needs max_number_chars of room.
char* format_double(char* out, double value);
char* format_int(char* out, int value);

inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace text

// ---------------------------------------------------------------------------------------------
// Console streams

// The input has ended (or cannot be read) while a number was still needed.
class input_ended : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The output could not be written; what was written so far may be incomplete.
class output_failed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads what is available, at most `size` bytes, waiting only if nothing is; 0 at the end.
    virtual std::size_t read(char* data, std::size_t size) = 0;
};

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes all of it, or throws output_failed.
    virtual void write(const char* data, std::size_t size) = 0;
};

class StreamSource : public ByteSource {
  public:
    explicit StreamSource(std::istream& in) : in_(in) {}
    std::size_t read(char* data, std::size_t size) override;

  private:
    std::istream& in_;
};

class StreamSink : public ByteSink {
  public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    void write(const char* data, std::size_t size) override;

  private:
    std::ostream& out_;
};

class TextOut {
  public:
    explicit TextOut(ByteSink& sink, std::size_t buffer_size = std::size_t{1} << 16);

    TextOut& operator<<(std::string_view s) {
        if (buffer_.size() - used_ < s.size()) {
            return write_long(s);
        }
        std::memcpy(buffer_.data() + used_, s.data(), s.size());
        used_ += s.size();
        return *this;
    }
    TextOut& operator<<(char c) {
        if (used_ == buffer_.size()) {
            flush();
        }
        buffer_[used_++] = c;
        return *this;
    }
    TextOut& operator<<(int value) {
        make_room(text::max_number_chars);
        used_ = static_cast<std::size_t>(text::format_int(buffer_.data() + used_, value) -
                                         buffer_.data());
        return *this;
    }
    TextOut& operator<<(double value) {
        make_room(text::max_number_chars);
        used_ = static_cast<std::size_t>(text::format_double(buffer_.data() + used_, value) -
                                         buffer_.data());
        return *this;
    }

    // Ends the line and flushes, as std::endl does.
    void endl() {
        *this << '\n';
        flush();
    }
    // Hands everything buffered to the sink. Nothing is flushed on destruction.
    void flush();

  private:
    TextOut& write_long(std::string_view s);
    void make_room(std::size_t size) {
        if (buffer_.size() - used_ < size) {
            flush();
        }
    }

    ByteSink& sink_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

class TextIn {
  public:
    explicit TextIn(ByteSource& source, std::size_t buffer_size = std::size_t{1} << 16);

    // Output to flush before the input waits for more, so that a prompt is seen first.
    void tie(TextOut* out) { tied_ = out; }

    // Skip white space and read one number. False if the text there is not such a number: the
    // characters the stream's extraction would take are gone, the rest stays. Throws input_ended
    // when the input ends before a number starts.
    bool read(int& value);
    bool read(double& value);

    // Drop the rest of the current line, its end included.
    void skip_line();

  private:
    template <class T>
    bool read_number(T& value);
    // Keeps the unread bytes and appends what the source has; false at the end of input.
    bool fill();

    ByteSource& source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    TextOut* tied_ = nullptr;
};

// Where the dialogue reads, writes and reports bad input.
struct Console {
    TextIn& in;
    TextOut& out;
    std::ostream& err;
};

// The process's own console: standard input, output and error.
Console& standard_console();

// ---------------------------------------------------------------------------------------------
// The polynomial

// koef[i] is the coefficient of x^i for i < n; the leading coefficient stays even when it is 0.
class polynom {
  public:
    polynom() = default;
    explicit polynom(int count);  // count zero coefficients
    polynom(const polynom& other);
    polynom(polynom&& other) noexcept;
    polynom& operator=(const polynom& other);
    polynom& operator=(polynom&& other) noexcept;
    ~polynom() = default;

    // Console entry: the order (at least 2), then each coefficient from the highest power down.
    void CreatePoly(Console& con = standard_console());
    // Sets the count from the order entered; the coefficients are then all 0 until EnterKoef.
    void EnterN(Console& con = standard_console());
    void EnterKoef(Console& con = standard_console());
    static double EnterX(Console& con = standard_console());

    // One line each: the polynomial, its derivative and its antiderivative.
    void ShowPoly(TextOut& out = standard_console().out) const;
    void CalculatePoh(TextOut& out = standard_console().out) const;
    void CalculatePer(TextOut& out = standard_console().out) const;

    [[nodiscard]] double CalculatePoly(double x) const;

    polynom& operator+=(const polynom& other);
    polynom& operator-=(const polynom& other);
    polynom operator+(const polynom& other) const;
    polynom operator-(const polynom& other) const;

    [[nodiscard]] int GetN() const { return n; }
    // The coefficient of x^i; 0 for an index the polynomial does not hold.
    [[nodiscard]] double GetKoef(int i) const {
        return i >= 0 && static_cast<std::size_t>(i) < koef.size()
                   ? koef[static_cast<std::size_t>(i)]
                   : 0.0;
    }
    // Throws std::out_of_range for an index the polynomial does not hold.
    void SetKoef(int i, double value);

  private:
    polynom(const polynom& source, int count);  // source's coefficients in room for count
    [[nodiscard]] double at(int i) const {
        return koef.empty() ? 0.0 : koef[static_cast<std::size_t>(i)];
    }
    template <class Op>
    polynom& combine(const polynom& other, Op op);

    int n = 0;                 // number of coefficients: the degree plus one
    std::vector<double> koef;  // n values, or none while they are all still 0
};

#endif  // POLYNOM_POLY_H
