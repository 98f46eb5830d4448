// The platform: the standard input read through signals, descriptors left non-blocking, and the
// wait for a key on a pseudo-terminal: it waits, one key ends it, and the terminal's settings come
// back as they were, also when a signal ends the wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "child_end.h"
#include "console.h"
#include "exec_program.h"
#include "exit_status.h"
#include "job_control.h"
#include "line_ends.h"
#include "messages.h"
#include "process_streams.h"
#include "pseudo_terminal.h"
#include "read_file.h"
#include "scratch_directory.h"
#include "text_in.h"
#include "worked_example.h"

namespace {

extern "C" void note_alarm(int /*signal_number*/) {}

TEST(StandardInput, ReadThatASignalInterruptsIsTriedAgain) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_GE(dup2(pipe_ends[0], STDIN_FILENO), 0);
    close(pipe_ends[0]);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        usleep(300 * 1000);  // long after the program has begun to wait for its input
        const bool sent = write(pipe_ends[1], "42\n", 3) == 3;
        _exit(sent ? 0 : 1);
    }
    close(pipe_ends[1]);
    // Without SA_RESTART a read that the signal interrupts fails with EINTR; the alarm rings
    // every 20 ms, so that the read is interrupted whenever it has begun.
    struct sigaction alarm {};
    alarm.sa_handler = note_alarm;
    sigemptyset(&alarm.sa_mask);
    alarm.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGALRM, &alarm, nullptr), 0);
    itimerval every_20_ms{};
    every_20_ms.it_value.tv_usec = 20 * 1000;
    every_20_ms.it_interval.tv_usec = 20 * 1000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &every_20_ms, nullptr), 0);
    int value = 0;
    bool read = false;
    EXPECT_NO_THROW(read = standard_console().in.read(value));
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(read);
    EXPECT_EQ(value, 42);
}

// ---------------------------------------------------------------------------------------------
// Descriptors that the parent left non-blocking (O_NONBLOCK): where a read or a write would
// wait, the program waits for the descriptor as it would for a blocking one.

void set_non_blocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// While it lives, a write to a pipe whose reader has ended fails instead of ending the test.
class SigpipeIgnored {
  public:
    SigpipeIgnored() { previous_ = signal(SIGPIPE, SIG_IGN); }
    ~SigpipeIgnored() { signal(SIGPIPE, previous_); }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;
    SigpipeIgnored(SigpipeIgnored&&) = delete;
    SigpipeIgnored& operator=(SigpipeIgnored&&) = delete;

  private:
    void (*previous_)(int) = SIG_DFL;
};

// Starts the program with `in`, `out` and `err` as its standard input, output and error.
pid_t start_on(int in, int out, int err) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        exec_program(POLYNOM_EXE);
    }
    return child;
}

// Reads `fd` to its end; after each read of `chunk` bytes at most, waits `pause_us`. Gives up,
// with what it has, once nothing has come for `silence_ms`.
std::string read_to_the_end(int fd, std::size_t chunk = 4096, int pause_us = 0,
                            int silence_ms = safety_net_ms) {
    std::string all;
    std::string buffer(chunk, '\0');
    for (int interrupted = 0;;) {  // a thousand interruptions in a row end it too
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, silence_ms);
        if (polled < 0 && errno == EINTR && ++interrupted < 1000) {
            continue;
        }
        if (polled <= 0) {
            ADD_FAILURE() << "nothing more came within " << silence_ms << " ms, after "
                          << all.size() << " bytes";
            return all;
        }
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR && ++interrupted < 1000) {
            continue;
        }
        if (got <= 0) {
            return all;
        }
        interrupted = 0;
        all.append(buffer, 0, static_cast<std::size_t>(got));
        if (pause_us != 0) {
            usleep(static_cast<useconds_t>(pause_us));
        }
    }
}

// Reads `fd` into `all` until it holds `what` at `from` or after; false once `ms` milliseconds
// have passed without it, or at the end.
bool read_until(int fd, std::string& all, std::string_view what, std::size_t from, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buffer[4096];
    while (all.find(what, from) == std::string::npos) {
        const int left = ms_until(deadline);
        pollfd ready{fd, POLLIN, 0};
        const int polled = left == 0 ? 0 : poll(&ready, 1, left);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            if (polled < 0) {
                ADD_FAILURE() << "cannot wait for the output: " << std::strerror(errno);
            }
            return false;
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return false;
        }
        all.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    return true;
}

struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno); }
    ~Pipe() {
        close_read_end();
        close_write_end();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    Pipe(Pipe&&) = delete;
    Pipe& operator=(Pipe&&) = delete;
    void close_read_end() { close_end(0); }
    void close_write_end() { close_end(1); }
    [[nodiscard]] int read_end() const { return ends[0]; }
    [[nodiscard]] int write_end() const { return ends[1]; }

  private:
    void close_end(int i) {
        if (ends[i] >= 0) {
            close(ends[i]);
            ends[i] = -1;
        }
    }
    int ends[2] = {-1, -1};
};

TEST(NonBlockingDescriptor, InputFromAWriterThatFallsBehindIsWaitedFor) {
    const SigpipeIgnored quiet;
    Pipe input;
    Pipe output;
    Pipe errors;
    set_non_blocking(input.read_end());
    const pid_t child = start_on(input.read_end(), output.write_end(), errors.write_end());
    ASSERT_GE(child, 0);
    ChildEnd run(child);
    input.close_read_end();
    output.close_write_end();
    errors.close_write_end();
    // Each answer a moment after the one before: the program finds the pipe empty each time.
    for (const ExampleStep& step : example_steps) {
        usleep(30 * 1000);
        const std::string line = std::string(step.answer) + "\n";
        ASSERT_EQ(write(input.write_end(), line.data(), line.size()),
                  static_cast<ssize_t>(line.size()));
    }
    input.close_write_end();
    const std::string out = read_to_the_end(output.read_end());
    const std::string err = read_to_the_end(errors.read_end());
    const std::optional<int> status = run.within(safety_net_ms, "the run");
    ASSERT_TRUE(status);
    EXPECT_EQ(exit_status(*status), 0) << err;
    EXPECT_EQ(out, example_output);
    EXPECT_EQ(err, "");
}

TEST(NonBlockingDescriptor, EachPromptComesAtOnceAfterTheAnswerBeforeIt) {
    // A writer that answers each prompt only once it has seen it, and never closes the pipe
    // while the run goes on: the program must wait for the input to be readable, and nothing
    // else, to see each answer.
    const SigpipeIgnored quiet;
    Pipe input;
    Pipe output;
    set_non_blocking(input.read_end());
    const pid_t child = start_on(input.read_end(), output.write_end(), STDERR_FILENO);
    ASSERT_GE(child, 0);
    ChildEnd run(child);  // and killed, should the test end before the run
    input.close_read_end();
    output.close_write_end();
    std::string out;
    std::size_t from = 0;
    for (const ExampleStep& step : example_steps) {
        SCOPED_TRACE(step.prompt);
        const bool prompted = read_until(output.read_end(), out, step.prompt, from, safety_net_ms);
        ASSERT_TRUE(prompted) << "the prompt did not come after the answer; so far: " << out;
        from = out.find(step.prompt, from) + step.prompt.size();
        const std::string line = std::string(step.answer) + "\n";
        ASSERT_EQ(write(input.write_end(), line.data(), line.size()),
                  static_cast<ssize_t>(line.size()));
    }
    out += read_to_the_end(output.read_end());
    const std::optional<int> status = run.within(safety_net_ms, "the run");
    ASSERT_TRUE(status);
    EXPECT_EQ(exit_status(*status), 0);
    EXPECT_EQ(out, example_output);
}

// Where the program's input comes from while its output waits for a slow reader.
enum class Input {
    file,         // always ready
    a_pipe_held,  // holds the whole input, its writer still there: ready, but never ended
};

const char* name_of(Input input) {
    return input == Input::file ? "InputAFile" : "InputAPipeHeld";
}

// The case by its name, in the test's name and its failures.
void PrintTo(Input input, std::ostream* out) {
    *out << name_of(input);
}

class OutputToASlowReader : public testing::TestWithParam<Input> {};

// Waits until the process `writer` is asleep with output unread in the pipe that `read_end`
// reads, its input always ready: it has found the pipe full, and waits for room. False where
// that does not come within the safety net.
bool waits_on_a_full_pipe(pid_t writer, int read_end) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(safety_net_ms);
    for (int unread = 0; ioctl(read_end, FIONREAD, &unread) == 0 && ms_until(deadline) > 0;) {
        if (unread > 0 && asleep(writer)) {
            return true;
        }
        usleep(1000);
    }
    return false;
}

TEST_P(OutputToASlowReader, IsWaitedForAndAllOfItComes) {
    // Order 5000, every coefficient 1: hundreds of kilobytes out, many times what a pipe holds.
    const std::string in_path =
        testing::TempDir() + "polynom_console_nonblocking_" + std::to_string(getpid()) + ".in";
    {
        std::string polynomials = "5000\n";
        for (int i = 0; i <= 5000; ++i) {
            polynomials += "1\n";
        }
        polynomials += "2 1 1 1\n";
        std::ofstream(in_path, std::ios::binary) << complete_run(polynomials);
    }
    int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    // What the run writes to a blocking descriptor, a file.
    const std::string out_path = in_path + ".out";
    const int file = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    Pipe errors;
    const pid_t blocking = start_on(in, file, errors.write_end());
    ASSERT_GE(blocking, 0);
    ChildEnd blocking_run(blocking);
    const std::optional<int> blocking_status = blocking_run.within(safety_net_ms, "the first run");
    ASSERT_TRUE(blocking_status);
    ASSERT_EQ(exit_status(*blocking_status), 0);
    close(file);
    const std::string expected = read_file(out_path);
    std::remove(out_path.c_str());
    ASSERT_GT(expected.size(), std::size_t{256} << 10);

    lseek(in, 0, SEEK_SET);
    Pipe held;
    if (GetParam() == Input::a_pipe_held) {
        const std::string typed = read_file(in_path);
        ASSERT_LT(typed.size(), std::size_t{16} << 10);  // what any pipe holds
        ASSERT_EQ(write(held.write_end(), typed.data(), typed.size()),
                  static_cast<ssize_t>(typed.size()));
        close(in);
        in = fcntl(held.read_end(), F_DUPFD_CLOEXEC, 0);
        held.close_read_end();
    }
    Pipe output;
    set_non_blocking(output.write_end());
    const pid_t child = start_on(in, output.write_end(), errors.write_end());
    ASSERT_GE(child, 0);
    ChildEnd run(child);  // and killed, should the test end before the run
    close(in);
    std::remove(in_path.c_str());
    output.close_write_end();
    errors.close_write_end();
    ASSERT_TRUE(waits_on_a_full_pipe(child, output.read_end())) << "it never found the pipe full";
    const std::string out = read_to_the_end(output.read_end(), 4096, 200);
    const std::string err = read_to_the_end(errors.read_end());
    const std::optional<int> status = run.within(safety_net_ms, "the run");
    ASSERT_TRUE(status);
    EXPECT_EQ(exit_status(*status), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected) << "the output differs from a blocking run's";
}

INSTANTIATE_TEST_SUITE_P(NonBlockingDescriptor, OutputToASlowReader,
                         testing::Values(Input::file, Input::a_pipe_held),
                         [](const testing::TestParamInfo<Input>& info) {
                             return std::string(name_of(info.param));
                         });

// ---------------------------------------------------------------------------------------------
// The wait for a key on a terminal

// Runs in the child on the terminal: the program itself, on a terminal that cooks its lines
// itself (TERM=dumb), whatever the test's own environment says; the line editor's tests are in
// line_editor_test.cpp.
[[noreturn]] void polynom_alone() {
    setenv("TERM", "dumb", 1);
    exec_program(POLYNOM_EXE);
}

// The program as a job of a shell (job_control.h).
[[noreturn]] void polynom_as_a_job() {
    run_as_a_job(polynom_alone);
}

class Terminal : public PseudoTerminal {
  protected:
    // Reads the screen until the program waits for what is typed, asleep in its read: the line
    // editor draws its prompt before it sets the terminal up for itself, and typing that came
    // between would be echoed by the terminal and by the editor too, or, a Ctrl-D, be lost.
    bool await_the_read() {
        return await([this] { return asleep(pid()); });
    }

    // Answers each prompt of the worked example once it is on the screen and nothing more is, as
    // a user would, up to the wait.
    void answer_each_prompt_to_the_wait() {
        std::string transcript;  // the screen as it should be: prompts, and the answers echoed
        for (const ExampleStep& step : example_steps) {
            transcript += with_crlf(step.written);
            ASSERT_TRUE(await_text(transcript)) << "no prompt " << step.prompt << " in " << shown();
            EXPECT_EQ(ended_within(50), -1);
            EXPECT_EQ(shown(), transcript) << "more than the prompt before the answer";
            ASSERT_TRUE(await_the_read()) << shown();
            ASSERT_NO_FATAL_FAILURE(type(std::string(step.answer) + "\n"));
            transcript += std::string(step.answer) + "\r\n";
        }
        ASSERT_TRUE(await_text(wait_text)) << shown();
    }

    // Types the whole worked example at once, before the program asks, and reads up to the wait.
    void type_ahead_to_the_wait() {
        ASSERT_NO_FATAL_FAILURE(type(example_input));
        ASSERT_TRUE(await_text(wait_text)) << shown();
    }

    // Types `key` at the wait, in the pieces given, each once the program has read the one
    // before: the program ends with status 0, the terminal as it was.
    void expect_the_key_to_end_the_wait(std::initializer_list<std::string_view> pieces) {
        bool first = true;
        for (const std::string_view piece : pieces) {
            if (!first) {
                ASSERT_TRUE(until([this] { return unread_input() == 0; }))
                    << "the program did not read the key's first bytes";
            }
            first = false;
            ASSERT_NO_FATAL_FAILURE(type(piece));
        }
        const int status = ended_within(safety_net_ms);
        ASSERT_TRUE(WIFEXITED(status)) << "the key did not end the wait: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        expect_settings_restored();
    }
    void expect_the_key_to_end_the_wait(std::string_view key) {
        ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait({key}));
    }
};

TEST_F(Terminal, DialogueLooksAsTypedAndWaitsForOneKeyWithoutEcho) {
    ASSERT_NO_FATAL_FAILURE(start(polynom_alone));
    ASSERT_NO_FATAL_FAILURE(answer_each_prompt_to_the_wait());
    EXPECT_EQ(shown(), example_screen("\r\n") + std::string(wait_text));
    EXPECT_EQ(ended_within(300), -1) << "ended without a key";
    EXPECT_TRUE(in_key_mode()) << "a key would need Enter, or echo";
    ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("q"));
    const std::string after_wait = shown().substr(shown().find(wait_text) + wait_text.size());
    EXPECT_EQ(after_wait.find('q'), std::string::npos) << "the key was echoed";
    EXPECT_EQ(left_behind(), "");
}

TEST_F(Terminal, KeysThatSendSequencesCountAsOneAndLeaveNothingBehind) {
    // Up arrow, F5, e acute; and the up arrow again, its ESC first and the rest once the
    // program has read the ESC, as a terminal across a slow connection sends it: what follows
    // within a moment belongs to the key.
    const std::initializer_list<std::string_view> keys[] = {
        {"\x1b[A"},
        {"\x1b[15~"},
        {"\xc3\xa9"},
        {"\x1b", "[A"},
    };
    for (const auto& pieces : keys) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string_view>(pieces)));
        ASSERT_NO_FATAL_FAILURE(restart(polynom_alone));
        ASSERT_NO_FATAL_FAILURE(answer_each_prompt_to_the_wait());
        ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait(pieces));
        EXPECT_EQ(left_behind(), "");
    }
}

TEST_F(Terminal, KeysTypedBeforeTheWaitDoNotEndIt) {
    ASSERT_NO_FATAL_FAILURE(start(polynom_alone));
    ASSERT_NO_FATAL_FAILURE(type(example_input + "\n"));  // all typed ahead, and one Enter too many
    ASSERT_TRUE(await_text(wait_text)) << shown();
    EXPECT_EQ(ended_within(300), -1) << "the early Enter ended the wait";
    ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait(" "));
}

TEST_F(Terminal, KeyPressedTheMomentTheWaitTextShowsEndsTheWait) {
    // The key mode must be set, and the keys typed before it dropped, before the text is shown:
    // a key answered at once must never be dropped with them. A library of the test's own,
    // preloaded, makes that setting of the terminal take a second: shown before it, the text
    // would leave the key that second to arrive and be dropped, however busy the machine.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(restart([] {
            setenv("LD_PRELOAD", POLYNOM_SLOW_KEY_MODE, 1);
            polynom_alone();
        }));
        ASSERT_NO_FATAL_FAILURE(type_ahead_to_the_wait());
        ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("k")) << "the key was dropped";
    }
}

// A line as the terminal shows it: its LF as CR LF.

TEST_F(Terminal, AMessageStartsALineOfItsOwnOnlyWhereThePromptsLineIsOpen) {
    const struct {
        const char* typed;
        std::string screen;  // after the order's prompt
    } cases[] = {
        // The echo of the Enter has ended the prompt's line.
        {"two\n", "two\r\n" + with_crlf(messages::line(messages::not_whole, "two")) +
                      std::string(order_prompt)},
        // Ctrl-D on the prompt's line leaves it open.
        {"\x04", "\r\n" + with_crlf(messages::line(messages::input_ended))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(restart(polynom_alone));
        ASSERT_TRUE(await_text(order_prompt)) << shown();
        ASSERT_TRUE(await_the_read()) << shown();
        ASSERT_NO_FATAL_FAILURE(type(c.typed));
        const std::string screen = std::string(order_prompt) + c.screen;
        EXPECT_TRUE(await_text(screen)) << shown();
        EXPECT_EQ(shown(), screen);
    }
}

TEST_F(Terminal, WaitOnATerminalLeftNonBlockingStillWaitsForAKey) {
    start([] {
        set_non_blocking(STDIN_FILENO);  // and so standard output, the same open terminal
        polynom_alone();
    });
    ASSERT_NO_FATAL_FAILURE(type_ahead_to_the_wait());
    EXPECT_EQ(ended_within(300), -1) << "ended without a key";
    EXPECT_TRUE(in_key_mode());
    ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("k"));
    EXPECT_EQ(shown().find("polynom: "), std::string::npos) << shown();
}

TEST_F(Terminal, SignalThatTheParentIgnoresStaysIgnoredDuringTheWait) {
    start([] {
        signal(SIGINT, SIG_IGN);  // as `trap '' INT` in a shell leaves it
        polynom_alone();
    });
    ASSERT_NO_FATAL_FAILURE(type_ahead_to_the_wait());
    ASSERT_NO_FATAL_FAILURE(type("\x03"));  // Ctrl-C
    EXPECT_EQ(ended_within(300), -1) << "an ignored Ctrl-C ended the wait";
    kill(pid(), SIGINT);
    EXPECT_EQ(ended_within(300), -1) << "an ignored SIGINT ended the wait";
    ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("k"));
}

TEST_F(Terminal, CtrlZAtTheWaitGivesTheShellItsTerminalAndFgWaitsAgainEachTime) {
    ASSERT_NO_FATAL_FAILURE(start(polynom_as_a_job));
    ASSERT_NO_FATAL_FAILURE(type_ahead_to_the_wait());
    // Twice: the first stop must leave the handling of the next as it found it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t waiting_at = shown().size();
        ASSERT_NO_FATAL_FAILURE(type("\x1a"));  // Ctrl-Z, as the terminal turns it into SIGTSTP
        ASSERT_TRUE(await_text("[stopped]", waiting_at)) << shown();
        expect_settings_restored();
        const std::size_t stopped_at = shown().size();
        ASSERT_NO_FATAL_FAILURE(type("fg\n"));
        EXPECT_TRUE(await_text(wait_text, stopped_at)) << "no wait text after fg: " << shown();
        EXPECT_TRUE(in_key_mode()) << "the key mode did not come back";
        EXPECT_EQ(ended_within(300), -1) << "ended without a key";
    }
    ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("k"));
}

TEST_F(Terminal, SignalDuringTheWaitRestoresTheSettings) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        ASSERT_NO_FATAL_FAILURE(restart(polynom_alone));
        ASSERT_NO_FATAL_FAILURE(answer_each_prompt_to_the_wait());
        if (sig == SIGINT) {
            ASSERT_NO_FATAL_FAILURE(type("\x03"));  // Ctrl-C, as the terminal turns it into SIGINT
        } else {
            kill(pid(), sig);
        }
        const int status = ended_within(safety_net_ms);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        expect_settings_restored();
    }
}

// ---------------------------------------------------------------------------------------------
// Whether to wait is standard input's to decide: a terminal there has someone to press a key,
// whatever the output is.

TEST_F(Terminal, InputFromAFileEndsWithoutAWaitThoughTheOutputIsTheTerminal) {
    ScratchDirectory scratch("polynom_console");
    const std::string input = scratch.file("example.in");
    std::ofstream(input, std::ios::binary) << example_input;
    ASSERT_NO_FATAL_FAILURE(start([&] {
        const int in = open(input.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0) {
            _exit(126);
        }
        polynom_alone();
    }));
    const int status = ended_within(safety_net_ms);
    ASSERT_TRUE(WIFEXITED(status)) << "it waited with nobody to press a key: " << status << "\n"
                                   << shown();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(shown(), with_crlf(example_output)) << "no wait text, nothing but the dialogue";
}

TEST_F(Terminal, InputFromTheTerminalWaitsForAKeyThoughTheOutputIsAFile) {
    ScratchDirectory scratch("polynom_console");
    const std::string output = scratch.file("example.out");
    ASSERT_NO_FATAL_FAILURE(start([&] {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        polynom_alone();
    }));
    ASSERT_NO_FATAL_FAILURE(type(example_input));
    // The dialogue goes to the file; the terminal shows only the echo of the typing.
    ASSERT_TRUE(await([&] { return read_file(output).find(wait_text) != std::string::npos; }))
        << "no wait text in the file: " << read_file(output);
    EXPECT_EQ(ended_within(300), -1) << "ended without a key";
    EXPECT_TRUE(in_key_mode()) << "a key would need Enter, or echo";
    ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("k"));
    EXPECT_EQ(read_file(output), example_output + std::string(wait_text) + "\n");
}

// The terminal closed during the wait, with SIGHUP ignored (nohup): the wait ends, the settings
// cannot be put back on a terminal that has hung up, and that is told in one line, the run's
// status and output as they were.
TEST_F(Terminal, SettingsThatCannotBePutBackAfterTheWaitAreTold) {
    ScratchDirectory scratch("polynom_console");
    const std::string output = scratch.file("example.out");
    const std::string errors = scratch.file("example.err");
    ASSERT_NO_FATAL_FAILURE(start([&] {
        signal(SIGHUP, SIG_IGN);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
            _exit(126);
        }
        polynom_alone();
    }));
    ASSERT_NO_FATAL_FAILURE(type(example_input));
    ASSERT_TRUE(await([&] {
        return in_key_mode() && read_file(output).find(wait_text) != std::string::npos;
    })) << "no wait: "
        << read_file(output);
    hang_up();
    const int status = ended_within(30 * 1000);
    ASSERT_TRUE(WIFEXITED(status)) << "the wait did not end: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(output), example_output + std::string(wait_text) + "\n");
    EXPECT_EQ(read_file(errors),
              messages::line(messages::cannot_set_the_terminal_back, std::strerror(EIO)));
}

// ---------------------------------------------------------------------------------------------
// Ctrl-Z at the wait while the output turns writes away

// Runs the program as polynom_as_a_job does, on the terminal left non-blocking (O_NONBLOCK: the
// program's input and output are its one open description). When the job stops, this stand-in
// also fills the terminal's output until it turns writes away for good, so that the output is
// still full when the job resumes, for as long as nobody reads it.
[[noreturn]] void polynom_as_a_job_that_finds_its_output_full() {
    set_non_blocking(STDIN_FILENO);
    run_as_a_job(polynom_alone, [] {
        // Full when it takes nothing more a moment after it first turned a write away: the
        // terminal moves what it holds on towards its reader as far as that side has room.
        const std::string filler(4096, 'x');
        for (ssize_t taken = 1; taken != 0; usleep(50 * 1000)) {
            taken = 0;
            // Until a write is turned away, or interrupted a thousand times in a row.
            for (int interrupted = 0; interrupted < 1000;) {
                const ssize_t written = write(STDOUT_FILENO, filler.data(), filler.size());
                if (written >= 0) {
                    taken += written;
                    interrupted = 0;
                } else if (errno == EINTR) {
                    ++interrupted;
                } else {
                    break;
                }
            }
        }
    });
}

TEST_F(Terminal, FgAtTheWaitWithTheOutputFullLosesTheWaitTextButNotTheWait) {
    ASSERT_NO_FATAL_FAILURE(start(polynom_as_a_job_that_finds_its_output_full));
    ASSERT_NO_FATAL_FAILURE(type_ahead_to_the_wait());
    const std::size_t waiting_at = shown().size();
    ASSERT_NO_FATAL_FAILURE(type("\x1a"));  // Ctrl-Z
    ASSERT_TRUE(await_text("[stopped]", waiting_at)) << shown();
    const std::size_t stopped_at = shown().find("[stopped]", waiting_at);
    // Nothing is read from the terminal from here until the key, so the stand-in fills it.
    ASSERT_NO_FATAL_FAILURE(type("fg\n"));
    // Continued, the program sets the key mode again, then writes the wait text, which the full
    // output turns away, and waits for the key, asleep: only then is the key typed, and the
    // terminal read again.
    ASSERT_TRUE(until([this] { return in_key_mode() && asleep(foreground()); }))
        << "the key mode did not come back after fg, or the program did not wait for the key";
    ASSERT_NO_FATAL_FAILURE(type("k"));
    // Read again, the output takes the program's last line.
    const int status = ended_within(safety_net_ms);
    ASSERT_TRUE(WIFEXITED(status)) << "the key did not end the wait: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_settings_restored();
    EXPECT_EQ(shown().find(wait_text, stopped_at), std::string::npos)
        << "the wait text was written after fg: the output was not full, the write not turned away";
}

}  // namespace
