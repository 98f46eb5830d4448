// TextOut: order across flushes and long texts, the open line, pieces written after one check for
// room and never past the buffer, failing sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "number_format.h"
#include "sinks.h"
#include "stream_errors.h"
#include "text_out.h"

namespace {

TEST(TextOut, KeepsOrderAcrossFlushesAndLongTexts) {
    std::ostringstream os;
    StreamSink sink(os);
    TextOut out(sink, 64);
    const std::string long_text(1000, 'a');
    out << "x" << 12 << ' ' << 2.5 << long_text << -1.0 / 3;
    for (int i = 0; i < 100; ++i) {
        out << i;
    }
    out.flush();
    std::ostringstream expected;
    expected << "x" << 12 << ' ' << 2.5 << long_text << -1.0 / 3;
    for (int i = 0; i < 100; ++i) {
        expected << i;
    }
    EXPECT_EQ(os.str(), expected.str());
}

TEST(TextOut, KnowsWhetherALineIsOpen) {
    std::ostringstream os;
    StreamSink sink(os);
    TextOut out(sink, 64);
    EXPECT_FALSE(out.line_open());
    out << "prompt: ";
    EXPECT_TRUE(out.line_open());
    out.flush();
    EXPECT_TRUE(out.line_open()) << "after a flush";
    out.endl();
    EXPECT_FALSE(out.line_open());
    out << std::string(300, 'a');  // longer than the buffer, so written past it
    EXPECT_TRUE(out.line_open());
    out << std::string(299, 'a') + "\n";
    EXPECT_FALSE(out.line_open());
}

// Terms written with one check for room each, through the smallest buffer, so that every kind of
// piece meets its end: the same text as the chain of << on a standard stream.
TEST(TextOut, PiecesAfterOneCheckMatchTheStreamChain) {
    std::ostringstream os;
    StreamSink sink(os);
    TextOut out(sink, 1);
    std::ostringstream expected;
    text::Countdown exponent(12000);
    // Among them the longest texts: an exact conversion's, a scaled one's, the least int.
    const double longest[] = {-1.23456789e-100, -1.23456789e20, 1.0 / 3};
    for (int i = 12000; i > 0; --i) {
        const double koef = longest[i % 3] * i;
        const int other = i % 5 == 0 ? -2147483647 - 1 : -i;
        out.put('(', koef, ")*x^", exponent, " + ", other, ' ');
        expected << '(' << koef << ")*x^" << i << " + " << other << ' ';
        // A deferred double: the value that it computes when written.
        out.put('(', deferred([koef] { return koef / 7; }), ')');
        expected << '(' << koef / 7 << ')';
        exponent.step();
    }
    out.put(-2147483647 - 1, '(', -1.7976931348623157e308, ')');
    expected << -2147483647 - 1 << '(' << -1.7976931348623157e308 << ')';
    out.flush();
    EXPECT_EQ(os.str(), expected.str());
}

// A stream's sink that notes the longest text handed to it at once.
class LargestWrite : public ByteSink {
  public:
    explicit LargestWrite(std::ostream& out) : sink_(out) {}
    void write(const char* data, std::size_t size) override {
        largest = std::max(largest, size);
        sink_.write(data, size);
    }
    std::size_t largest = 0;

  private:
    StreamSink sink_;
};

// The room made for a number holds every byte that its formatter stores, not only the text it
// leaves: whole words, up to 15 bytes from the start of the longest texts. A run of text before
// each number puts it at every offset of the least buffer in turn, so that where too little room
// is made, some number's stores reach past the buffer's end (which the sanitizer sees where the
// buffer's storage ends) and its text past the buffer, handed to the sink in one piece longer than
// the buffer.
TEST(TextOut, NumbersAtEveryOffsetOfTheBufferStayInsideIt) {
    const double doubles[] = {-1.23456e-10, -1.2345e-10, -0.000123456, -123456.0, -1.5e300};
    const int ints[] = {-2147483647 - 1, -123456789, -12345678};
    const int counts[] = {2147483647, 123456789, 12345678};
    for (std::size_t pad = 0; pad <= TextOut::least_buffer_size; ++pad) {
        SCOPED_TRACE(pad);
        std::ostringstream os;
        LargestWrite sink(os);
        TextOut out(sink, TextOut::least_buffer_size);
        std::ostringstream expected;
        const std::string before(pad, '.');
        const auto each = [&](const auto& write, const auto& value) {
            out.flush();
            out << before;
            write(value);
            expected << before << value;
        };
        for (const double value : doubles) {
            each([&](double v) { out << v; }, value);
            each([&](double v) { out.put(v); }, value);
            each([&](double v) { out.put(deferred([v] { return v; })); }, value);
        }
        for (const int value : ints) {
            each([&](int v) { out << v; }, value);
            each([&](int v) { out.put(v); }, value);
        }
        for (const int value : counts) {
            each([&](int v) { out.put(text::Countdown(v)); }, value);
        }
        out.flush();
        EXPECT_EQ(os.str(), expected.str());
        EXPECT_LE(sink.largest, TextOut::least_buffer_size) << "text went past the buffer";
    }
}

}  // namespace

// A TextOut's storage, as its friend sees it: where the buffer lies in it, and the bytes around.
class TextOutStorage {
  public:
    explicit TextOutStorage(TextOut& out) : out_(out) {}
    // Where the buffer starts in the storage.
    [[nodiscard]] std::size_t buffer_start() const {
        return static_cast<std::size_t>(out_.buffer_ - out_.storage_.data());
    }
    [[nodiscard]] char* data() { return out_.storage_.data(); }
    [[nodiscard]] std::size_t size() const { return out_.storage_.size(); }
    // The text in the buffer, not yet handed to the sink.
    [[nodiscard]] std::string_view buffered() const { return {out_.buffer_, out_.used_}; }

  private:
    TextOut& out_;
};

namespace {

// The least buffer placed at each offset of its page that the placement gives (a run of text
// flushed before moves the output's offset, and with it the buffer, as far as needed), filled to
// each level near its end, then one of the numbers whose stores reach furthest. The bytes after
// the buffer, inside its storage's page to spare, hold a canary: a number given too little room
// stores past the buffer into it, seen without a sanitizer too; where the buffer ends with the
// storage, the sanitizer sees the store past it.
TEST(TextOut, NumbersAtTheEndOfTheLeastBufferStoreNothingPastIt) {
    constexpr std::size_t size = TextOut::least_buffer_size;
    constexpr std::size_t page = 4096;
    constexpr std::size_t watched = 32;  // bytes after the buffer: more than a store reaches
    constexpr char canary = '\xA5';
    struct Write {
        std::string text;
        std::function<void(TextOut&)> write;
    };
    std::vector<Write> writes;
    // The longest texts, negative with a two- or three-digit exponent, those of the exact
    // conversion among them; and those whose whole words reach furthest past their text.
    const double doubles[] = {-1.23456789e-100, -DBL_MIN,     -DBL_MAX,
                              -4.9e-324,        -1.23456e-10, -0.000123456};
    for (const double v : doubles) {
        std::ostringstream text;
        text << v;
        writes.push_back({text.str(), [v](TextOut& out) { out << v; }});
        writes.push_back({text.str(), [v](TextOut& out) { out.put(v); }});
        writes.push_back({text.str(), [v](TextOut& out) { out.put(deferred([v] { return v; })); }});
        writes.push_back({"(" + text.str() + ")*x^2147483647 + ", [v](TextOut& out) {
                              out.put('(', v, ")*x^", text::Countdown(INT_MAX), " + ");
                          }});
    }
    for (const int v : {INT_MIN, -123456789}) {
        writes.push_back({std::to_string(v), [v](TextOut& out) { out << v; }});
        writes.push_back({std::to_string(v), [v](TextOut& out) { out.put(v); }});
    }
    for (const int v : {INT_MAX, 12345678}) {
        writes.push_back({std::to_string(v), [v](TextOut& out) { out.put(text::Countdown(v)); }});
    }

    CountingSink sink;
    TextOut out(sink, size);
    TextOutStorage storage(out);
    const std::string dots(page, '.');
    // The watched bytes after a buffer that starts at `start`, as far as the storage goes.
    const auto watch = [&](std::size_t start) {
        const std::size_t end = std::min(start + size + watched, storage.size());
        return std::string_view(storage.data() + std::min(start + size, end),
                                end - std::min(start + size, end));
    };
    const auto guard = [&](std::size_t start) {
        const std::string_view after = watch(start);
        std::memset(storage.data() + (after.data() - storage.data()), canary, after.size());
    };
    for (std::size_t start = 0; start < page; ++start) {
        for (std::size_t level = size - 40; level <= size; ++level) {
            for (const Write& w : writes) {
                out.flush();
                out << std::string_view(dots).substr(
                    0, (start + page - storage.buffer_start()) % page);
                out.flush();
                ASSERT_EQ(storage.buffer_start(), start);
                out << std::string_view(dots).substr(0, level);
                // After the buffer where it is, and where a flush to make room would place it.
                guard(start);
                guard((start + level) % page);
                w.write(out);
                const std::string_view after = watch(storage.buffer_start());
                ASSERT_EQ(after.find_first_not_of(canary), std::string_view::npos)
                    << w.text << " stored past the buffer: placed at " << start << ", filled to "
                    << level;
                const std::string_view buffered = storage.buffered();
                ASSERT_TRUE(buffered.size() >= w.text.size() &&
                            buffered.substr(buffered.size() - w.text.size()) == w.text)
                    << buffered;
            }
        }
    }
}

TEST(TextOut, SinkFailureIsThrown) {
    FailingSink sink;
    TextOut out(sink);
    out << "lost";
    EXPECT_THROW(out.endl(), output_failed);
}

}  // namespace
