// TextOut: a small buffered stream that writes numbers exactly as the standard streams' default
// insertion does, without its per-value cost, to a ByteSink (byte_stream.h); its Writer writes
// the pieces of a loop with one check for room each, and Deferred a double computed only then.
#ifndef POLYNOM_TEXT_OUT_H
#define POLYNOM_TEXT_OUT_H

#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "byte_stream.h"
#include "number_format.h"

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

#endif  // POLYNOM_TEXT_OUT_H
