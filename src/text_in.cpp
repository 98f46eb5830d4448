// TextIn over its byte source: the common case straight from the buffer, the rest token by token.
#include "text_in.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "stream_errors.h"

TextIn::TextIn(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(std::max<std::size_t>(buffer_size, 16) + buffer_page) {}

void TextIn::place_unread() {
    const std::size_t unread = end_ - begin_;
    // They lie where a read put them, placed so, or a whole number of pages further on: moved
    // back by whole pages, they always fit; a buffer that has just grown to twice its size has a
    // page to spare for them wherever it now lies.
    const std::size_t start = matching_start(buffer_.data(), taken_ - unread);
    if (start != begin_) {
        std::memmove(buffer_.data() + start, buffer_.data() + begin_, unread);
        begin_ = start;
        end_ = start + unread;
    }
}

namespace {
constexpr const char* too_long = "not enough memory for a number this long";
}  // namespace

bool TextIn::fill() {
    if (at_end_) {
        return false;
    }
    place_unread();
    if (end_ == buffer_.size()) {
        // One number longer than the buffer: twice the room, or the lack of it told as such.
        if (buffer_.size() > buffer_.max_size() / 2) {
            throw number_too_long(too_long);
        }
        try {
            buffer_.resize(2 * buffer_.size());
        } catch (const std::bad_alloc&) {
            throw number_too_long(too_long);
        }
        place_unread();
    }
    if (tied_ != nullptr) {
        tied_->flush();
        written_at_read_ = tied_->written();
    }
    if (!read_more()) {
        return false;
    }
    if (!start_checked_) {
        check_start();
    }
    return true;
}

bool TextIn::read_more() {
    std::size_t got = 0;
    try {
        got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    } catch (const std::bad_alloc&) {  // a source that holds a line, a line editor's, say
        throw number_too_long(too_long);
    }
    at_end_ = got == 0;
    end_ += got;
    taken_ += got;
    return !at_end_;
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
        read_more();
    }
    start_checked_ = true;
    for (const std::string_view mark : utf16_marks) {
        if (begins(start(), mark)) {
            throw input_failed("the input is UTF-16 text; save it as UTF-8 or ANSI");
        }
    }
    if (begins(start(), utf8_mark)) {
        begin_ += utf8_mark.size();
    }
}

template <class T>
bool TextIn::read_number(T& value) {
    // The common case, in few instructions: a number whose end, white space, is in the buffer.
    const char* const last = buffer_.data() + end_;
    const char* first = buffer_.data() + begin_;
    while (first != last && text::is_space(*first)) {
        ++first;
    }
    begin_ = static_cast<std::size_t>(first - buffer_.data());
    if (const char* space = text::read_before_space(first, last, value)) {
        last_number_ = begin_;
        begin_ = static_cast<std::size_t>(space - buffer_.data());
        return true;
    }
    return read_token(value);
}

template <class T>
bool TextIn::read_token(T& value) {
    for (;;) {
        while (begin_ != end_ && text::is_space(buffer_[begin_])) {
            ++begin_;
        }
        if (begin_ != end_) {
            break;
        }
        if (!fill()) {
            throw input_failed("the input ended before every number was entered");
        }
    }
    // The text runs to the next white space. Where it goes on past what the buffer holds, more
    // is read (the buffer grows for a long number) only while what has come can still become a
    // number; `checked` bytes have been found so. Each byte is looked at once, however many reads
    // a long number takes.
    text::NumberPrefix start(std::is_same_v<T, int>);
    std::size_t length = 0;
    std::size_t checked = 0;
    for (;;) {
        while (begin_ + length != end_ && !text::is_space(buffer_[begin_ + length])) {
            ++length;
        }
        if (begin_ + length != end_) {
            break;
        }
        for (; checked != length; ++checked) {
            if (!start.take(buffer_[begin_ + checked])) {
                return reject_keeping_head(length);
            }
        }
        if (!fill()) {
            break;
        }
    }
    const char* first = buffer_.data() + begin_;
    const text::Verdict what = text::read_whole(first, first + length, value);
    if (what != text::Verdict::number) {
        return reject(length, what);
    }
    last_number_ = begin_;
    begin_ += length;
    return true;
}

namespace {

// Whether [first, last) is a double with its first comma a point. The comma is put back.
bool number_with_a_comma(char* first, char* last) {
    char* const comma = std::find(first, last, ',');
    if (comma == last) {
        return false;
    }
    *comma = '.';
    double value = 0;
    const bool number = text::read_whole(first, last, value) == text::Verdict::number;
    *comma = ',';
    return number;
}

}  // namespace

bool TextIn::reject(std::size_t length, text::Verdict what) {
    char* const first = buffer_.data() + begin_;
    const std::size_t kept = std::min(length, Rejected::max_chars);
    rejected_.text.assign(first, kept);
    rejected_.complete = kept == length;
    rejected_.out_of_range = what == text::Verdict::out_of_range;
    rejected_.decimal_comma =
        what == text::Verdict::not_a_number && number_with_a_comma(first, first + length);
    begin_ += length;
    return false;
}

const TextIn::Rejected& TextIn::refuse_last_number() {
    // The number's text is still in the buffer: nothing has been read since.
    const std::size_t end = begin_;
    begin_ = last_number_;
    reject(end - begin_, text::Verdict::out_of_range);
    return rejected_;
}

bool TextIn::hold_number_with_a_comma(std::size_t& length) {
    text::NumberPrefix start(false);
    bool comma = false;
    for (std::size_t i = 0;; ++i) {
        if (i == length) {
            if ((begin_ + length == end_ && !fill()) || text::is_space(buffer_[begin_ + length])) {
                return comma;
            }
            ++length;
        }
        char c = buffer_[begin_ + i];
        if (!comma && (c == '.' || c == 'e' || c == 'E')) {
            return false;  // past where a comma could stand for the point
        }
        if (c == ',' && !comma) {
            comma = true;
            c = '.';
        }
        if (!start.take(c)) {
            return false;
        }
    }
}

bool TextIn::reject_keeping_head(std::size_t length) {
    if (hold_number_with_a_comma(length)) {
        return reject(length, text::Verdict::not_a_number);
    }
    reject(std::min(length, Rejected::max_chars), text::Verdict::not_a_number);
    rejected_.complete = false;  // until its end is seen
    rejected_.decimal_comma = false;
    std::string& text = rejected_.text;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            rejected_.complete = true;
            break;
        }
        if (text::is_space(buffer_[begin_])) {
            rejected_.complete = true;
            break;
        }
        if (text.size() == Rejected::max_chars) {
            break;  // the rest goes with its line
        }
        text += buffer_[begin_++];
    }
    return false;
}

bool TextIn::read(int& value) {
    return read_number(value);
}
bool TextIn::read(double& value) {
    return read_number(value);
}

void TextIn::skip_line() {
    const auto line_end = [](char c) { return c == '\n' || c == '\r'; };
    for (;;) {
        const char* first = buffer_.data() + begin_;
        const char* last = buffer_.data() + end_;
        const char* end = std::find_if(first, last, line_end);
        if (end != last) {
            begin_ += static_cast<std::size_t>(end - first) + 1;
            return;
        }
        begin_ = end_;
        if (!fill()) {
            return;
        }
    }
}
