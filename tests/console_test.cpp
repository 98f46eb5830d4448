// The platform: the standard input read through signals, and the wait for a key on a
// pseudo-terminal: it waits, one key ends it, and the terminal's settings come back as they were,
// also when a signal ends the wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "console.h"
#include "pseudo_terminal.h"
#include "text_stream.h"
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

// Runs the program as a job-control shell does: in a process group of its own, in the terminal's
// foreground, so that Ctrl-Z stops it. When it stops, this stand-in takes the terminal back,
// writes "[stopped]" and, when a line comes (the user's "fg"), gives it back and resumes the job.
[[noreturn]] void run_as_a_job() {
    signal(SIGTTOU, SIG_IGN);  // so that the foreground can be taken back
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        signal(SIGTTOU, SIG_DFL);
        execl(POLYNOM_EXE, POLYNOM_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) {
            _exit(126);
        }
        if (!WIFSTOPPED(status)) {
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        tcsetpgrp(STDIN_FILENO, getpgrp());
        const char stopped[] = "[stopped]\r\n";
        static_cast<void>(write(STDOUT_FILENO, stopped, sizeof stopped - 1));
        char line[64];
        static_cast<void>(read(STDIN_FILENO, line, sizeof line));
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
    }
}

const char* const wait_text = "Press any key to continue . . . ";

class Terminal : public testing::Test {
  protected:
    void SetUp() override { start(); }

    // Starts the program on a new terminal; with `shell_prefix`, through the shell, after it.
    void start(const std::string& shell_prefix = "", bool as_a_job = false) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        ASSERT_GE(pid_, 0) << std::strerror(errno);
        if (pid_ == 0) {
            if (as_a_job) {
                run_as_a_job();
            }
            if (shell_prefix.empty()) {
                execl(POLYNOM_EXE, POLYNOM_EXE, static_cast<char*>(nullptr));
            } else {
                const std::string command = shell_prefix + " exec \"" POLYNOM_EXE "\"";
                execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        // The test's own hold on the terminal keeps unread input there after the program ends.
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    }

    void TearDown() override {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(slave_);
        close(master_);
    }

    // A new run on a new terminal, for a test that tries several.
    void restart(const std::string& shell_prefix = "", bool as_a_job = false) {
        TearDown();
        ended_ = false;
        screen_.clear();
        start(shell_prefix, as_a_job);
    }

    void type(const std::string& keys) { ASSERT_TRUE(type_on(master_, keys)); }

    // Adds what the program has written within `ms` milliseconds to the screen; false once the
    // terminal is closed.
    bool take_output(int ms) { return read_shown(master_, ms, screen_); }

    // Reads the screen until `what` has appeared, at `from` or after; false after a few seconds
    // without it.
    bool await(const std::string& what, std::size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (screen_.find(what, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !take_output(100)) {
                return false;
            }
        }
        return true;
    }

    // The wait status, or -1 if the program is still running after `ms` milliseconds.
    int ended_within(int ms) {
        for (int waited = 0; waited <= ms; waited += 10) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            take_output(10);
        }
        return -1;
    }

    // Answers each prompt of the worked example once it is on the screen, as a user would.
    void run_to_the_wait() {
        const char* const dialogue[][2] = {
            {" -> Vvedit poryadok [n>=2]: ", "2\n"},
            {"Enter [ 2 ] = ", "3\n"},
            {"Enter [ 1 ] = ", "2\n"},
            {"Enter [ 0 ] = ", "1\n"},
            {" -> Vvedit poryadok [n>=2]: ", "3\n"},
            {"Enter [ 3 ] = ", "1\n"},
            {"Enter [ 2 ] = ", "0\n"},
            {"Enter [ 1 ] = ", "-1\n"},
            {"Enter [ 0 ] = ", "4\n"},
        };
        std::string transcript;  // the screen as it should be: prompts, and the answers echoed
        for (const auto& [prompt, answer] : dialogue) {
            transcript += prompt;
            ASSERT_TRUE(await(transcript)) << "no prompt " << prompt << " in " << screen_;
            EXPECT_EQ(ended_within(50), -1);
            EXPECT_EQ(screen_, transcript) << "more than the prompt before the answer";
            type(answer);
            transcript += std::string(answer, std::strlen(answer) - 1) + "\r\n";
        }
        ASSERT_TRUE(await(wait_text)) << screen_;
    }

    // Types `key` at the wait: the program ends with status 0, the terminal as it was.
    void expect_the_key_to_end_the_wait(const std::string& key) {
        type(key);
        const int status = ended_within(5000);
        ASSERT_TRUE(WIFEXITED(status)) << "the key did not end the wait: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        expect_settings_restored();
    }

    void expect_settings_restored() {
        termios after{};
        ASSERT_EQ(tcgetattr(slave_, &after), 0);
        EXPECT_EQ(after.c_lflag, before_.c_lflag);
        EXPECT_EQ(after.c_iflag, before_.c_iflag);
        EXPECT_EQ(after.c_oflag, before_.c_oflag);
        EXPECT_EQ(std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc), 0);
    }

    // What the program left unread on the terminal, for whatever runs after it.
    std::string left_behind() { return unread_on(slave_); }

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    bool ended_ = false;
    termios before_{};
    std::string screen_;
};

TEST_F(Terminal, DialogueLooksAsTypedAndWaitsForOneKeyWithoutEcho) {
    run_to_the_wait();
    EXPECT_EQ(screen_,
              " -> Vvedit poryadok [n>=2]: 2\r\n"
              "Enter [ 2 ] = 3\r\n"
              "Enter [ 1 ] = 2\r\n"
              "Enter [ 0 ] = 1\r\n"
              " -> Vvedit poryadok [n>=2]: 3\r\n"
              "Enter [ 3 ] = 1\r\n"
              "Enter [ 2 ] = 0\r\n"
              "Enter [ 1 ] = -1\r\n"
              "Enter [ 0 ] = 4\r\n"
              "(3)*x^2 + (2)*x^1 + (1)\r\n"
              "(1)*x^3 + (0)*x^2 + (-1)*x^1 + (4)\r\n"
              "\r\n"
              " -> Pohidna = (6)*x^1 + (2)\r\n"
              " -> Pervisna = (1)*x^3 + (1)*x^2 + (1)*x\r\n"
              "\r\n"
              "\r\n"
              "p3 = (p1+p2) = (1)*x^3 + (3)*x^2 + (1)*x^1 + (5)\r\n"
              "p3 = (p1-p2) = (-1)*x^3 + (3)*x^2 + (3)*x^1 + (-3)\r\n"
              "\r\n"
              "\r\n"
              "Press any key to continue . . . ");
    EXPECT_EQ(ended_within(300), -1) << "ended without a key";
    termios waiting{};
    ASSERT_EQ(tcgetattr(slave_, &waiting), 0);
    EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0U) << "a key would need Enter, or echo";
    ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("q"));
    const std::string after_wait = screen_.substr(screen_.find(wait_text) + std::strlen(wait_text));
    EXPECT_EQ(after_wait.find('q'), std::string::npos) << "the key was echoed";
    EXPECT_EQ(left_behind(), "");
}

TEST_F(Terminal, KeysThatSendSequencesCountAsOneAndLeaveNothingBehind) {
    for (const char* key : {"\x1b[A", "\x1b[15~", "\xc3\xa9"}) {  // up arrow, F5, e acute
        SCOPED_TRACE(key);
        restart();
        run_to_the_wait();
        ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait(key));
        EXPECT_EQ(left_behind(), "");
    }
}

TEST_F(Terminal, KeysTypedBeforeTheWaitDoNotEndIt) {
    type(std::string(example_input) + "\n");  // all typed ahead, and one Enter too many
    ASSERT_TRUE(await(wait_text)) << screen_;
    EXPECT_EQ(ended_within(300), -1) << "the early Enter ended the wait";
    expect_the_key_to_end_the_wait(" ");
}

TEST_F(Terminal, KeyPressedTheMomentTheWaitTextShowsEndsTheWait) {
    // The key mode must be set, and the keys typed before it dropped, before the text is shown:
    // a key answered at once must never be dropped with them. The window is short, so try often.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        restart();
        type(example_input);
        ASSERT_TRUE(await(wait_text)) << screen_;
        ASSERT_NO_FATAL_FAILURE(expect_the_key_to_end_the_wait("k")) << "the key was dropped";
    }
}

TEST_F(Terminal, SignalThatTheParentIgnoresStaysIgnoredDuringTheWait) {
    restart("trap '' INT;");
    type(example_input);
    ASSERT_TRUE(await(wait_text)) << screen_;
    type("\x03");  // Ctrl-C
    EXPECT_EQ(ended_within(300), -1) << "an ignored Ctrl-C ended the wait";
    kill(pid_, SIGINT);
    EXPECT_EQ(ended_within(300), -1) << "an ignored SIGINT ended the wait";
    expect_the_key_to_end_the_wait("k");
}

TEST_F(Terminal, CtrlZAtTheWaitGivesTheShellItsTerminalAndFgWaitsAgain) {
    restart("", true);
    type(example_input);
    ASSERT_TRUE(await(wait_text)) << screen_;
    type("\x1a");  // Ctrl-Z, as the terminal turns it into SIGTSTP
    ASSERT_TRUE(await("[stopped]")) << screen_;
    expect_settings_restored();
    const std::size_t stopped_at = screen_.size();
    type("fg\n");
    EXPECT_TRUE(await(wait_text, stopped_at)) << "no wait text after fg: " << screen_;
    termios waiting{};
    ASSERT_EQ(tcgetattr(slave_, &waiting), 0);
    EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0U) << "the key mode did not come back";
    EXPECT_EQ(ended_within(300), -1) << "ended without a key";
    expect_the_key_to_end_the_wait("k");
}

TEST_F(Terminal, SignalDuringTheWaitRestoresTheSettings) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        restart();
        run_to_the_wait();
        if (sig == SIGINT) {
            type("\x03");  // Ctrl-C, as the terminal turns it into SIGINT
        } else {
            kill(pid_, sig);
        }
        const int status = ended_within(5000);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        expect_settings_restored();
    }
}

}  // namespace
