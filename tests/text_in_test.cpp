// TextIn and TextOut: numbers across buffer boundaries, flushing before a wait, failing sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue.h"
#include "messages.h"
#include "sinks.h"

namespace {

// A source that hands out its text a few bytes at a time and notes what had been written to the
// tied output whenever it was asked for more.
class TrickleSource : public ByteSource {
  public:
    TrickleSource(std::string text, std::size_t step, const std::ostringstream* watched)
        : text_(std::move(text)), step_(step), watched_(watched) {}

    std::size_t read(char* data, std::size_t size) override {
        if (watched_ != nullptr) {
            seen_before_reads.push_back(watched_->str());
        }
        const std::size_t n = std::min({size, step_, text_.size() - at_});
        text_.copy(data, n, at_);
        at_ += n;
        return n;
    }

    std::vector<std::string> seen_before_reads;

  private:
    std::string text_;
    std::size_t step_;
    const std::ostringstream* watched_;
    std::size_t at_ = 0;
};

struct Token {
    bool ok;
    double value;

    bool operator==(const Token& other) const { return ok == other.ok && value == other.value; }
    friend std::ostream& operator<<(std::ostream& os, const Token& t) {
        return t.ok ? os << t.value : os << "bad";
    }
};

std::vector<Token> read_all(ByteSource& source, std::size_t buffer_size) {
    TextIn in(source, buffer_size);
    std::vector<Token> tokens;
    try {
        for (;;) {
            double v = -1;
            const bool ok = in.read(v);
            tokens.push_back({ok, ok ? v : 0.0});
            if (!ok) {
                in.skip_line();  // as the dialogue does
            }
        }
    } catch (const input_failed&) {
    }
    return tokens;
}

// The tokens of `text` read through a buffer of `buffer_size`: handed over whole, or `step`
// bytes a read.
std::vector<Token> read_whole(const std::string& text, std::size_t buffer_size) {
    std::istringstream whole(text);
    StreamSource source(whole);
    return read_all(source, buffer_size);
}
std::vector<Token> read_trickled(const std::string& text, std::size_t step,
                                 std::size_t buffer_size) {
    TrickleSource trickle(text, step, nullptr);
    return read_all(trickle, buffer_size);
}

TEST(TextIn, NumbersSplitAcrossReadsAndBuffersReadTheSame) {
    // Each bad token ends its line, which is skipped after it.
    std::string text = "1 -2.5\n+.5e+3 1e\n0x10\n00000000000000000000000000000000000000001.25 ";
    text += std::string(200, '7') + "e-190 1e-400\t\v\f\r 1e400\n.\n-\n4.9e-324 3";
    const std::vector<Token> expected = read_whole(text, 1 << 16);
    ASSERT_EQ(expected.size(), 13U);
    for (const std::size_t step : {1, 2, 3, 7, 64}) {
        for (const std::size_t buffer : {16, 17, 1 << 16}) {
            EXPECT_EQ(read_trickled(text, step, buffer), expected) << step << ' ' << buffer;
        }
    }
}

TEST(TextIn, LongNumbersThatArriveInPiecesReadAsAWhole) {
    // A number that the reads cut many times is taken as it would be taken whole, whether what
    // ends it is white space or the end of the input; one that a character which cannot go on
    // a number ends is refused whole.
    const std::string digits(5000, '3');
    const std::string text = "0." + digits + " " + digits + "e-4997\n" + digits + "e-4997x\n-0." +
                             digits + "e+" + std::string(5000, '0') + "1";
    const std::vector<Token> expected = read_whole(text, 1 << 16);
    ASSERT_EQ(expected.size(), 4U);
    EXPECT_TRUE(expected[0].ok && expected[1].ok && !expected[2].ok && expected[3].ok);
    EXPECT_DOUBLE_EQ(expected[1].value, 1000.0 / 3);
    for (const std::size_t step : {1, 7, 4096}) {
        EXPECT_EQ(read_trickled(text, step, 16), expected) << step;
    }
}

TEST(TextIn, TellsWhatItRejected) {
    // A text that can no longer become a number is kept only as far as a message can show it,
    // however long it is.
    const std::string long_word(1000, 'w');
    const std::string long_run = "1" + std::string(1000, '-');
    const struct {
        std::string text;
        bool as_int;
        std::string rejected;
        bool whole;
        bool out_of_range;
    } cases[] = {
        {"two 3", true, "two", true, false},
        {"-x", true, "-x", true, false},
        {"2.5\n", true, "2.5", true, false},
        {"1e5", true, "1e5", true, false},
        {"99999999999\n", true, "99999999999", true, true},
        {"-2147483649", true, "-2147483649", true, true},
        {"1e400 5", false, "1e400", true, true},
        {"-1e400x", false, "-1e400x", true, false},
        {"1e+\t", false, "1e+", true, false},
        {"inf", false, "inf", true, false},
        {",5", false, ",5", true, false},
        {"1,5 2", false, "1,5", true, false},
        {"0x10", false, "0x10", true, false},
        {long_word, false, std::string(TextIn::Rejected::max_chars, 'w'), false, false},
        {long_run + " 2", true, long_run.substr(0, TextIn::Rejected::max_chars), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        for (const std::size_t step : {1, 3, 1000}) {
            TrickleSource trickle(c.text, step, nullptr);
            TextIn in(trickle, 16);
            bool ok = true;
            if (c.as_int) {
                int v = 0;
                ok = in.read(v);
            } else {
                double v = 0;
                ok = in.read(v);
            }
            ASSERT_FALSE(ok);
            EXPECT_EQ(in.rejected().text, c.rejected) << step;
            EXPECT_EQ(in.rejected().complete, c.whole) << step;
            EXPECT_EQ(in.rejected().out_of_range, c.out_of_range) << step;
        }
    }
}

TEST(TextIn, UTF8ByteOrderMarkAtTheStartIsSkippedWhereverTheReadsCutIt) {
    const std::string text = "2 -1.5\nx 3\n";
    const std::string marked = "\xEF\xBB\xBF" + text;
    const std::vector<Token> expected = read_whole(text, 16);
    ASSERT_EQ(expected.size(), 3U);
    for (const std::size_t step : {1, 2, 3, 4, 64}) {
        EXPECT_EQ(read_trickled(marked, step, 16), expected) << step;
    }
}

TEST(TextIn, ByteOrderMarkElsewhereOrCutShortIsText) {
    const struct {
        const char* text;
        std::vector<bool> ok;  // each token read, good or bad
    } cases[] = {
        {"1 \xEF\xBB\xBF"
         "2\n3",
         {true, false, true}},  // after the start
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "2\n3",
         {false, true}},  // a second one
        {"\xEF\xBB"
         "2\n3",
         {false, true}},  // cut short
        {"\xEF\xBB", {false}},
        {"\xFE", {false}},
        {"2\xFF\xFE", {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const std::size_t step : {1, 64}) {
            std::vector<bool> ok;
            for (const Token& t : read_trickled(c.text, step, 16)) {
                ok.push_back(t.ok);
            }
            EXPECT_EQ(ok, c.ok) << step;
        }
    }
}

TEST(TextIn, UTF16TextEndsTheInputAtOnce) {
    for (const std::string& text : {std::string("\xFF\xFE"
                                                "2\0\n\0",
                                                6),
                                    std::string("\xFE\xFF\0"
                                                "2\0\n",
                                                6)}) {
        for (const std::size_t step : {1, 64}) {
            TrickleSource trickle(text, step, nullptr);
            TextIn in(trickle, 16);
            int v = 0;
            try {
                in.read(v);
                ADD_FAILURE() << "UTF-16 text read as numbers, step " << step;
            } catch (const input_failed& e) {
                EXPECT_EQ(e.what(), messages::utf16.before);
            }
        }
    }
}

TEST(TextIn, FlushesTheTiedOutputOnlyWhenItMustWait) {
    std::ostringstream shown;
    StreamSink sink(shown);
    TextOut out(sink);
    TrickleSource typed("2 3\n4\n", 4, &shown);
    TextIn in(typed);
    in.tie(&out);
    int order = 0;
    double a = 0;
    double b = 0;
    out << "first? ";
    ASSERT_TRUE(in.read(order));
    out << "second? ";
    ASSERT_TRUE(in.read(a));  // "3" was already read with "2 ": no wait, no flush
    out << "third? ";
    ASSERT_TRUE(in.read(b));
    EXPECT_EQ(typed.seen_before_reads,
              (std::vector<std::string>{"first? ", "first? second? third? "}));
}

TEST(TextIn, SkipLineDropsThroughTheNextLineEnd) {
    // A line ends in LF, CR LF, or CR alone.
    for (const char* text : {"junk 1 2\n\n5 6", "junk 1 2\r\n5 6", "junk 1 2\r5 6"}) {
        SCOPED_TRACE(text);
        Dialogue d(text);
        int v = 0;
        d.in.skip_line();
        ASSERT_TRUE(d.in.read(v));
        EXPECT_EQ(v, 5);
        d.in.skip_line();  // to the end of the input
        EXPECT_THROW(d.in.read(v), input_failed);
    }
}

// A file read or written through the streams, which notes every copy whose memory starts in its
// page elsewhere than the file's offset does: the kernel's copy of those is the slow one.
class PageCheckedFile : public ByteSource, public ByteSink {
  public:
    explicit PageCheckedFile(std::string text) : text_(std::move(text)) {}

    std::size_t read(char* data, std::size_t size) override {
        const std::size_t n = std::min({size, 1 + offset_ % 5000, text_.size() - offset_});
        check(data);
        text_.copy(data, n, offset_);
        offset_ += n;
        return n;
    }
    void write(const char* data, std::size_t size) override {
        check(data);
        text_.append(data, size);
        offset_ += size;
    }

    std::string text_;
    int misplaced = 0;

  private:
    void check(const char* data) {
        misplaced += (reinterpret_cast<std::uintptr_t>(data) - offset_) % 4096 != 0 ? 1 : 0;
    }
    std::size_t offset_ = 0;
};

TEST(TextStreams, ReadsAndWritesStartInTheirPageWhereTheFileOffsetDoes) {
    std::string numbers;
    for (int i = 0; i < 20000; ++i) {
        numbers += std::to_string(i * 7919 % 100003) + (i % 9 == 0 ? "\n" : " ");
    }
    numbers += "-0." + std::string(30000, '1') + '\n';  // longer than a buffer: it grows
    for (const std::size_t buffer : {16, 1000, 1 << 16}) {
        PageCheckedFile in_file(numbers);
        PageCheckedFile out_file("");
        TextIn in(in_file, buffer);
        TextOut out(out_file, buffer);
        in.tie(&out);
        double value = 0;
        int count = 0;
        while (!in.ended()) {
            try {
                ASSERT_TRUE(in.read(value));
            } catch (const input_failed&) {
                break;
            }
            out.put('(', value, ") ");
            if (++count % 13 == 0) {
                out.endl();
            }
        }
        out.flush();
        EXPECT_EQ(count, 20001) << buffer;
        EXPECT_EQ(in_file.misplaced, 0) << buffer;
        EXPECT_EQ(out_file.misplaced, 0) << buffer;
    }
}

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
