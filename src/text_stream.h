// The console streams: TextIn and TextOut, small buffered streams that read and write numbers
// exactly as the standard streams' formatted extraction and default insertion do, without their
// per-value cost. Their bytes come from a ByteSource and go to a ByteSink: the process's standard
// descriptors in the program (console.h), string streams in the tests.
#ifndef POLYNOM_TEXT_STREAM_H
#define POLYNOM_TEXT_STREAM_H

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "number_text.h"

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
    // Looks once at the first bytes of the input: skips a UTF-8 byte order mark, and throws
    // input_ended for UTF-16 text, which cannot be read as numbers.
    void check_start();

    ByteSource& source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool start_checked_ = false;
    TextOut* tied_ = nullptr;
};

// Where the dialogue reads, writes and reports bad input.
struct Console {
    TextIn& in;
    TextOut& out;
    std::ostream& err;
};

#endif  // POLYNOM_TEXT_STREAM_H
