// The end of a child process that a test has started, waited for as an event, and the safety net
// of every wait in the tests: the one wait for a child's end, whether the test reads what the
// child writes meanwhile (a terminal) or not; and whether a process is asleep in a call.
#ifndef POLYNOM_TESTS_CHILD_END_H
#define POLYNOM_TESTS_CHILD_END_H

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// How long a test waits for what usually comes in a moment (a screen, a mode, a process's end):
// only a safety net, long enough for a machine twenty times slower and busy, that ends a run gone
// wrong but never decides one.
constexpr int safety_net_ms = 30 * 1000;

// The milliseconds left until `deadline`; none once it has passed.
inline int ms_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(
        std::clamp<long long>(left.count(), 0, std::numeric_limits<int>::max()));
}

// Whether the process `pid` is asleep (waiting for a call to return, such as a poll), as /proc
// tells on Linux; elsewhere, and for a process that /proc does not show, taken to be.
inline bool asleep(pid_t pid) {
#if defined(__linux__)
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.compare(name_end, 4, ") S ") == 0;
#else
    static_cast<void>(pid);
    return true;
#endif
}

// One child process of the test, from its start to its end. A wait wakes as the child ends: on
// Linux its pidfd becomes readable then. Where the system gives no such descriptor (an older
// kernel, an emulator without the call), a wait looks every `tick_ms` instead. Whatever fails
// along the way fails the test, once, and ends the wait: no wait goes on past its deadline.
class ChildEnd {
  public:
    // How often a wait looks for the end where nothing tells it.
    static constexpr int tick_ms = 10;

    // What ended a wait.
    enum class Woke {
        readable,   // the descriptor that the wait watched as well has something to read
        ended,      // the child has ended: status() holds its wait status
        timed_out,  // the time given has passed without either
        failed,     // a waitpid or a poll failed: the test has failed, saying why
    };

    ChildEnd() = default;
    explicit ChildEnd(pid_t pid) { watch(pid); }
    ~ChildEnd() { stop(); }
    ChildEnd(const ChildEnd&) = delete;
    ChildEnd& operator=(const ChildEnd&) = delete;
    ChildEnd(ChildEnd&&) = delete;
    ChildEnd& operator=(ChildEnd&&) = delete;

    // From now on, the end of `pid`: a child of this process, not reaped yet. Whatever was
    // watched before is stopped.
    void watch(pid_t pid) {
        stop();
        pid_ = pid;
#if defined(__linux__) && defined(SYS_pidfd_open)
        end_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    }

    // Ends the child unless it has ended (kill_and_reap), and watches nothing more.
    void stop() {
        if (pid_ > 0 && !ended_) {
            kill_and_reap();
        }
        forget_end_fd();
        pid_ = -1;
        status_ = 0;
        ended_ = failed_ = false;
    }

    // Kills the child, and its process group with it where it leads one (the run's other
    // processes), then reaps it: status() is then its wait status, -1 where it cannot be had.
    void kill_and_reap() {
        if (pid_ <= 0 || ended_) {
            return;
        }
        if (getpgid(pid_) == pid_) {
            kill(-pid_, SIGKILL);
        }
        kill(pid_, SIGKILL);
        int status = 0;
        pid_t got = -1;
        for (int interrupted = 0; interrupted < 1000; ++interrupted) {
            got = waitpid(pid_, &status, 0);
            if (got >= 0 || errno != EINTR) {
                break;
            }
        }
        ended_ = true;
        status_ = got == pid_ ? status : -1;
        forget_end_fd();
    }

    // The child's process id; -1 when nothing is watched.
    [[nodiscard]] pid_t pid() const {
        return pid_;
    }

    // Whether the child has ended, reaped here; looks without waiting. A waitpid that fails
    // (other than by an interruption) fails the test and ends the watch: ended, with status -1.
    bool ended() {
        if (pid_ <= 0 || ended_) {
            return ended_;
        }
        int status = 0;
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            ended_ = true;
            status_ = status;
            forget_end_fd();
        } else if (got < 0 && errno != EINTR) {
            ADD_FAILURE() << "cannot wait for process " << pid_ << ": " << std::strerror(errno);
            ended_ = failed_ = true;
            status_ = -1;
            forget_end_fd();
        }
        return ended_;
    }

    // The wait status, once ended().
    [[nodiscard]] int status() const {
        return status_;
    }

    // Waits up to `ms` milliseconds for the child's end, or for `fd` (unless -1) to have
    // something to read or to be closed, whichever comes first; once the child has ended, for
    // `fd` alone. A poll that fails (other than by an interruption) fails the test, once: this
    // wait and every later one are then `failed`.
    Woke wait(int ms, int fd = -1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const bool running = pid_ > 0 && !ended();
            if (failed_) {
                return Woke::failed;
            }
            if (!running && fd < 0) {
                return Woke::ended;
            }
            pollfd watched[2] = {{fd, POLLIN, 0}, {running ? end_fd_ : -1, POLLIN, 0}};
            int left = ms_until(deadline);
            if (running && end_fd_ < 0) {
                left = std::min(left, tick_ms);
            }
            const int polled = poll(watched, 2, left);
            if (polled < 0 && errno != EINTR) {
                ADD_FAILURE() << "cannot wait with poll: " << std::strerror(errno);
                failed_ = true;
                return Woke::failed;
            }
            if (polled > 0 && watched[0].revents != 0) {
                return Woke::readable;
            }
            if (running && ended()) {
                return failed_ ? Woke::failed : Woke::ended;
            }
            if (polled > 0 && watched[1].revents != 0) {
                forget_end_fd();  // it tells what it should not: look every tick instead
            }
            if (ms_until(deadline) == 0) {
                return Woke::timed_out;
            }
        }
    }

    // The child's wait status once it has ended within `ms` milliseconds. Past them, it is
    // killed and reaped, and the test fails, saying that `what` did not end: nothing then, as
    // after a failed wait.
    std::optional<int> within(int ms, std::string_view what) {
        const Woke woke = wait(ms);
        if (woke == Woke::ended) {
            return status_;
        }
        if (woke == Woke::timed_out) {
            kill_and_reap();
            ADD_FAILURE() << what << " did not end within " << ms << " ms: killed";
        }
        return std::nullopt;
    }

  private:
    void forget_end_fd() {
        if (end_fd_ >= 0) {
            close(end_fd_);
            end_fd_ = -1;
        }
    }

    pid_t pid_ = -1;
    int end_fd_ = -1;  // readable once the child has ended; -1 where the system gives none
    int status_ = 0;   // the wait status, once ended_
    bool ended_ = false;
    bool failed_ = false;  // a waitpid or a poll has failed, and the test with it
};

#endif  // POLYNOM_TESTS_CHILD_END_H
