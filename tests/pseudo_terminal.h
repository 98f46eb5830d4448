// A program on a pseudo-terminal, driven as a user drives it: the test types on the terminal's
// master side and reads what the program shows there. The fixture of the terminal test and of
// the console test under Wine.
#ifndef POLYNOM_TESTS_PSEUDO_TERMINAL_H
#define POLYNOM_TESTS_PSEUDO_TERMINAL_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// `text` as a terminal shows it, which writes each LF as CR LF (ONLCR).
inline std::string on_screen(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}

// `shown` without the switches of bracketed paste (CSI ?2004h, CSI ?2004l) that a line editor
// writes as it takes the terminal and gives it back: what the screen shows.
inline std::string without_paste_switches(std::string_view shown) {
    std::string text;
    for (std::size_t at = 0; at < shown.size();) {
        const std::string_view rest = shown.substr(at);
        if (rest.substr(0, 8) == "\x1b[?2004h" || rest.substr(0, 8) == "\x1b[?2004l") {
            at += 8;
        } else {
            text += shown[at++];
        }
    }
    return text;
}

// Runs in the child on the terminal: starts `program` (looked up in PATH when it has no slash)
// with `arguments`, or says on the terminal why it cannot and exits with status 127.
[[noreturn]] inline void exec_program(const std::string& program,
                                      const std::vector<std::string>& arguments = {}) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    const std::string failed = "cannot start " + program + ": " + std::strerror(errno) + "\n";
    const ssize_t shown = write(STDOUT_FILENO, failed.data(), failed.size());
    static_cast<void>(shown);
    _exit(127);
}

class PseudoTerminal : public testing::Test {
  protected:
    // Starts a program on a new terminal of `size` (the system's default size when it has no
    // rows): the child, on the terminal, runs `in_child`, which sets the terminal and the
    // environment up as the test needs and ends by starting the program (exec_program).
    // The child waits until the terminal's settings have been read here: they are the ones that
    // the program found, whichever of the two the system runs first.
    void start(const std::function<void()>& in_child, winsize size = {}) {
        int go[2];
        ASSERT_EQ(pipe(go), 0) << std::strerror(errno);
        pid_ = forkpty(&master_, nullptr, nullptr, size.ws_row != 0 ? &size : nullptr);
        if (pid_ == 0) {
            close(go[1]);
            char byte = 0;
            while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            close(go[0]);
            in_child();
            _exit(127);
        }
        close(go[0]);
        const int parent_errno = errno;
        const auto release = [&go] {
            if (go[1] >= 0) {
                close(go[1]);  // the child goes on, its settings read or not
                go[1] = -1;
            }
        };
        if (pid_ < 0) {
            release();
            FAIL() << std::strerror(parent_errno);
        }
        // The test's own hold on the terminal keeps unread input there after the program ends.
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave_ < 0) {
            release();
            FAIL() << std::strerror(errno);
        }
        const bool read_before = tcgetattr(slave_, &before_) == 0;
        release();
        ASSERT_TRUE(read_before) << std::strerror(errno);
    }

    void TearDown() override { stop(); }

    // Ends what is still running (the program and whatever shares its process group) and
    // closes the terminal, for a test that starts another run.
    void stop() {
        if (pid_ > 0 && !ended_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0) {
            close(slave_);
        }
        if (master_ >= 0) {
            close(master_);
        }
        pid_ = master_ = slave_ = -1;
        ended_ = false;
        status_ = 0;
        shown_.clear();
    }

    // Closes the terminal as a closed terminal window does: the program, still running, finds it
    // hung up.
    void hang_up() {
        for (int* const fd : {&slave_, &master_}) {
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
    }

    // A new run on a new terminal, for a test that tries several.
    void restart(const std::function<void()>& in_child, winsize size = {}) {
        stop();
        start(in_child, size);
    }

    // The terminal made `rows` by `columns`: the program, in its foreground, gets SIGWINCH.
    void resize(unsigned short rows, unsigned short columns) {
        winsize size{rows, columns, 0, 0};
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0) << std::strerror(errno);
    }

    void type(std::string_view keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Adds what the program has written within `ms` milliseconds to shown(); false once the
    // terminal is closed.
    bool take_output(int ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) {
            return true;
        }
        char buffer[4096];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        shown_.append(buffer, static_cast<std::size_t>(got));
        on_shown(std::string_view(buffer, static_cast<std::size_t>(got)));
        return true;
    }

    // Reads what the program shows until `done` holds; false after `ms` milliseconds without
    // it, or once the program has ended without it.
    bool await(const std::function<bool()>& done, int ms = 10 * 1000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (reaped()) {  // it will show nothing more: it did not start, or the run ended
                take_output(100);
                return done();
            }
            if (std::chrono::steady_clock::now() > deadline || !take_output(50)) {
                return false;
            }
        }
        return true;
    }
    // Reads until `what` has been shown, at the byte `from` of shown() or after.
    bool await_text(std::string_view what, std::size_t from = 0, int ms = 10 * 1000) {
        return await([&] { return shown_.find(what, from) != std::string::npos; }, ms);
    }

    // The wait status, or -1 if the program is still running after `ms` milliseconds.
    int ended_within(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            if (reaped()) {
                take_output(100);  // its last words
                return status_;
            }
            take_output(10);
        } while (std::chrono::steady_clock::now() < deadline);
        return -1;
    }

    // Whether the program has ended; its wait status is then in status_.
    bool reaped() {
        if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
        }
        return ended_;
    }

    // The terminal's settings now, as the program has left them or set them.
    termios settings() const {
        termios now{};
        EXPECT_EQ(tcgetattr(slave_, &now), 0);
        return now;
    }
    // Whether the terminal hands on each key at once, unechoed: its key mode.
    bool in_key_mode() const {
        return (settings().c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0;
    }
    void expect_settings_restored() const {
        const termios after = settings();
        EXPECT_EQ(after.c_lflag, before_.c_lflag);
        EXPECT_EQ(after.c_iflag, before_.c_iflag);
        EXPECT_EQ(after.c_oflag, before_.c_oflag);
        EXPECT_EQ(std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc), 0);
    }

    // What is left unread on the terminal, for whatever runs after the program: read at once,
    // without waiting for a line, the terminal's settings kept.
    std::string left_behind() const {
        termios kept = settings();
        termios raw = kept;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(slave_, TCSANOW, &raw);
        char buffer[64];
        const ssize_t got = read(slave_, buffer, sizeof buffer);
        tcsetattr(slave_, TCSANOW, &kept);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

    // Everything the program has shown so far, as it wrote it.
    [[nodiscard]] const std::string& shown() const { return shown_; }

    // The program's process, the leader of its process group; -1 before it is started.
    [[nodiscard]] pid_t pid() const { return pid_; }

  private:
    // Each new piece of what the program shows, for a test that follows the screen as it goes.
    virtual void on_shown(std::string_view /*piece*/) {}

    pid_t pid_ = -1;
    int status_ = 0;  // the wait status, once ended_
    int master_ = -1;
    int slave_ = -1;
    bool ended_ = false;
    termios before_{};  // the terminal's settings before the program ran
    std::string shown_;
};

#endif  // POLYNOM_TESTS_PSEUDO_TERMINAL_H
