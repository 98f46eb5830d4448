// Byte sinks for the console streams in tests: one that fails every write, and one that only
// counts what it is given.
#ifndef POLYNOM_TESTS_SINKS_H
#define POLYNOM_TESTS_SINKS_H

#include <cstddef>

#include "byte_stream.h"
#include "stream_errors.h"

// A full disk: every write fails with this message.
class FailingSink : public ByteSink {
  public:
    void write(const char* /*data*/, std::size_t /*size*/) override {
        throw output_failed("no space left");
    }
};

// Takes everything and keeps only the count of bytes.
class CountingSink : public ByteSink {
  public:
    void write(const char* /*data*/, std::size_t size) override { written += size; }
    std::size_t written = 0;
};

#endif  // POLYNOM_TESTS_SINKS_H
