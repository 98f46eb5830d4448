// The string streams' adapters, and the placement of the console streams' buffers in their pages.
#include "byte_stream.h"

#include <cstdint>
#include <istream>
#include <ostream>

#include "platform.h"
#include "stream_errors.h"

std::size_t StreamSource::read(char* data, std::size_t size) {
    // Reading from the buffer directly leaves the istream's state flags untouched; a stream with
    // no buffer reads as ended.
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

const std::size_t buffer_page = platform::page_size;

std::size_t matching_start(const char* base, std::size_t offset) {
    // The unsigned subtraction may wrap, harmlessly for a power-of-two page. With pages of 4096, a
    // base 200 into its page and offset 100 give 3996, and 200 + 3996 is 100 into the next page.
    return (offset - reinterpret_cast<std::uintptr_t>(base)) % platform::page_size;
}
