// TextIn: a small buffered stream that reads numbers exactly as the standard streams' formatted
// extraction does, without its per-value cost, from a ByteSource (byte_stream.h): a token up to
// white space, read whole or refused whole, a UTF-8 byte order mark skipped, UTF-16 text refused,
// and a double typed with a decimal comma told as such.
#ifndef POLYNOM_TEXT_IN_H
#define POLYNOM_TEXT_IN_H

#include <cstddef>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "number_read.h"
#include "text_out.h"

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

#endif  // POLYNOM_TEXT_IN_H
