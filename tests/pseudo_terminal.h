// A program on a pseudo-terminal, driven as a user drives it: the test types on the terminal's
// master side and reads what the program shows there. The fixture of every test that runs the
// program on a terminal, natively or under Wine.
#ifndef POLYNOM_TESTS_PSEUDO_TERMINAL_H
#define POLYNOM_TESTS_PSEUDO_TERMINAL_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_end.h"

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
        const pid_t pid = forkpty(&master_, nullptr, nullptr, size.ws_row != 0 ? &size : nullptr);
        if (pid == 0) {
            close(go[1]);
            char byte = 0;
            for (int interrupted = 0;
                 read(go[0], &byte, 1) < 0 && errno == EINTR && interrupted < 1000; ++interrupted) {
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
        if (pid < 0) {
            release();
            FAIL() << std::strerror(parent_errno);
        }
        child_.watch(pid);
        // The test's own hold on the terminal keeps unread input there after the program ends.
        // Non-blocking, so that a mark written on a full terminal waits for nothing (drain).
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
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
        child_.stop();
        if (slave_ >= 0) {
            close(slave_);
        }
        if (master_ >= 0) {
            close(master_);
        }
        master_ = slave_ = -1;
        drained_ = false;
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
        std::string piece;
        const bool open = read_output(piece, ms);
        shown_ += piece;
        if (!piece.empty()) {
            on_shown(piece);
        }
        return open;
    }

    // Reads what the program shows until `done` holds; false after `ms` milliseconds without
    // it, or once the program has ended and all that it showed has been read without it.
    bool await(const std::function<bool()>& done, int ms = safety_net_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (reaped()) {  // it will show nothing more: it did not start, or the run ended
                drain();
                return done();
            }
            if (std::chrono::steady_clock::now() > deadline || !take_output(50)) {
                return false;
            }
        }
        return true;
    }
    // Reads until `what` has been shown, at the byte `from` of shown() or after.
    bool await_text(std::string_view what, std::size_t from = 0, int ms = safety_net_ms) {
        return await([&] { return shown_.find(what, from) != std::string::npos; }, ms);
    }

    // The wait status, or -1 if the program is still running after `ms` milliseconds; what it
    // writes meanwhile is read as it comes. Once it has ended, shown() holds all that it and its
    // session wrote. A wait as long as the safety net is one for an end that must come: past it
    // the program is killed, and the test fails, saying so.
    int ended_within(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        bool open = true;  // the terminal can still be read
        while (!reaped()) {
            const int left = ms_until(deadline);
            if (left == 0) {
                if (ms >= safety_net_ms) {
                    child_.kill_and_reap();
                    ADD_FAILURE() << "the program did not end within " << ms << " ms: killed";
                }
                return -1;
            }
            if (open) {
                open = take_output(left);
            } else if (child_.wait(left) == ChildEnd::Woke::failed) {
                return -1;
            }
        }
        drain();  // its last words
        return child_.status();
    }

    // Whether the program has ended; its wait status is then child_.status().
    bool reaped() { return child_.ended(); }

    // Waits, reading nothing of the terminal, until `holds` does; false after `ms` milliseconds
    // without it.
    static bool until(const std::function<bool()>& holds, int ms = safety_net_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            usleep(1000);
        }
        return true;
    }

    // How many bytes typed the program has not read yet.
    [[nodiscard]] int unread_input() const {
        int count = 0;
        EXPECT_EQ(ioctl(slave_, TIOCINQ, &count), 0) << std::strerror(errno);
        return count;
    }

    // The terminal's foreground process group: a job-control shell's job while it runs.
    [[nodiscard]] pid_t foreground() const { return tcgetpgrp(master_); }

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
    [[nodiscard]] pid_t pid() const { return child_.pid(); }

  private:
    // Each new piece of what the program shows, for a test that follows the screen as it goes.
    virtual void on_shown(std::string_view /*piece*/) {}

    // Adds to `into` what the terminal holds for its reader within `ms` milliseconds, or less if
    // the program ends; false once the terminal is closed, or cannot be waited on (a test
    // failure).
    bool read_output(std::string& into, int ms) {
        if (master_ < 0) {
            return false;
        }
        const ChildEnd::Woke woke = child_.wait(ms, master_);
        if (woke != ChildEnd::Woke::readable) {
            return woke != ChildEnd::Woke::failed;
        }
        char buffer[4096];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            return true;
        }
        if (got <= 0) {
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    // Whether a process of the program's session is still running, after the program itself
    // ended: under Wine, the console that draws on the terminal ends after the program. Where
    // the system does not tell, none is taken to be.
    [[nodiscard]] bool session_lives() const {
#if defined(__linux__)
        DIR* processes = opendir("/proc");
        if (processes == nullptr) {
            return false;
        }
        bool lives = false;
        while (const dirent* entry = readdir(processes)) {
            if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])) == 0) {
                continue;
            }
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t name_end = line.rfind(')');  // the name may hold blanks
            if (name_end == std::string::npos) {
                continue;
            }
            std::istringstream fields(line.substr(name_end + 1));
            char state = 0;
            long parent = 0;
            long group = 0;
            long session = 0;
            if (fields >> state >> parent >> group >> session && session == pid() && state != 'Z' &&
                state != 'X') {
                lives = true;
                break;
            }
        }
        closedir(processes);
        return lives;
#else
        return false;
#endif
    }

    // Once the program has ended: reads all that its session wrote on the terminal. When no
    // process of it is left, a mark written on the terminal here comes after all of that: what
    // comes before the mark is the rest of the screen.
    void drain() {
        if (drained_) {
            return;
        }
        drained_ = true;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(safety_net_ms);
        const auto in_time = [&] { return std::chrono::steady_clock::now() < deadline; };
        std::string rest;
        bool open = master_ >= 0;  // once hung up here, there is nothing more to read
        while (open && session_lives() && in_time()) {
            open = read_output(rest, 20);
        }
        constexpr std::string_view mark = "\x1b]polynom test: all read\x07";
        std::size_t put = 0;
        std::size_t at = std::string::npos;
        while (open && in_time()) {
            if (put < mark.size()) {  // a full terminal takes it in parts, as it is read
                const ssize_t n = write(slave_, mark.data() + put, mark.size() - put);
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    ADD_FAILURE() << "cannot mark the terminal's end: " << std::strerror(errno);
                    break;
                }
                put += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
            }
            if (put == mark.size() && (at = rest.find(mark)) != std::string::npos) {
                rest.erase(at, mark.size());
                break;
            }
            open = read_output(rest, 20);
        }
        shown_ += rest;
        if (!rest.empty()) {
            on_shown(rest);
        }
    }

    ChildEnd child_;  // the program's process
    int master_ = -1;
    int slave_ = -1;
    bool drained_ = false;  // all that the run wrote has been read
    termios before_{};      // the terminal's settings before the program ran
    std::string shown_;
};

#endif  // POLYNOM_TESTS_PSEUDO_TERMINAL_H
