// The line editor on a pseudo-terminal: lines edited with the keys of a shell give the values
// that they hold, the lines of the run come back with Up, and a run typed plainly, a pasted block
// and several numbers on one line look as they do without the editor.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "job_control.h"
#include "messages.h"
#include "pseudo_terminal.h"
#include "worked_example.h"

namespace {

constexpr std::string_view left = "\x1b[D";
constexpr std::string_view up = "\x1b[A";
constexpr std::string_view down = "\x1b[B";
constexpr std::string_view del = "\x1b[3~";
constexpr std::string_view backspace = "\x7f";
constexpr char enter = '\r';  // what a terminal sends for Enter

std::string keys(std::initializer_list<std::string_view> pieces) {
    std::string all;
    for (const std::string_view piece : pieces) {
        all.append(piece);
    }
    return all;
}

// A terminal that the library knows, its character type left to the program ("C" names none).
[[noreturn]] void polynom_on(const char* term) {
    setenv("TERM", term, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    exec_program(POLYNOM_EXE);
}

class LineEditor : public PseudoTerminal {
  protected:
    // The program on a terminal as wide as `columns`, at its order's prompt.
    void start_at_the_order(const char* term = "xterm", unsigned short columns = 200) {
        ASSERT_NO_FATAL_FAILURE(start([term] { polynom_on(term); }, winsize{24, columns, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt)) << shown();
    }
    // Types `keys` once the editor has the terminal, which then hands each key on unechoed: keys
    // typed before, while the terminal still cooks its line, it would echo itself (and take
    // Ctrl-D as its own), as for any program that edits its lines.
    void type_to_the_editor(std::string_view keys) {
        ASSERT_TRUE(await([this] { return (settings().c_lflag & ICANON) == 0; }))
            << "the editor never took the terminal: " << shown();
        ASSERT_NO_FATAL_FAILURE(type(keys));
    }
    // Types `line` and Enter, and reads up to `next`, shown after what was shown before.
    void enter_line(const std::string& line, std::string_view next) {
        const std::size_t from = shown().size();
        ASSERT_NO_FATAL_FAILURE(type_to_the_editor(line + enter));
        ASSERT_TRUE(await_text(next, from)) << "no " << next << " after " << shown();
    }
    void expect_no_message() const {
        EXPECT_EQ(shown().find("polynom: "), std::string::npos) << shown();
    }
};

TEST_F(LineEditor, KeysEditTheLineAndTheOrderIsWhatItHolds) {
    const struct {
        const char* keys_are;
        std::string typed;
        const char* order;
    } cases[] = {
        {"a digit mended with Left", keys({"3", left, "1"}), "13"},
        {"Home (xterm) and Delete", keys({"x4", "\x1b[H", del}), "4"},
        {"Home (tmux, the console) and Delete", keys({"x4", "\x1b[1~", del}), "4"},
        {"Left and Delete", keys({"54", left, left, del}), "4"},
        {"End", keys({"2", left, "\x1b[F", "5"}), "25"},
        {"Backspace after Left", keys({"93", left, backspace}), "3"},
        {"Ctrl-A and Ctrl-E", keys({"4", "\x01", "5", "\x05", "6"}), "546"},
        {"Ctrl-K", keys({"459", left, left, "\x0b"}), "4"},
        {"Ctrl-U", keys({"77", "\x15", "6"}), "6"},
        {"Ctrl-W", keys({"6 77", "\x17"}), "6"},
        {"Ctrl-D inside the line", keys({"57", left, left, "\x04"}), "7"},
        {"Ctrl-D at the end of a line", keys({"7", "\x04"}), "7"},
        {"Backspace over a wide character", keys({"\xe4\xb8\xad", backspace, "8"}), "8"},
        {"Left over a wide character", keys({"\xe4\xb8\xad", "2", left, left, del}), "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys_are);
        ASSERT_NO_FATAL_FAILURE(restart([] { polynom_on("xterm"); }, winsize{24, 200, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt)) << shown();
        ASSERT_NO_FATAL_FAILURE(enter_line(c.typed, "Enter [ " + std::string(c.order) + " ] = "));
        expect_no_message();
    }
}

TEST_F(LineEditor, UpAndDownWalkTheLinesOfTheRun) {
    // An order below 2 is asked for again without a message: the line "1" is in the history.
    const struct {
        std::string typed;
        const char* order;
    } cases[] = {
        {keys({up, "\x01", "3"}), "31"},
        {keys({up, up, up, "\x01", "4"}), "41"},  // no further back than the first line
        {keys({up, down, "5"}), "5"},             // back to the new line, empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        ASSERT_NO_FATAL_FAILURE(restart([] { polynom_on("xterm"); }, winsize{24, 200, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt)) << shown();
        ASSERT_NO_FATAL_FAILURE(enter_line("1", std::string(order_prompt)));
        ASSERT_NO_FATAL_FAILURE(enter_line(c.typed, "Enter [ " + std::string(c.order) + " ] = "));
        expect_no_message();
    }
}

TEST_F(LineEditor, CtrlDOnAnEmptyLineEndsTheInputAsWithoutTheEditor) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor("5"));
    ASSERT_NO_FATAL_FAILURE(type(keys({backspace, "\x04"})));  // emptied first, then Ctrl-D
    const int status = ended_within(5000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The prompt's line is left open, as the terminal leaves it: the message on a line of its own.
    const std::string message = "\r\n" + messages::line(messages::input_ended);
    EXPECT_EQ(shown().substr(shown().size() - message.size() - 1),
              message.substr(0, message.size() - 1) + "\r\n");
    expect_settings_restored();
}

TEST_F(LineEditor, ARunTypedPlainlyShowsTheScreenOfTheTerminalAlone) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    for (const ExampleStep& step : example_steps) {
        ASSERT_TRUE(await_text(std::string(step.prompt), shown().size() - step.prompt.size()));
        ASSERT_NO_FATAL_FAILURE(type_to_the_editor(std::string(step.answer) + enter));
    }
    ASSERT_TRUE(await_text(wait_text)) << shown();
    EXPECT_EQ(shown(), example_screen("\r\n") + std::string(wait_text));
}

TEST_F(LineEditor, APastedBlockIsReadLineByLineAndLooksAsTyped) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    std::string block;
    for (const ExampleStep& step : example_steps) {
        block.append(step.answer) += enter;
    }
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor(block));
    ASSERT_TRUE(await_text(wait_text)) << shown();
    EXPECT_EQ(shown(), example_screen("\r\n") + std::string(wait_text));
}

TEST_F(LineEditor, SeveralNumbersOnALineFillTheNextPrompts) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(enter_line("2 3 2 1", order_prompt));
    ASSERT_NO_FATAL_FAILURE(enter_line("3 1 0 -1 4", wait_text));
    const std::string screen =
        std::string(order_prompt) + "2 3 2 1\r\n" +
        "Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = " + std::string(order_prompt) +
        "3 1 0 -1 4\r\n" + "Enter [ 3 ] = Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = ";
    EXPECT_EQ(shown().substr(0, screen.size()), screen);
    expect_no_message();
}

TEST_F(LineEditor, AMessageComesAfterThePromptThatItAnswers) {
    // The prompt of the number refused was written, not yet read at: the message follows it.
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(enter_line("2 x", "skipped\r\nEnter [ 2 ] = "));
    EXPECT_EQ(shown(), std::string(order_prompt) + "2 x\r\nEnter [ 2 ] = \r\n" +
                           messages::lead(messages::not_a_number) + "x" +
                           std::string(messages::not_a_number.after) + "\r\nEnter [ 2 ] = ");
}

TEST_F(LineEditor, ALongPromptLineWrapsAndStillTakesItsEdits) {
    // The open line is longer than the terminal is wide: the editor draws it wrapped.
    ASSERT_NO_FATAL_FAILURE(start_at_the_order("xterm", 40));
    ASSERT_NO_FATAL_FAILURE(enter_line("5 1 1 1 1 1 1", order_prompt));
    ASSERT_NO_FATAL_FAILURE(enter_line(keys({"9", left, "1"}), "Enter [ 19 ] = "));
    expect_no_message();
}

TEST_F(LineEditor, AnOpenLineLongerThanAnyPromptIsShownAsItComes) {
    // All the coefficients on one line: their prompts, some 17 kB, fill one open line, which
    // then waits for the next line as the prompt of the order. Held whole, it would be the
    // editor's prompt, of which the editor draws only what its screen holds, the end: the
    // first prompts would never be shown.
    ASSERT_NO_FATAL_FAILURE(start_at_the_order("xterm", 80));
    ASSERT_NO_FATAL_FAILURE(enter_line("1000", "Enter [ 1000 ] = "));
    std::string coefficients = "1";
    for (int i = 0; i < 1000; ++i) {
        coefficients += " 1";
    }
    const std::size_t from = shown().size();
    ASSERT_NO_FATAL_FAILURE(type(coefficients + enter));
    ASSERT_TRUE(await_text(std::string("Enter [ 0 ] = ") + std::string(order_prompt), from))
        << shown().substr(shown().size() - std::min<std::size_t>(shown().size(), 400));
    std::size_t at = from;
    for (int power = 999; power >= 0; --power) {
        const std::string prompt = "Enter [ " + std::to_string(power) + " ] = ";
        at = shown().find(prompt, at);
        ASSERT_NE(at, std::string::npos) << prompt << "is not on the screen";
        at += prompt.size();
    }
    expect_no_message();
}

TEST_F(LineEditor, WithoutAnEditableTerminalTheKeysAreTheTerminalsOwn) {
    // TERM=dumb, or a TERM that the library does not know: the line as the terminal cooks it.
    for (const char* term : {"dumb", "no-such-terminal"}) {
        SCOPED_TRACE(term);
        ASSERT_NO_FATAL_FAILURE(restart([term] { polynom_on(term); }));
        ASSERT_TRUE(await_text(order_prompt)) << shown();
        ASSERT_NO_FATAL_FAILURE(type(keys({"3", left, "1\n"})));
        ASSERT_TRUE(await_text(messages::lead(messages::not_whole))) << shown();
        EXPECT_EQ(shown().find("library"), std::string::npos) << "the library spoke: " << shown();
    }
}

TEST_F(LineEditor, ItsOwnSignalsWhileALineIsEditedLeaveTheReadGoing) {
    // A resize, and a continue after a stop, are signals that the library catches: a read that
    // they interrupt is read again. A read interrupted by another handler's signal it gives up,
    // failing the line; while it reads, no other handler is set.
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(type("2"));
    ASSERT_TRUE(await_text(std::string(order_prompt) + "2")) << shown();
    // The line drawn again after a continue shows that the read took it, and the resize before
    // it; a continue taken together with the resize draws nothing, and is sent again.
    ASSERT_EQ(kill(pid(), SIGWINCH), 0);
    const std::size_t from = shown().size();
    bool drawn = false;
    for (int tries = 0; tries < 50 && !drawn && !reaped(); ++tries) {
        ASSERT_EQ(kill(pid(), SIGCONT), 0);
        drawn = await_text(std::string(order_prompt) + "2", from, 100);
    }
    ASSERT_TRUE(drawn) << shown();
    std::string rest(1, enter);
    for (std::size_t i = 1; i < std::size(example_steps); ++i) {
        rest.append(example_steps[i].answer) += enter;
    }
    ASSERT_NO_FATAL_FAILURE(type(rest));
    ASSERT_TRUE(await_text(wait_text)) << shown();
    expect_no_message();
    std::string results;  // as the terminal shows them
    for (const char c : example_results) {
        results += c == '\n' ? "\r\n" : std::string(1, c);
    }
    EXPECT_NE(shown().find(results + std::string(wait_text)), std::string::npos) << shown();
}

TEST_F(LineEditor, CtrlZAndFgComeBackToTheLineAsItWas) {
    ASSERT_NO_FATAL_FAILURE(
        start([] { run_as_a_job([] { polynom_on("xterm"); }); }, winsize{24, 200, 0, 0}));
    ASSERT_TRUE(await_text(order_prompt)) << shown();
    std::string line = "12";
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor(line));
    ASSERT_TRUE(await_text(std::string(order_prompt) + line)) << shown();
    // Twice: the first stop must leave the handling of the next as it found it.
    for (const char* more : {"3", "4"}) {
        SCOPED_TRACE(more);
        const std::size_t editing_at = shown().size();
        ASSERT_NO_FATAL_FAILURE(type("\x1a"));  // Ctrl-Z, as the terminal turns it into SIGTSTP
        ASSERT_TRUE(await_text("[stopped]", editing_at)) << shown();
        expect_settings_restored();
        const std::size_t stopped_at = shown().size();
        ASSERT_NO_FATAL_FAILURE(type("fg\n"));
        // The prompt and the line drawn again, the line still open for more.
        ASSERT_TRUE(await_text(std::string(order_prompt) + line, stopped_at))
            << "not the line after fg: " << shown();
        ASSERT_NO_FATAL_FAILURE(type_to_the_editor(more));
        line += more;
        ASSERT_TRUE(await_text(line, stopped_at)) << shown();
    }
    ASSERT_NO_FATAL_FAILURE(enter_line("", "Enter [ 1234 ] = "));
    expect_no_message();
}

TEST_F(LineEditor, CtrlCEndsTheRunWithTheTerminalPutBack) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor("12"));
    ASSERT_TRUE(await_text(std::string(order_prompt) + "12"));
    ASSERT_NO_FATAL_FAILURE(type("\x03"));
    const int status = ended_within(5000);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    expect_settings_restored();
}

}  // namespace
