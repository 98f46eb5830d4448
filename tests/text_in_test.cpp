// TextIn: numbers across buffer boundaries, the byte order mark, UTF-16 text, flushing the tied
// output before a wait, the rest of a line skipped; and both streams' buffers placed in their
// pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "byte_stream.h"
#include "dialogue.h"
#include "messages.h"
#include "stream_errors.h"
#include "text_in.h"
#include "text_out.h"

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

}  // namespace
