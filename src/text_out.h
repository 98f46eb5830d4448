// The console streams: TextIn and TextOut, small buffered streams that read and write numbers
// exactly as the standard streams' formatted extraction and default insertion do, without their
// per-value cost. Their bytes come from a ByteSource and go to a ByteSink: the process's standard
// descriptors in the program (standard_console.h), string streams in the tests.
#ifndef POLYNOM_TEXT_STREAM_H
#define POLYNOM_TEXT_STREAM_H

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "number_format.h"
#include "number_text.h"

// The input can give no more numbers while one is still needed: it has ended, a read of it has
// failed, or it is text of a kind that cannot be read as numbers (UTF-16).
class input_failed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The output could not be written; what was written so far may be incomplete.
class output_failed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One number of the input is too long to be held in memory.
class number_too_long : public std::runtime_error {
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

// A double that a TextOut writer computes only once it has made room for it, so that a loop need
// not hold the double across that check: a flush there is a call, and no register keeps a double
// across a call, while an integer or a pointer it keeps.
template <class Compute>
struct Deferred {
    Compute compute;
};
template <class Compute>
Deferred<Compute> deferred(Compute compute) {
    return Deferred<Compute>{compute};
}

class TextOut {
  public:
    explicit TextOut(ByteSink& sink, std::size_t buffer_size = std::size_t{1} << 16);

    TextOut& operator<<(std::string_view s) {
        if (size_ - used_ < s.size()) {
            return write_long(s);
        }
        std::memcpy(buffer_ + used_, s.data(), s.size());
        used_ += s.size();
        return *this;
    }
    TextOut& operator<<(char c) { return put(c); }
    TextOut& operator<<(int value) { return put(value); }
    TextOut& operator<<(double value) { return put(value); }

    // Writes the pieces (characters, string literals, ints, doubles, deferred doubles and
    // countdowns) in turn, as a chain of << writes them (a countdown as its value, a deferred
    // double as the value it computes), after a single check for room.
    template <class... Pieces>
    TextOut& put(const Pieces&... pieces) {
        Writer(*this).put(pieces...);
        return *this;
    }

    // Writes pieces as put() does, for a loop of many: where the buffered text ends is held by
    // the writer, a local of the loop (kept in registers), instead of being loaded from the
    // stream and stored back at every piece. Nothing else writes to the stream while a writer
    // lives; what it wrote is the stream's when it is gone.
    class Writer {
      public:
        explicit Writer(TextOut& out)
            : out_(out), end_(out.buffer_ + out.used_), limit_(out.buffer_ + out.size_) {}
        ~Writer() { out_.used_ = static_cast<std::size_t>(end_ - out_.buffer_); }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        Writer(Writer&&) = delete;
        Writer& operator=(Writer&&) = delete;

        template <class... Pieces>
        void put(const Pieces&... pieces) {
            constexpr std::size_t most = (room_for<Pieces>() + ...);
            static_assert(most <= least_buffer_size, "too long for one check");
            if (static_cast<std::size_t>(limit_ - end_) < most) {
                flush();
            }
            char* end = end_;
            ((end = append(end, pieces)), ...);
            end_ = end;
        }

      private:
        // The stream's flush; a write that fails loses the buffered text, as there.
        void flush() {
            out_.used_ = static_cast<std::size_t>(end_ - out_.buffer_);
            end_ = out_.buffer_;
            out_.flush();
            end_ = out_.buffer_;  // placed anew
            limit_ = end_ + out_.size_;
        }

        TextOut& out_;
        char* end_;
        char* limit_;
    };

    // Ends the line and flushes, as std::endl does.
    void endl() {
        *this << '\n';
        flush();
    }
    // Hands everything buffered to the sink. Nothing is flushed on destruction.
    void flush();

    // Whether what was written so far ends inside a line (after a prompt, say).
    [[nodiscard]] bool line_open() const {
        return used_ != 0 ? buffer_[used_ - 1] != '\n' : line_open_;
    }
    // How many bytes have been written so far, flushed or not.
    [[nodiscard]] std::size_t written() const { return sent_ + used_; }

    // The buffer is never smaller.
    static constexpr std::size_t least_buffer_size = 128;

  private:
    template <class Piece>
    struct is_deferred : std::false_type {};
    template <class Compute>
    struct is_deferred<Deferred<Compute>> : std::true_type {};

    template <class Piece>
    static constexpr std::size_t room_for() {
        if constexpr (std::is_array_v<Piece>) {
            return sizeof(Piece) - 1;  // a string literal, without its terminator
        } else if constexpr (std::is_same_v<Piece, char>) {
            return 1;

        } else {
            static_assert(std::is_same_v<Piece, int> || std::is_same_v<Piece, double> ||
                          is_deferred<Piece>::value || std::is_same_v<Piece, text::Countdown>);
            return text::max_number_chars;
        }
    }
    template <std::size_t N>
    static char* append(char* end, const char (&s)[N]) {
        std::memcpy(end, &s[0], N - 1);
        return end + N - 1;
    }
    static char* append(char* end, char c) {
        *end = c;
        return end + 1;
    }
    static char* append(char* end, const text::Countdown& count) { return count.write(end); }
    static char* append(char* end, int value) { return text::format_int(end, value); }
    static char* append(char* end, double value) { return text::format_double(end, value); }
    template <class Compute>
    static char* append(char* end, const Deferred<Compute>& value) {
        return text::format_double(end, value.compute());
    }

    TextOut& write_long(std::string_view s);
    // Places the empty buffer in its storage so that the next write's text starts in its page
    // where the output's offset does in the file's.
    void place();

    // The tests' look at the storage around the buffer, to see that nothing is stored past it.
    friend class TextOutStorage;

    ByteSink& sink_;
    std::vector<char> storage_;  // the buffer and a page more
    std::size_t size_;           // the buffer's
    char* buffer_ = nullptr;     // in storage_
    std::size_t used_ = 0;
    bool line_open_ = false;  // of what has gone to the sink
    std::size_t sent_ = 0;    // bytes handed to the sink
};

class TextIn {
  public:
    explicit TextIn(ByteSource& source, std::size_t buffer_size = std::size_t{1} << 16);

    // Output to flush before the input waits for more, so that a prompt is seen first.
    void tie(TextOut* out) { tied_ = out; }

    // Skip white space and read the text up to the next white space (or the end of the input)
    // as one number. True if all of it is a number of the kind asked for: the value is stored as
    // the stream's extraction stores it. False otherwise: nothing is stored, rejected() tells
    // what the text was, and the rest of its line is the caller's to skip. Throws input_failed
    // when the input ends before a number starts, and number_too_long when one number does not
    // fit in memory. Text that can no longer become a number is never held whole.
    bool read(int& value);
    bool read(double& value);

    // What the last read that failed found.
    struct Rejected {
        std::string text;           // the text, its first max_chars bytes at most
        bool complete = false;      // text holds all of it, not only its head
        bool out_of_range = false;  // a number's text, but beyond the range of its type
        // All of it a double with its first comma a point: 1,5 typed for 1.5.
        bool decimal_comma = false;
        // Enough for the widest message to show as much as it can of any text.
        static constexpr std::size_t max_chars = 320;
    };
    [[nodiscard]] const Rejected& rejected() const { return rejected_; }

    // Refuses the number that the last read stored, as a read refuses text that is not one:
    // rejected() then tells its text as typed. Only right after that read.
    const Rejected& refuse_last_number();

    // Whether the tied output has been written to since the input last read from its source:
    // on a terminal, text typed ahead was echoed before the prompts written after it.
    [[nodiscard]] bool output_since_last_read() const {
        return tied_ != nullptr && tied_->written() != written_at_read_;
    }

    // Drop the rest of the current line, its end (LF, or CR alone) included.
    void skip_line();

    // Whether the input has ended: its source has nothing more to give.
    [[nodiscard]] bool ended() const { return at_end_; }

  private:
    template <class T>
    bool read_number(T& value);
    // The rest of read_number: white space up to the end of the buffer, and a text that is not
    // a number followed by white space within it.
    template <class T>
    bool read_token(T& value);
    // Keeps the unread bytes and appends what the source has; false at the end of input.
    bool fill();
    // Appends what the source gives to the unread bytes, for which there is room; false at the
    // end of the input. A source that runs out of memory for the line that it holds throws
    // number_too_long through it: the line cannot be read whole.
    bool read_more();
    // Refuses the token of `length` bytes at the start of the unread bytes: notes it (its head,
    // at most Rejected::max_chars bytes) and what it is (`what`), then drops it. Returns false,
    // for read().
    bool reject(std::size_t length, text::Verdict what);
    // The same for text that can no longer become a number: only its head, as much as a message
    // can show, is kept; the rest of it is read past without being held.
    bool reject_keeping_head(std::size_t length);
    // Reads on through a text that would be a double with its first comma a point, holding it
    // as a number is held, to its end: true where all of it is one, `length` then its length.
    bool hold_number_with_a_comma(std::size_t& length);
    // Looks once at the first bytes of the input: skips a UTF-8 byte order mark, and throws
    // input_failed for UTF-16 text, which cannot be read as numbers.
    void check_start();

    // Keeps the unread bytes where the next read's bytes start in their page where the input's
    // offset does in the file's.
    void place_unread();

    ByteSource& source_;
    std::vector<char> buffer_;  // the buffer and a page more
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t last_number_ = 0;  // where the text of the number read last starts
    std::size_t taken_ = 0;        // bytes the source has given, what a file's offset is
    bool at_end_ = false;
    bool start_checked_ = false;
    TextOut* tied_ = nullptr;
    std::size_t written_at_read_ = 0;  // the tied output's written() at the last read
    Rejected rejected_;
};

#endif  // POLYNOM_TEXT_STREAM_H
