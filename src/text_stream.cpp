// TextIn and TextOut over their byte sources and sinks, and the console's report of a message.
#include "text_stream.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <type_traits>

std::size_t StreamSource::read(char* data, std::size_t size) {
    const std::streamsize got =
        in_.rdbuf() != nullptr ? in_.rdbuf()->sgetn(data, static_cast<std::streamsize>(size)) : 0;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void StreamSink::write(const char* data, std::size_t size) {
    out_.write(data, static_cast<std::streamsize>(size));
    if (!out_) {
        throw output_failed("the output stream failed");
    }
}

TextOut::TextOut(ByteSink& sink, std::size_t buffer_size)
    : sink_(sink), buffer_(std::max(buffer_size, least_buffer_size)) {}

TextOut& TextOut::write_long(std::string_view s) {
    flush();
    if (s.size() > buffer_.size()) {
        line_open_ = s.back() != '\n';
        sent_ += s.size();
        sink_.write(s.data(), s.size());
    } else {
        std::memcpy(buffer_.data(), s.data(), s.size());
        used_ = s.size();
    }
    return *this;
}

void TextOut::flush() {
    if (used_ != 0) {
        const std::size_t size = used_;
        used_ = 0;  // a failed write loses the text rather than writing it twice
        line_open_ = buffer_[size - 1] != '\n';
        sent_ += size;
        sink_.write(buffer_.data(), size);
    }
}

TextIn::TextIn(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(std::max<std::size_t>(buffer_size, 16)) {}

bool TextIn::fill() {
    if (at_end_) {
        return false;
    }
    if (begin_ != 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) {
        try {
            buffer_.resize(2 * buffer_.size());  // one number longer than the buffer
        } catch (const std::bad_alloc&) {
            throw number_too_long("not enough memory for a number this long");
        } catch (const std::length_error&) {
            throw number_too_long("not enough memory for a number this long");
        }
    }
    if (tied_ != nullptr) {
        tied_->flush();
        written_at_read_ = tied_->written();
    }
    const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
        at_end_ = true;
        return false;
    }
    end_ += got;
    if (!start_checked_) {
        check_start();
    }
    return true;
}

void TextIn::check_start() {
    // What an editor puts before UTF-8 text, and the starts of UTF-16 text in its two orders.
    constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
    constexpr std::string_view utf16_marks[] = {"\xFF\xFE", "\xFE\xFF"};
    const auto start = [this] { return std::string_view(buffer_.data() + begin_, end_ - begin_); };
    const auto begins = [](std::string_view text, std::string_view mark) {
        return text.substr(0, mark.size()) == mark;
    };
    // A mark may come in more than one read: the first bytes decide once there are enough.
    const auto cut_short = [&](std::string_view mark) {
        return start().size() < mark.size() && begins(mark, start());
    };
    while (!at_end_ &&
           (cut_short(utf8_mark) || cut_short(utf16_marks[0]) || cut_short(utf16_marks[1]))) {
        const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        at_end_ = got == 0;
        end_ += got;
    }
    start_checked_ = true;
    for (const std::string_view mark : utf16_marks) {
        if (begins(start(), mark)) {
            throw input_ended("the input is UTF-16 text; save it as UTF-8 or ANSI");
        }
    }
    if (begins(start(), utf8_mark)) {
        begin_ += utf8_mark.size();
    }
}

namespace {

// The characters that a number can hold. A number's text ends at the first other one, so what
// the extraction takes is settled once such a character (or the end of input) is in view.
bool can_be_in_a_number(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

}  // namespace

template <class T>
bool TextIn::read_number(T& value) {
    for (;;) {
        while (begin_ != end_ && text::is_space(buffer_[begin_])) {
            ++begin_;
        }
        if (begin_ != end_) {
            break;
        }
        if (!fill()) {
            throw input_ended("the input ended before every number was entered");
        }
    }
    // Past `settled`, bytes have not yet been looked at; before it, all can be in a number. A
    // number that the buffer cuts short is scanned again only once its end is in view, so that a
    // long one arriving in many reads costs time in proportion to its length.
    std::size_t settled = 0;
    for (;;) {
        const char* first = buffer_.data() + begin_;
        text::ScanResult result{};
        if constexpr (std::is_same_v<T, int>) {
            result = text::scan_int(first, buffer_.data() + end_, at_end_, value);
        } else {
            result = text::scan_double(first, buffer_.data() + end_, at_end_, value);
        }
        if (result.status != text::Scan::more) {
            const auto taken = static_cast<std::size_t>(result.end - first);
            if (result.status == text::Scan::bad) {
                reject(taken);
            }
            begin_ += taken;
            return result.status == text::Scan::ok;
        }
        settled = std::max(settled, static_cast<std::size_t>(result.end - first));
        do {
            if (!fill()) {
                break;  // at the end: the next scan takes the number as it stands
            }
            while (begin_ + settled != end_ && can_be_in_a_number(buffer_[begin_ + settled])) {
                ++settled;
            }
        } while (begin_ + settled == end_);
    }
}

void TextIn::reject(std::size_t taken) {
    const auto length = [this] {
        std::size_t n = 0;
        while (begin_ + n != end_ && n != Rejected::max_chars &&
               !text::is_space(buffer_[begin_ + n])) {
            ++n;
        }
        return n;
    };
    // The rest of the text, up to its end, may still be on its way.
    std::size_t n = length();
    while (begin_ + n == end_ && n != Rejected::max_chars && fill()) {
        n = length();
    }
    rejected_.text.assign(buffer_.data() + begin_, n);
    // The extraction stops early in a number only where the text cannot go on (after a sign, a
    // point, an e); past a digit it stops only because the value is out of range.
    rejected_.out_of_range =
        taken != 0 && buffer_[begin_ + taken - 1] >= '0' && buffer_[begin_ + taken - 1] <= '9';
}

bool TextIn::read(int& value) {
    return read_number(value);
}
bool TextIn::read(double& value) {
    return read_number(value);
}

void TextIn::skip_line() {
    for (;;) {
        const char* first = buffer_.data() + begin_;
        const void* newline = std::memchr(first, '\n', end_ - begin_);
        if (newline != nullptr) {
            begin_ += static_cast<std::size_t>(static_cast<const char*>(newline) - first) + 1;
            return;
        }
        begin_ = end_;
        if (!fill()) {
            return;
        }
    }
}

void Console::report(std::string_view message) {
    const bool own_line = one_terminal && out.line_open() && in.output_since_last_read();
    out.flush();
    const std::string line = own_line ? "\n" + std::string(message) : std::string(message);
    err.write(line.data(), static_cast<std::streamsize>(line.size()));
    err.flush();
}
