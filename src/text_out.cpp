// TextOut over its byte sink: the buffer placed in its page, flushed whole.
#include "text_out.h"

#include <algorithm>

TextOut::TextOut(ByteSink& sink, std::size_t buffer_size)
    : sink_(sink),
      storage_(std::max(buffer_size, least_buffer_size) + buffer_page),
      size_(std::max(buffer_size, least_buffer_size)) {
    place();
}

void TextOut::place() {
    buffer_ = storage_.data() + matching_start(storage_.data(), sent_);
}

TextOut& TextOut::write_long(std::string_view s) {
    flush();
    if (s.size() > size_) {
        line_open_ = s.back() != '\n';
        sent_ += s.size();
        sink_.write(s.data(), s.size());
        place();
    } else {
        std::memcpy(buffer_, s.data(), s.size());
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
        sink_.write(buffer_, size);
        place();
    }
}
