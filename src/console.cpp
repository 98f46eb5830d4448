// The platform: standard descriptors, the process's set-up, and the wait for a key on a POSIX
// terminal or a Windows console.
#include "console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "text_stream.h"

#if defined(_WIN32)
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <io.h>
#include <windows.h>
#undef TextOut  // GDI's, not this program's

#include "key_press.h"
#else
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

std::string failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

#if defined(_WIN32)
// The C runtime's descriptors in their default text mode, so that lines end in CR LF.
int read_some(char* data, std::size_t size) {
    return _read(0, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}
int write_some(const char* data, std::size_t size) {
    _doserrno = 0;  // so that write_failure() sees this write's error, not an older one
    return _write(1, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}
bool one_terminal() {
    return _isatty(0) != 0 && _isatty(1) != 0 && _isatty(2) != 0;
}
// Ctrl-Z ends the input only with Enter, whose echo ends the prompt's line.
bool input_can_end_on_a_prompt_line() {
    return false;
}
// What stopped the output, in the user's words. The C runtime gives a pipe whose reader has
// ended (`polynom.exe < in | more`, quit early) the errno of an invalid argument; the system's
// own error tells it apart.
std::string write_failure() {
    const unsigned long error = _doserrno;
    if (errno == EPIPE || error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
        error == ERROR_PIPE_NOT_CONNECTED) {
        return "cannot write standard output: the program reading it has quit";
    }
    return failure("cannot write standard output");
}
// Whether a read or a write that failed is tried again: one that a signal interrupted. The C
// runtime's descriptors never report that they would block.
bool read_again() {
    return errno == EINTR;
}
bool write_again() {
    return errno == EINTR;
}
#else
ssize_t read_some(char* data, std::size_t size) {
    return ::read(STDIN_FILENO, data, size);
}
ssize_t write_some(const char* data, std::size_t size) {
    return ::write(STDOUT_FILENO, data, size);
}
// Whether a read or a write on `fd` that failed is tried again: one that a signal interrupted, or
// one that would have waited on a descriptor that the parent left non-blocking (O_NONBLOCK), once
// poll has waited for the descriptor as a blocking one waits. False for any other failure, with
// its errno kept.
bool again_when_ready(int fd, short events) {
    if (errno == EINTR) {
        return true;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd ready{fd, events, 0};
    int polled = 0;
    do {
        polled = poll(&ready, 1, -1);
    } while (polled < 0 && errno == EINTR);
    return polled > 0;
}
bool read_again() {
    return again_when_ready(STDIN_FILENO, POLLIN);
}
bool write_again() {
    return again_when_ready(STDOUT_FILENO, POLLOUT);
}
bool one_terminal() {
    return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 && isatty(STDERR_FILENO) != 0;
}
// Ctrl-D ends the input on a terminal without a line end, right after a prompt.
bool input_can_end_on_a_prompt_line() {
    return one_terminal();
}
// A closed pipe ends the program by SIGPIPE before a write can fail, unless SIGPIPE is ignored.
std::string write_failure() {
    return failure("cannot write standard output");
}
#endif

class StandardInput : public ByteSource {
  public:
    std::size_t read(char* data, std::size_t size) override {
        for (;;) {
            const auto got = read_some(data, size);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (!read_again()) {
                throw input_ended(failure("cannot read standard input"));
            }
        }
    }
};

class StandardOutput : public ByteSink {
  public:
    void write(const char* data, std::size_t size) override {
        while (size != 0) {
            const auto put = write_some(data, size);
            if (put < 0 && write_again()) {
                continue;
            }
            if (put <= 0) {
                throw output_failed(write_failure());
            }
            // In text mode the count does not include the CRs added before LFs; never trust it
            // beyond what was asked.
            const std::size_t done = std::min(static_cast<std::size_t>(put), size);
            data += done;
            size -= done;
        }
    }
};

}  // namespace

namespace {

// Memory held back for the moment when memory runs out: given back then, so that the failure
// can still be thrown (the exception object needs memory too) and reported.
// It comes from malloc: a nothrow new that fails throws inside, which with no memory for the
// exception ends the process.
struct Free {
    void operator()(void* block) const {
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
        std::free(block);
    }
};
std::unique_ptr<void, Free> memory_reserve;

void release_memory_reserve() {
    memory_reserve.reset();
    std::set_new_handler(nullptr);  // the request is tried once more, then fails as usual
}

// What the wait shows, on every platform.
constexpr std::string_view wait_text = "Press any key to continue . . . ";

}  // namespace

bool prepare_process() {
#if defined(__GLIBC__)
    // Coefficient arrays of many megabytes come and go during a run. A fixed threshold keeps
    // glibc from raising it after each free and then holding freed arrays for reuse, which would
    // add the largest of them to the run's peak memory.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    memory_reserve.reset(std::malloc(std::size_t{64} << 10));
    if (!memory_reserve) {
        return false;
    }
    std::set_new_handler(release_memory_reserve);
#if !defined(_WIN32)
    // A file-size limit (ulimit -f) makes a write fail with EFBIG, reported as any write error,
    // rather than end the program silently by SIGXFSZ.
    signal(SIGXFSZ, SIG_IGN);
#endif
    return true;
}

Console& standard_console() {
    static StandardInput source;
    static StandardOutput sink;
    static TextOut out(sink, std::size_t{1} << 20);
    static TextIn in(source);
    static Console console = [] {
        in.tie(&out);
        return Console{in, out, std::cerr, one_terminal(), input_can_end_on_a_prompt_line()};
    }();
    return console;
}

#if defined(_WIN32)

namespace {

// The C runtime's key read: the values of the keys pressed, none of them echoed.
class ConsoleKeys : public KeySource {
  public:
    int next() override { return _getch(); }
    bool ready() override { return _kbhit() != 0; }
};

}  // namespace

void wait_for_key(TextOut& out) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) == 0) {
        return;  // redirected: nobody to press a key
    }
    // The keys typed before are dropped first and only then the text shown: a key pressed as
    // soon as the text shows is never dropped with them.
    out.flush();
    FlushConsoleInputBuffer(input);
    out << wait_text;
    out.flush();
    ConsoleKeys keys;
    read_key_press(keys);
    out.endl();
}

#else

namespace {

// The terminal's settings while waiting, and the ones to put back; the signal handlers use them.
termios saved_settings;
termios key_settings;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous_actions[std::size(ending_signals)];
struct sigaction previous_stop_action;

// Puts the terminal back, then lets the signal do what it would have done.
extern "C" void restore_and_reraise(int signal_number) {
    const int saved_errno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    // The handler was installed with SA_RESETHAND: the signal is raised again with its default
    // action, delivered as soon as this handler returns.
    raise(signal_number);
    // cppcheck-suppress unreachableCode ; raise() returns: the signal is blocked until then
    errno = saved_errno;
}

// Ctrl-Z: the shell gets its terminal back as it was; after fg the key mode and the wait text
// come back, and the wait goes on.
extern "C" void restore_and_stop(int /*signal_number*/) {
    const int saved_errno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction self {};
    sigaction(SIGTSTP, &stop, &self);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);  // stops here until continued
    // cppcheck-suppress unreachableCode ; raise() returns once the process is continued
    sigprocmask(SIG_BLOCK, &unblock, nullptr);
    sigaction(SIGTSTP, &self, nullptr);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_settings);
    const ssize_t shown = ::write(STDOUT_FILENO, wait_text.data(), wait_text.size());
    static_cast<void>(shown);  // nothing to be done here if it is not
    errno = saved_errno;
}

// A signal that the parent ignores (nohup, trap '' INT) stays ignored.
void install(int signal_number, const struct sigaction& action, struct sigaction& previous) {
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
        sigaction(signal_number, &action, nullptr);
    }
}

void install_handlers() {
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        install(ending_signals[i], action, previous_actions[i]);
    }
    struct sigaction stop {};
    stop.sa_handler = restore_and_stop;
    sigemptyset(&stop.sa_mask);
    install(SIGTSTP, stop, previous_stop_action);
}

void remove_handlers() {
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        sigaction(ending_signals[i], &previous_actions[i], nullptr);
    }
    sigaction(SIGTSTP, &previous_stop_action, nullptr);
}

// A key that sends a sequence of bytes (an arrow, a function key, a non-ASCII letter) may come
// in more than one read: what follows within a moment belongs to the same key.
void read_one_key() {
    std::array<char, 64> key{};
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, key.data(), key.size());
    } while (got < 0 && read_again());
    if (got <= 0) {
        return;
    }
    pollfd more{STDIN_FILENO, POLLIN, 0};
    while (poll(&more, 1, 30) > 0 && (more.revents & POLLIN) != 0) {
        got = ::read(STDIN_FILENO, key.data(), key.size());
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            break;
        }
    }
}

// The terminal in key mode for as long as it lives, with the handlers that put it back if a
// signal ends the wait; both set and both undone with the signals held, so that no signal finds
// one done without the other (one that came meanwhile is delivered afterwards).
class KeyMode {
  public:
    KeyMode() {
        if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
            return;
        }
        key_settings = saved_settings;
        key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        key_settings.c_cc[VMIN] = 1;
        key_settings.c_cc[VTIME] = 0;
        const Held held;
        install_handlers();
        // TCSAFLUSH also drops what was typed before.
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_settings) == 0;
        if (!active_) {
            remove_handlers();
        }
    }
    ~KeyMode() {
        if (active_) {
            const Held held;
            remove_handlers();
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
        }
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;
    KeyMode(KeyMode&&) = delete;
    KeyMode& operator=(KeyMode&&) = delete;

    [[nodiscard]] bool active() const { return active_; }

  private:
    // The ending signals and Ctrl-Z blocked for its lifetime.
    class Held {
      public:
        Held() {
            sigset_t set;
            sigemptyset(&set);
            for (const int s : ending_signals) {
                sigaddset(&set, s);
            }
            sigaddset(&set, SIGTSTP);
            sigprocmask(SIG_BLOCK, &set, &previous_);
        }
        ~Held() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        Held(Held&&) = delete;
        Held& operator=(Held&&) = delete;

      private:
        sigset_t previous_{};
    };

    bool active_ = false;
};

}  // namespace

void wait_for_key(TextOut& out) {
    if (isatty(STDIN_FILENO) == 0) {
        return;  // a pipe or a file: nobody to press a key
    }
    out.flush();
    {
        // The key mode first and only then the text: a key pressed as soon as the text shows
        // is never dropped with the keys typed before it.
        const KeyMode mode;
        out << wait_text;
        out.flush();
        if (mode.active()) {
            read_one_key();
        }
    }
    out.endl();
}

#endif
