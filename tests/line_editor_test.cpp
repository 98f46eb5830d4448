// The line editor on a pseudo-terminal: lines edited with the keys of a shell give the values
// that they hold, every byte typed reaches the reader as typed, the lines of the run come back
// with Up, and a run typed plainly, a pasted block and several numbers on one line look as they
// do without the editor. The terminal driver: the terminal taken before the prompt is drawn and
// given back byte for byte before a message, the wait, a stop and every ending; a resize drawn at
// once; the editor only where standard input and output are one terminal that can be drawn on,
// non-blocking or not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "exec_program.h"
#include "job_control.h"
#include "line_ends.h"
#include "loader_crash.h"
#include "messages.h"
#include "pseudo_terminal.h"
#include "worked_example.h"

namespace {

constexpr std::string_view left = "\x1b[D";
constexpr std::string_view up = "\x1b[A";
constexpr std::string_view down = "\x1b[B";
constexpr std::string_view del = "\x1b[3~";
constexpr std::string_view backspace = "\x7f";
constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";
constexpr std::string_view paste_on = "\x1b[?2004h";
constexpr std::string_view paste_off = "\x1b[?2004l";
constexpr char enter = '\r';  // what a terminal sends for Enter

std::string keys(std::initializer_list<std::string_view> pieces) {
    std::string all;
    for (const std::string_view piece : pieces) {
        all.append(piece);
    }
    return all;
}

// The program on a terminal named `term` (unset where null), its character type left to the
// program ("C" names none).
[[noreturn]] void polynom_on(const char* term) {
    if (term != nullptr) {
        setenv("TERM", term, 1);
    } else {
        unsetenv("TERM");
    }
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    exec_program(POLYNOM_EXE);
}

// How many times `what` is in `text`.
std::size_t count_of(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// Whether the last switch of bracketed paste in `shown` turned it off (or there was none).
bool paste_is_off(std::string_view shown) {
    const std::size_t on = shown.rfind(paste_on);
    const std::size_t off = shown.rfind(paste_off);
    return on == std::string_view::npos || (off != std::string_view::npos && off > on);
}

class LineEditor : public PseudoTerminal {
  protected:
    // The program on a terminal as wide as `columns`, at its order's prompt.
    void start_at_the_order(const char* term = "xterm", unsigned short columns = 200) {
        ASSERT_NO_FATAL_FAILURE(start([term] { polynom_on(term); }, winsize{24, columns, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
    }
    // Types `keys` once the editor has the terminal, which then hands each key on unechoed.
    void type_to_the_editor(std::string_view keys) {
        ASSERT_TRUE(await([this] { return in_key_mode(); }))
            << "the editor never took the terminal: " << shown();
        ASSERT_NO_FATAL_FAILURE(type(keys));
    }
    // Types `line` and Enter, and reads up to `next`, on the screen after what it showed before.
    void enter_line(const std::string& line, std::string_view next) {
        const std::size_t from = screen().size();
        ASSERT_NO_FATAL_FAILURE(type_to_the_editor(line + enter));
        ASSERT_TRUE(await([&] { return screen().find(next, from) != std::string::npos; }))
            << "no " << next << " after " << shown();
    }
    // Types `line` and Enter at the order's prompt of a new run, and reads up to `next`.
    void enter_at_a_new_order(const std::string& line, std::string_view next) {
        ASSERT_NO_FATAL_FAILURE(restart([] { polynom_on("xterm"); }, winsize{24, 200, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
        ASSERT_NO_FATAL_FAILURE(enter_line(line, next));
    }
    void expect_no_message() const {
        EXPECT_EQ(shown().find("polynom: "), std::string::npos) << shown();
    }
    // The screen without the switches of bracketed paste.
    [[nodiscard]] std::string screen() const { return without_paste_switches(shown()); }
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
        // Keys that the editor does not bind change nothing, their sequences taken whole.
        {"Ctrl-Left", keys({"12", "\x1b[1;5D"}), "12"},
        {"Insert", keys({"12", "\x1b[2~"}), "12"},
        {"PageUp", keys({"12", "\x1b[5~"}), "12"},
        {"F9", keys({"12", "\x1b[20~"}), "12"},
        {"Esc x", keys({"12", "\x1b", "x"}), "12"},
        {"Esc before digits", keys({"\x1b", "25"}), "25"},
        // A pasted line, its end the line's.
        {"a bracketed paste", keys({paste_start, "42", paste_end}), "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys_are);
        ASSERT_NO_FATAL_FAILURE(
            enter_at_a_new_order(c.typed, "Enter [ " + std::string(c.order) + " ] = "));
        expect_no_message();
    }
}

TEST_F(LineEditor, EveryByteTypedReachesTheReaderAsFromAPipe) {
    const struct {
        const char* typed_is;
        std::string typed;
        std::string refused;  // as the message quotes it
    } cases[] = {
        {"a lone byte FF",
         "1\xff"
         "2",
         "1?2"},
        {"an overlong form",
         "1\xc0\xaf"
         "5",
         "1??5"},
        {"the C1 control U+009F",
         "1\xc2\x9f"
         "2",
         "1?2"},
        {"the C1 control U+0088",
         "1\xc2\x88"
         "2",
         "1?2"},
        {"a control character pasted",
         keys({paste_start,
               "1\x01"
               "2",
               paste_end}),
         "1?2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed_is);
        ASSERT_NO_FATAL_FAILURE(
            enter_at_a_new_order(c.typed, messages::lead(messages::not_whole) + c.refused +
                                              std::string(messages::not_whole.after)));
    }
}

TEST_F(LineEditor, ATabIsWhiteSpaceBetweenNumbers) {
    // A row copied from a sheet: three numbers, not one.
    ASSERT_NO_FATAL_FAILURE(enter_at_a_new_order("3\t2\t1", "Enter [ 1 ] = "));
    expect_no_message();
    EXPECT_NE(screen().find("Enter [ 3 ] = Enter [ 2 ] = Enter [ 1 ] = "), std::string::npos)
        << shown();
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
        ASSERT_NO_FATAL_FAILURE(enter_at_a_new_order("1", order_prompt));
        ASSERT_NO_FATAL_FAILURE(enter_line(c.typed, "Enter [ " + std::string(c.order) + " ] = "));
        expect_no_message();
    }
}

TEST_F(LineEditor, CtrlDOnAnEmptyLineEndsTheInputAsWithoutTheEditor) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor("5"));
    ASSERT_NO_FATAL_FAILURE(type(keys({backspace, "\x04"})));  // emptied first, then Ctrl-D
    const int status = ended_within(safety_net_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The prompt's line is left open, as the terminal leaves it: the message on a line of its own,
    // after the terminal was given back.
    const std::string expected = "\r\n" + with_crlf(messages::line(messages::input_ended));
    ASSERT_GE(shown().size(), expected.size() + paste_off.size());
    EXPECT_EQ(shown().substr(shown().size() - expected.size() - paste_off.size()),
              std::string(paste_off) + expected);
    expect_settings_restored();
}

TEST_F(LineEditor, TheTerminalIsTakenBeforeThePromptIsDrawn) {
    // Each setting of the key mode takes a second (the preloaded library): a prompt drawn
    // before it would show while the terminal still echoes what is typed.
    ASSERT_NO_FATAL_FAILURE(start(
        [] {
            setenv("LD_PRELOAD", POLYNOM_SLOW_KEY_MODE, 1);
            polynom_on("xterm");
        },
        winsize{24, 200, 0, 0}));
    bool taken_at_the_prompt = false;
    ASSERT_TRUE(await(
        [&] {
            // The settings at the first sight of the prompt's first byte.
            if (shown().find(order_prompt.substr(0, 1)) == std::string::npos) {
                return false;
            }
            taken_at_the_prompt = in_key_mode();
            return true;
        },
        safety_net_ms))
        << shown();
    EXPECT_TRUE(taken_at_the_prompt) << "the prompt was drawn while the terminal echoed";
    EXPECT_EQ(shown().rfind(paste_on, 0), 0U) << "bracketed paste on first: " << shown();
}

TEST_F(LineEditor, ARunTypedPlainlyShowsTheScreenOfTheTerminalAlone) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    for (const ExampleStep& step : example_steps) {
        ASSERT_TRUE(await_text(std::string(step.prompt), shown().size() - step.prompt.size()));
        ASSERT_NO_FATAL_FAILURE(type_to_the_editor(std::string(step.answer) + enter));
    }
    ASSERT_TRUE(await_text(wait_text, 0)) << shown();
    EXPECT_EQ(screen(), example_screen("\r\n") + std::string(wait_text));
    // The wait has the terminal as it was found, bracketed paste off, and so has the shell after.
    ASSERT_TRUE(await([this] { return in_key_mode(); }));
    EXPECT_TRUE(paste_is_off(shown())) << shown();
    ASSERT_NO_FATAL_FAILURE(type("k"));
    const int status = ended_within(safety_net_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(paste_is_off(shown())) << shown();
    expect_settings_restored();
}

TEST_F(LineEditor, APastedBlockIsReadLineByLineAndLooksAsTyped) {
    std::string block;
    for (const ExampleStep& step : example_steps) {
        block.append(step.answer) += enter;
    }
    for (const bool bracketed : {false, true}) {
        SCOPED_TRACE(bracketed ? "pasted between the terminal's marks" : "typed at once");
        ASSERT_NO_FATAL_FAILURE(restart([] { polynom_on("xterm"); }, winsize{24, 200, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
        ASSERT_NO_FATAL_FAILURE(
            type_to_the_editor(bracketed ? keys({paste_start, block, paste_end}) : block));
        ASSERT_TRUE(await_text(wait_text, 0)) << shown();
        EXPECT_EQ(screen(), example_screen("\r\n") + std::string(wait_text));
    }
}

TEST_F(LineEditor, SeveralNumbersOnALineFillTheNextPrompts) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(enter_line("2 3 2 1", order_prompt));
    // The second polynomial on one line, and what the rest of the run asks for after it.
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor(complete_run("3 1 0 -1 4", {&enter, 1})));
    ASSERT_TRUE(await_text(wait_text, 0)) << shown();
    const std::string expected =
        std::string(order_prompt) + "2 3 2 1\r\n" +
        "Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = " + std::string(order_prompt) +
        "3 1 0 -1 4\r\n" + "Enter [ 3 ] = Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = ";
    EXPECT_EQ(screen().substr(0, expected.size()), expected);
    expect_no_message();
}

TEST_F(LineEditor, AMessageComesAfterThePromptThatItAnswers) {
    // The prompt of the number refused was written, not yet read at: the message follows it,
    // written with the terminal given back, and the editor takes it again for the next line.
    ASSERT_NO_FATAL_FAILURE(start_at_the_order());
    ASSERT_NO_FATAL_FAILURE(enter_line("2 x", "skipped\r\nEnter [ 2 ] = "));
    EXPECT_EQ(screen(), std::string(order_prompt) + "2 x\r\nEnter [ 2 ] = \r\n" +
                            messages::lead(messages::not_a_number) + "x" +
                            std::string(messages::not_a_number.after) + "\r\nEnter [ 2 ] = ");
    const std::size_t message = shown().find("polynom: ");
    ASSERT_NE(message, std::string::npos);
    EXPECT_TRUE(paste_is_off(shown().substr(0, message))) << shown();
    ASSERT_NO_FATAL_FAILURE(enter_line(keys({"9", left, "1"}), "Enter [ 1 ] = "));
}

TEST_F(LineEditor, ALongPromptLineWrapsAndStillTakesItsEdits) {
    // The open line is longer than the terminal is wide.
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

TEST_F(LineEditor, WithoutATerminalToDrawOnTheKeysAreTheTerminalsOwn) {
    // TERM=dumb, empty or unset: the line as the terminal cooks it, the terminal never taken.
    for (const char* term : {"dumb", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(term == nullptr ? "unset" : term);
        ASSERT_NO_FATAL_FAILURE(restart([term] { polynom_on(term); }));
        ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
        ASSERT_NO_FATAL_FAILURE(type(keys({"3", left, "1\n"})));
        ASSERT_TRUE(await_text(messages::lead(messages::not_whole), 0)) << shown();
        EXPECT_EQ(shown().find(paste_on), std::string::npos) << shown();
    }
}

TEST_F(LineEditor, AnyOtherTerminalIsEditedWithoutATerminalDescription) {
    // No terminfo: a terminal that the system has no description of is drawn on all the same.
    for (const char* term : {"xterm-kitty", "foot", "no-such-terminal"}) {
        SCOPED_TRACE(term);
        ASSERT_NO_FATAL_FAILURE(restart([term] { polynom_on(term); }, winsize{24, 80, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
        ASSERT_NO_FATAL_FAILURE(enter_line(keys({"3", left, "1"}), "Enter [ 13 ] = "));
        expect_no_message();
    }
}

TEST_F(LineEditor, InputOnOneTerminalAndOutputOnAnotherIsNotEdited) {
    // Standard output on a second terminal, of which nobody reads the prompts; the messages on
    // standard error, here. The line as the first terminal cooks it.
    ASSERT_NO_FATAL_FAILURE(start([] {
        int other_master = -1;
        int other = -1;
        if (openpty(&other_master, &other, nullptr, nullptr, nullptr) != 0 ||
            dup2(other, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        polynom_on("xterm");  // the second terminal's master stays open in the program
    }));
    ASSERT_NO_FATAL_FAILURE(type(keys({"3", left, "1\n"})));
    ASSERT_TRUE(await_text(messages::lead(messages::not_whole), 0)) << shown();
    EXPECT_EQ(shown().find(paste_on), std::string::npos) << shown();
}

TEST_F(LineEditor, ALineEndsWithTheBytesThatTheTerminalsOutputSettingsNeed) {
    // Where the terminal does not turn LF into CR LF itself, the editor ends a line with both.
    for (const bool cr_lf_by_the_terminal : {true, false}) {
        SCOPED_TRACE(cr_lf_by_the_terminal ? "ONLCR" : "no ONLCR");
        ASSERT_NO_FATAL_FAILURE(restart(
            [cr_lf_by_the_terminal] {
                termios settings{};
                tcgetattr(STDIN_FILENO, &settings);
                if (!cr_lf_by_the_terminal) {
                    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
                }
                tcsetattr(STDIN_FILENO, TCSANOW, &settings);
                polynom_on("xterm");
            },
            winsize{24, 200, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
        ASSERT_NO_FATAL_FAILURE(enter_line("3", "Enter [ 3 ] = "));
        EXPECT_NE(screen().find(std::string(order_prompt) + "3\r\nEnter [ 3 ] = "),
                  std::string::npos)
            << shown();
    }
}

TEST_F(LineEditor, ATerminalLeftNonBlockingIsReadAsAnyOther) {
    ASSERT_NO_FATAL_FAILURE(start(
        [] {
            if (fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK) != 0) {
                _exit(126);
            }
            polynom_on("xterm");
        },
        winsize{24, 200, 0, 0}));
    ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
    ASSERT_NO_FATAL_FAILURE(enter_line(keys({"3", left, "1"}), "Enter [ 13 ] = "));
    ASSERT_NO_FATAL_FAILURE(enter_line("1 1 1 1 1 1 1 1 1 1 1 1 1 1", order_prompt));
    expect_no_message();
}

TEST_F(LineEditor, AResizeDrawsTheLineAtOnceAndOnceAndAContinueAloneDrawsNothing) {
    ASSERT_NO_FATAL_FAILURE(start_at_the_order("xterm", 80));
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor("2"));
    const std::string line = std::string(order_prompt) + "2";
    ASSERT_TRUE(await_text(line, 0)) << shown();
    // Drawn again on the resize itself, before any key.
    std::size_t from = shown().size();
    ASSERT_NO_FATAL_FAILURE(resize(24, 60));
    ASSERT_TRUE(await_text(line, from)) << "not drawn on the resize: " << shown();
    ASSERT_NO_FATAL_FAILURE(type("3"));
    ASSERT_TRUE(await_text("3", from + line.size())) << shown();
    EXPECT_EQ(count_of(std::string_view(shown()).substr(from), order_prompt), 1U) << shown();
    // A continue that no stop came before draws nothing.
    from = shown().size();
    ASSERT_EQ(kill(pid(), SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(type("4"));
    ASSERT_TRUE(await_text("4", from)) << shown();
    EXPECT_EQ(count_of(std::string_view(shown()).substr(from), order_prompt), 0U) << shown();
    ASSERT_NO_FATAL_FAILURE(enter_line("", "Enter [ 234 ] = "));
    expect_no_message();
}

TEST_F(LineEditor, CtrlZAndFgComeBackToTheLineAsItWas) {
    ASSERT_NO_FATAL_FAILURE(
        start([] { run_as_a_job([] { polynom_on("xterm"); }); }, winsize{24, 200, 0, 0}));
    ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
    std::string line = "12";
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor(line));
    ASSERT_TRUE(await_text(std::string(order_prompt) + line, 0)) << shown();
    // Twice: the first stop must leave the handling of the next as it found it.
    for (const char* more : {"3", "4"}) {
        SCOPED_TRACE(more);
        const std::size_t editing_at = shown().size();
        ASSERT_NO_FATAL_FAILURE(type("\x1a"));  // Ctrl-Z, as the terminal turns it into SIGTSTP
        ASSERT_TRUE(await_text("[stopped]", editing_at)) << shown();
        expect_settings_restored();
        EXPECT_TRUE(paste_is_off(shown())) << shown();
        const std::size_t stopped_at = shown().size();
        ASSERT_NO_FATAL_FAILURE(type("fg\n"));
        // The prompt and the line drawn again, once, the line still open for more.
        const std::string drawn = std::string(order_prompt) + line;
        ASSERT_TRUE(await_text(drawn, stopped_at)) << "not the line after fg: " << shown();
        ASSERT_NO_FATAL_FAILURE(type_to_the_editor(more));
        line += more;
        ASSERT_TRUE(await_text(more, shown().find(drawn, stopped_at) + drawn.size())) << shown();
        EXPECT_EQ(count_of(std::string_view(shown()).substr(stopped_at), order_prompt), 1U)
            << shown();
    }
    ASSERT_NO_FATAL_FAILURE(enter_line("", "Enter [ 1234 ] = "));
    expect_no_message();
}

TEST_F(LineEditor, ASignalThatEndsTheRunPutsTheTerminalBackFirst) {
    const struct {
        int signal_number;
        const char* key;  // typed, as the terminal turns it into the signal; or sent by kill
    } cases[] = {
        {SIGINT, "\x03"},   // Ctrl-C
        {SIGQUIT, "\x1c"},  // Ctrl-backslash
        {SIGTERM, nullptr},
        {SIGHUP, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal_number));
        ASSERT_NO_FATAL_FAILURE(restart(
            [] {
                for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
                    signal(s, SIG_DFL);
                }
                const rlimit no_core{0, 0};  // SIGQUIT's core dump not written
                setrlimit(RLIMIT_CORE, &no_core);
                polynom_on("xterm");
            },
            winsize{24, 200, 0, 0}));
        ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
        ASSERT_NO_FATAL_FAILURE(type_to_the_editor("12"));
        ASSERT_TRUE(await_text(std::string(order_prompt) + "12", 0));
        if (c.key != nullptr) {
            ASSERT_NO_FATAL_FAILURE(type(c.key));
        } else {
            ASSERT_EQ(kill(pid(), c.signal_number), 0);
        }
        const int status = ended_within(safety_net_ms);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal_number);
        expect_settings_restored();
        EXPECT_TRUE(paste_is_off(shown())) << shown();
    }
}

TEST_F(LineEditor, ASignalThatTheParentIgnoresStaysIgnored) {
    ASSERT_NO_FATAL_FAILURE(start(
        [] {
            signal(SIGINT, SIG_IGN);
            polynom_on("xterm");
        },
        winsize{24, 200, 0, 0}));
    ASSERT_TRUE(await_text(order_prompt, 0)) << shown();
    ASSERT_NO_FATAL_FAILURE(type_to_the_editor("1"));
    // Read before Ctrl-C, which drops what the terminal holds unread.
    ASSERT_TRUE(await_text(std::string(order_prompt) + "1", 0)) << shown();
    ASSERT_NO_FATAL_FAILURE(type("\x03"));  // Ctrl-C: ignored, and not a key either
    ASSERT_NO_FATAL_FAILURE(enter_line("2", "Enter [ 12 ] = "));
    expect_no_message();
}

#if defined(__linux__) && !defined(POLYNOM_SANITIZED)
// Linux's limit on address space, which a sanitizer's runtime would not start under.
class LineEditorShortOfMemory : public LineEditor {
  protected:
    // The status of a run of the worked example typed at the editor, with `kib` KiB of address
    // space: a shell's (128 + the signal's number for one that ended it), or 127 where the loader
    // could not even load the program.
    // With `traced`, the loader's trace of the libraries is shown on the terminal too.
    int run_under(int kib, bool traced = false) {
        restart(
            [kib, traced] {
                const rlimit limit{static_cast<rlim_t>(kib) << 10, static_cast<rlim_t>(kib) << 10};
                setrlimit(RLIMIT_AS, &limit);
                if (traced) {
                    setenv("LD_DEBUG", "libs", 1);
                }
                polynom_on("xterm");
            },
            winsize{24, 200, 0, 0});
        if (await_text(order_prompt, 0)) {
            type(example_input_typed());
            if (await_text(wait_text, 0) && await([this] { return in_key_mode(); })) {
                type("k");
            }
        }
        const int status = ended_within(safety_net_ms);
        EXPECT_NE(status, -1) << kib << " KiB: the run did not end: " << shown();
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    static std::string example_input_typed() {
        std::string typed;
        for (const ExampleStep& step : example_steps) {
            typed.append(step.answer) += enter;
        }
        return typed;
    }
    // Expects the run under `kib` to end with a status of the manual's, 3 with its message where
    // memory ran out; gives the status.
    int expect_an_ending(int kib) {
        const int status = run_under(kib);
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        if (status == 128 + SIGSEGV && run_under(kib, true) == status &&
            crashed_in_the_loader(shown())) {
            return 127;  // the loader's crash, before anything of the program's ran
        }
        EXPECT_TRUE(status == 0 || status == 3 || status == 127) << status << ": " << shown();
        if (status == 3) {
            EXPECT_NE(screen().find("polynom: not enough memory"), std::string::npos) << shown();
        }
        return status;
    }
};

TEST_F(LineEditorShortOfMemory, EveryLimitAroundTheStartEndsWithAStatusNeverASignal) {
    // The least limit (in 4 KiB steps) at which a run does what `enough` says, found in steps of
    // 512 KiB, then of 64 KiB, then of 4 KiB.
    const auto least = [](int from, const std::function<bool(int)>& enough) {
        int kib = from;
        for (const int step : {512, 64, 4}) {
            while (kib <= 65536 && !enough(kib)) {
                kib += step;
            }
            if (step != 4) {
                kib = std::max(from, kib - step);
            }
        }
        return kib;
    };
    const int loads = least(2048, [this](int kib) { return run_under(kib) != 127; });
    ASSERT_LE(loads, 65536) << "the program never loaded";
    const int complete = least(loads, [this](int kib) { return expect_an_ending(kib) == 0; });
    ASSERT_LE(complete, 65536) << "no run completed";
    // Each step just above the loader's floor, where the C++ runtime is short of its own memory
    // too, and each step around the first complete run, where the editor's memory runs out.
    for (const int around : {loads + 32, complete}) {
        for (int kib = around - 32; kib <= around + 32; kib += 4) {
            expect_an_ending(kib);
            if (HasFailure()) {
                return;
            }
        }
    }
}
#endif

}  // namespace
