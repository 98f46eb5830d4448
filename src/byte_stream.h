// The bytes under the console streams: a ByteSource that TextIn reads and a ByteSink that TextOut
// writes, the process's standard descriptors in the program (process_streams.h), string streams
// through StreamSource and StreamSink in the tests; and where the streams place their buffers.
#ifndef POLYNOM_BYTE_STREAM_H
#define POLYNOM_BYTE_STREAM_H

#include <cstddef>
#include <iosfwd>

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

// The kernel copies a buffer to or from a file slowest where the buffer's offset in its page is a
// little past the file offset's; placed at the same offset, never. A stream's storage holds its
// buffer and buffer_page bytes more, room to place it so.
extern const std::size_t buffer_page;

// Where in storage from `base` on text is placed that is to be written at, or read from, the
// stream offset `offset`: the same offset in its page.
std::size_t matching_start(const char* base, std::size_t offset);

#endif  // POLYNOM_BYTE_STREAM_H
