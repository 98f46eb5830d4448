// The system calls on a POSIX descriptor that a passing reason can fail, made once through one
// retry, and the one loop that writes a whole text: for the platform and the line editor's
// terminal driver, and the stop of the process from a handler of SIGTSTP. Every function here is
// async-signal-safe (system calls and errno alone), so that a signal handler may call them.
#ifndef POLYNOM_POSIX_IO_H
#define POLYNOM_POSIX_IO_H

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <initializer_list>

namespace posix_io {

bool wait_ready(int fd, short events);

// Makes `call` (a read, a write or a poll on `fd`) until it does not fail for a passing reason:
// a signal that interrupted it, or, where `events` are given, a descriptor that the parent left
// non-blocking (O_NONBLOCK) and that would have made it wait, after poll has waited for `fd` to
// be ready for them. Returns what the last call returned, with its errno.
template <class Call>
auto retry(Call call, int fd = -1, short events = 0) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0) {
            return result;
        }
        if (errno == EINTR) {
            continue;
        }
        const bool turned_away = errno == EAGAIN || errno == EWOULDBLOCK;
        if (!turned_away || events == 0 || !wait_ready(fd, events)) {
            return result;
        }
    }
}

// poll(2), made again where it fails for a passing reason: a signal, or the lack of resources
// for the moment that POSIX allows it to report as EAGAIN (Linux never does).
inline int poll_retried(pollfd* ready, nfds_t count, int timeout) {
    for (;;) {
        const int result = poll(ready, count, timeout);
        if (result >= 0 || (errno != EINTR && errno != EAGAIN)) {
            return result;
        }
    }
}

// Waits until `fd` is ready for `events`, as a blocking descriptor waits; false if poll fails.
inline bool wait_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    return poll_retried(&ready, 1, -1) > 0;
}

// Writes all of `size` bytes to `fd`: true, or false with errno telling why not (EIO where a
// write took nothing). What was written before a failure stays written.
inline bool write_all(int fd, const char* data, std::size_t size) {
    while (size != 0) {
        const auto put = retry([&] { return ::write(fd, data, size); }, fd, POLLOUT);
        if (put <= 0) {
            if (put == 0) {
                errno = EIO;
            }
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// The signals of `signals` (and `more`) blocked for its lifetime, the mask as it was put back
// after: one that came meanwhile is delivered then.
class SignalsBlocked {
  public:
    template <std::size_t N>
    explicit SignalsBlocked(const int (&signals)[N], std::initializer_list<int> more = {}) {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : signals) {
            sigaddset(&set, s);
        }
        for (const int s : more) {
            sigaddset(&set, s);
        }
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;
    SignalsBlocked(SignalsBlocked&&) = delete;
    SignalsBlocked& operator=(SignalsBlocked&&) = delete;

  private:
    sigset_t previous_{};
};

// Stops the process as SIGTSTP's default action does, and returns once it is continued, with
// SIGTSTP's handler and the signal mask as they were: for a handler of SIGTSTP that has put the
// terminal back first. Async-signal-safe (sigaction, sigprocmask and raise alone).
inline void stop_as_sigtstp() {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction handler {};
    sigaction(SIGTSTP, &stop, &handler);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigset_t mask;
    sigprocmask(SIG_UNBLOCK, &unblock, &mask);
    raise(SIGTSTP);  // stops here until continued
    // cppcheck-suppress unreachableCode ; raise() returns once the process is continued
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGTSTP, &handler, nullptr);
}

}  // namespace posix_io

#endif  // POLYNOM_POSIX_IO_H
