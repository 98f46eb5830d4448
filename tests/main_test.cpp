// The whole run in-process: the worked example and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>

#include "dialogue.h"
#include "messages.h"
#include "sinks.h"
#include "worked_example.h"

namespace {

void note_pause(TextOut& out) {
    out << "<pause>";
    out.flush();
}

TEST(Run, WorkedExample) {
    Dialogue d(example_input);
    EXPECT_EQ(run(d.con, note_pause), status_ok);
    EXPECT_EQ(d.written(), std::string(example_output) + "<pause>");
    EXPECT_EQ(d.errors.str(), "");
}

TEST(Run, LinesEndedByCarriageReturnsAloneAreLines) {
    // As an old Mac editor saves the worked example, with a word refused on a line of its own.
    Dialogue d(complete_run("2\rabc\r3\r2\r1\r3\r1\r0\r-1\r4\r", "\r"));
    EXPECT_EQ(run(d.con, nullptr), status_ok);
    std::string expected = example_output;
    expected.insert(expected.find("Enter [ 2 ]"), "Enter [ 2 ] = ");
    EXPECT_EQ(d.written(), expected);
    EXPECT_EQ(d.errors.str(), messages::line(messages::not_a_number, "abc"));
}

TEST(Run, SecondPolynomialLongerAndLeadingTermsCancelling) {
    Dialogue longer(complete_run("2 1 1 1  4 1 0 0 0 0"));
    EXPECT_EQ(run(longer.con, nullptr), status_ok);
    EXPECT_NE(
        longer.written().find("p3 = (p1-p2) = (-1)*x^4 + (0)*x^3 + (1)*x^2 + (1)*x^1 + (1)\n"),
        std::string::npos);

    Dialogue cancelling(complete_run("2 5 1 1  2 -5 1 1"));
    EXPECT_EQ(run(cancelling.con, nullptr), status_ok);
    EXPECT_NE(cancelling.written().find("p3 = (p1+p2) = (0)*x^2 + (2)*x^1 + (2)\n"),
              std::string::npos);
}

TEST(Run, InputEndingEarlyEndsTheRunWithStatusOne) {
    for (const char* typed : {"", "2\n3\n2\n1\n", "2 3 2 1 3 1 0", "5 1 2"}) {
        SCOPED_TRACE(typed);
        Dialogue d(typed);
        EXPECT_EQ(run(d.con, note_pause), status_input_failed);
        EXPECT_EQ(d.written().find("(p1+p2)"), std::string::npos);
        EXPECT_EQ(d.written().find("<pause>"), std::string::npos);
        const std::string err = d.errors.str();
        EXPECT_EQ(err.rfind("polynom: ", 0), 0U);
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
    }
}

TEST(Run, EveryMessageFollowsThePromptItAnswers) {
    Dialogue run_on(complete_run("2 x\n3 2 1\n2 1 1 1"), Messages::on_the_screen);
    EXPECT_EQ(run(run_on.con, nullptr), status_ok);
    const std::string expected_start =
        std::string(order_prompt) + "Enter [ 2 ] = " + messages::line(messages::not_a_number, "x") +
        "Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = ";
    EXPECT_EQ(run_on.written().substr(0, expected_start.size()), expected_start);
}

TEST(Run, EndOfInputAfterAPromptIsReportedAfterIt) {
    const std::string prompts = std::string(order_prompt) + "Enter [ 2 ] = Enter [ 1 ] = ";
    const std::string message = messages::line(messages::input_ended);
    // On a terminal the end of input (Ctrl-D) leaves the cursor after the prompt.
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal);
        Dialogue run_on("2 1", Messages::on_the_screen);
        run_on.con.input_can_end_on_a_prompt_line = terminal;
        EXPECT_EQ(run(run_on.con, nullptr), status_input_failed);
        EXPECT_EQ(run_on.written(), prompts + (terminal ? "\n" : "") + message);
    }
}

// A terminal's input as a user types it after each prompt: one line a read, echoed on the
// screen as the terminal echoes it.
class TypedLines : public ByteSource {
  public:
    TypedLines(std::string typed, std::ostream& screen)
        : typed_(std::move(typed)), screen_(screen) {}
    std::size_t read(char* data, std::size_t size) override {
        const std::size_t end = typed_.find('\n', next_);
        const std::size_t length =
            std::min(end == std::string::npos ? typed_.size() - next_ : end + 1 - next_, size);
        typed_.copy(data, length, next_);
        screen_.write(data, static_cast<std::streamsize>(length));
        next_ += length;
        return length;
    }

  private:
    std::string typed_;
    std::ostream& screen_;
    std::size_t next_ = 0;
};

TEST(Run, OnATerminalAMessageAfterAnOpenPromptStartsALineOfItsOwn) {
    // "3 x" answers the first prompt with 3; the next prompt, written after the echo of the
    // line, gets "x", and its message goes below it. "y" is answered on its prompt's line.
    std::ostringstream screen;
    TypedLines typed(complete_run("2\n3 x\ny\n2 1\n2 1 1 1\n"), screen);
    StreamSink sink(screen);
    TextIn in(typed);
    TextOut out(sink);
    in.tie(&out);
    Console con{in, out, screen, true};
    EXPECT_EQ(run(con, nullptr), status_ok);
    const std::string expected_start =
        std::string(order_prompt) +
        "2\n"
        "Enter [ 2 ] = 3 x\n"
        "Enter [ 1 ] = \n" +
        messages::line(messages::not_a_number, "x") + "Enter [ 1 ] = y\n" +
        messages::line(messages::not_a_number, "y") + "Enter [ 1 ] = 2 1\n";
    EXPECT_EQ(screen.str().substr(0, expected_start.size()), expected_start);
}

TEST(Run, LostOutputEndsTheRunWithStatusTwo) {
    std::istringstream typed(example_input);
    StreamSource source(typed);
    FailingSink sink;
    TextIn in(source);
    TextOut out(sink);
    in.tie(&out);
    std::ostringstream errors;
    Console con{in, out, errors};
    EXPECT_EQ(run(con, nullptr), status_output_failed);
    EXPECT_EQ(errors.str(), "polynom: no space left\n");
}

}  // namespace
