// The platform on a POSIX system: the standard descriptors read and written with read(2) and
// write(2), and the wait for a key in the terminal's key mode, its settings put back however the
// wait ends.
#include <poll.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform.h"
#include "posix_io.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using posix_io::poll_retried;
using posix_io::retry;

// Standard error without a buffer, each message's line handed to write(2) through the same retry
// as the output's writes: std::cerr's stdio would drop the line, and every one after it, where a
// signal interrupted its write or a descriptor that the parent left non-blocking turned it away.
class ErrorBuffer : public std::streambuf {
  protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        return posix_io::write_all(STDERR_FILENO, data, static_cast<std::size_t>(size)) ? size : 0;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }
};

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
    posix_io::stop_as_sigtstp();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_settings);
    const auto show = [] {
        return ::write(STDOUT_FILENO, platform::wait_text.data(), platform::wait_text.size());
    };
    static_cast<void>(retry(show));  // nothing to be done here if it is not shown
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
    const auto read_key = [&] { return ::read(STDIN_FILENO, key.data(), key.size()); };
    if (retry(read_key, STDIN_FILENO, POLLIN) <= 0) {
        return;
    }
    pollfd more{STDIN_FILENO, POLLIN, 0};
    while (poll_retried(&more, 1, 30) > 0 && (more.revents & POLLIN) != 0) {
        const auto got = retry(read_key);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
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
        const posix_io::SignalsBlocked held(ending_signals, {SIGTSTP});
        install_handlers();
        // TCSAFLUSH also drops what was typed before.
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_settings) == 0;
        if (!active_) {
            remove_handlers();
        }
    }
    ~KeyMode() { static_cast<void>(give_back()); }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;
    KeyMode(KeyMode&&) = delete;
    KeyMode& operator=(KeyMode&&) = delete;

    [[nodiscard]] bool active() const { return active_; }

    // Puts the terminal's settings back, and the handlers: 0, or the errno of a failure to put
    // them back.
    int give_back() {
        if (!active_) {
            return 0;
        }
        active_ = false;
        const posix_io::SignalsBlocked held(ending_signals, {SIGTSTP});
        remove_handlers();
        return tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings) == 0 ? 0 : errno;
    }

  private:
    bool active_ = false;
};

}  // namespace

namespace platform {

long read_some(char* data, std::size_t size) {
    return retry([&] { return ::read(STDIN_FILENO, data, size); }, STDIN_FILENO, POLLIN);
}

bool write_all(const char* data, std::size_t size) {
    return posix_io::write_all(STDOUT_FILENO, data, size);
}

bool one_terminal() {
    return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 && isatty(STDERR_FILENO) != 0;
}

// Ctrl-D ends the input on a terminal without a line end, right after a prompt.
bool input_can_end_on_a_prompt_line() {
    return one_terminal();
}

// A closed pipe ends the program by SIGPIPE before a write can fail; where SIGPIPE is ignored, the
// failure is told as any other, by its errno.
bool reader_has_quit() {
    return false;
}

void set_up_process() {
#if defined(__GLIBC__)
    // Coefficient arrays of many megabytes come and go during a run. A fixed threshold keeps
    // glibc from raising it after each free and then holding freed arrays for reuse, which would
    // add the largest of them to the run's peak memory.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // A file-size limit (ulimit -f) makes a write fail with EFBIG, reported as any write error,
    // rather than end the program silently by SIGXFSZ.
    signal(SIGXFSZ, SIG_IGN);
}

void offer_huge_pages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    // Advice only: where the system has no huge pages to give, the block keeps small ones.
    static_cast<void>(madvise(block, bytes, MADV_HUGEPAGE));
#else
    static_cast<void>(block);
    static_cast<void>(bytes);
#endif
}

std::vector<std::string> arguments(int argc, char* argv[]) {
    return {argv + std::min(argc, 1), argv + argc};
}

std::ostream& error_stream() {
    static ErrorBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

Wait wait_for_key(const std::function<void(std::string_view)>& show) {
    if (isatty(STDIN_FILENO) == 0) {
        return {};  // a pipe or a file: nobody to press a key
    }
    // The key mode first and only then the text: a key pressed as soon as the text shows is never
    // dropped with the keys typed before it.
    KeyMode mode;
    show(wait_text);
    if (mode.active()) {
        read_one_key();
    }
    return {true, mode.give_back()};
}

}  // namespace platform
