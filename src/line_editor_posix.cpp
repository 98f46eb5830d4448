// The line editor's driver on a POSIX terminal: the editor's core (line_edit.h) fed with the
// bytes typed, its screen written, the terminal's mode taken and given back, its size, and the
// signals that resize, stop, continue or end the process. Drawing needs nothing of terminfo: the
// core uses only what every terminal since the VT100 understands.
//
// The signal handlers only set flags and wake the read (a byte on a pipe of the process's own,
// so that a signal that comes just before the read blocks is not lost), or put the terminal back
// with tcsetattr and write: the drawing is done in the read loop.
#include "line_editor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "line_edit.h"
#include "posix_io.h"

namespace {

constexpr std::string_view paste_on = "\x1b[?2004h";
constexpr std::string_view paste_off = "\x1b[?2004l";

// The terminal's settings as found, put back byte for byte, and the editor's own: only the input
// side changed.
termios found{};
termios editing{};

volatile std::sig_atomic_t held = 0;        // the terminal is in the editor's mode
volatile std::sig_atomic_t reading = 0;     // a line is being read: a stop is the read loop's
volatile std::sig_atomic_t resized = 0;     // SIGWINCH came
volatile std::sig_atomic_t stop_asked = 0;  // SIGTSTP came while a line was read

// The pipe that a handler writes a byte to, so that the read loop, waiting on it too, wakes up
// for its flags; -1 where it could not be made (a flag is then seen at the next key).
int wake_read = -1;
int wake_write = -1;

// Async-signal-safe, errno kept.
void wake() {
    if (wake_write >= 0) {
        const int saved_errno = errno;
        const char byte = 0;
        const ssize_t put = ::write(wake_write, &byte, 1);
        static_cast<void>(put);  // a full pipe wakes the loop already
        errno = saved_errno;
    }
}

void make_wake_pipe() {
    if (wake_read >= 0) {
        return;
    }
    std::array<int, 2> ends{};
    if (pipe(ends.data()) != 0) {
        return;
    }
    for (const int end : ends) {
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    wake_read = ends[0];
    wake_write = ends[1];
}

// Writes `text` to standard output with one write, tried again only where a signal interrupted
// it: a handler never waits for an output that is full. Async-signal-safe.
void write_once(std::string_view text) {
    static_cast<void>(
        posix_io::retry([&] { return ::write(STDOUT_FILENO, text.data(), text.size()); }));
}

// The terminal as found, bracketed paste off. Async-signal-safe.
void put_back() {
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    write_once(paste_off);
}

// The terminal in the editor's mode again, bracketed paste on. Async-signal-safe.
void take_again() {
    tcsetattr(STDIN_FILENO, TCSANOW, &editing);
    write_once(paste_on);
}

// The terminal given back, the process stopped as SIGTSTP stops it, and once it is continued
// the terminal taken again. Async-signal-safe: the handler of SIGTSTP calls it outside a read.
void stop_here() {
    const int saved_errno = errno;
    put_back();
    posix_io::stop_as_sigtstp();
    take_again();
    errno = saved_errno;
}

constexpr int handled_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH};
struct sigaction previous_actions[std::size(handled_signals)];
bool installed[std::size(handled_signals)];

// The terminal put back, then the signal's own action: the handler was set with SA_RESETHAND,
// so the signal raised again is delivered, with its default action, as soon as it returns.
extern "C" void on_ending(int signal_number) {
    const int saved_errno = errno;
    put_back();
    raise(signal_number);
    // cppcheck-suppress unreachableCode ; raise() returns: the signal is blocked until then
    errno = saved_errno;
}

// Ctrl-Z: while a line is read, the read loop moves the cursor off the line before it stops;
// otherwise the process stops at once.
extern "C" void on_stop(int /*signal_number*/) {
    if (reading != 0) {
        stop_asked = 1;
        wake();
    } else {
        stop_here();
    }
}

extern "C" void on_resize(int /*signal_number*/) {
    resized = 1;
    wake();
}

// A signal that the parent ignores (nohup, trap '' INT) stays ignored.
void install_handlers() {
    for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
        const int s = handled_signals[i];
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        if (s == SIGTSTP) {
            action.sa_handler = on_stop;
        } else if (s == SIGWINCH) {
            action.sa_handler = on_resize;
        } else {
            action.sa_handler = on_ending;
            action.sa_flags = SA_RESETHAND;
        }
        installed[i] = sigaction(s, nullptr, &previous_actions[i]) == 0 &&
                       previous_actions[i].sa_handler != SIG_IGN &&
                       sigaction(s, &action, nullptr) == 0;
    }
}

void remove_handlers() {
    for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
        if (installed[i]) {
            sigaction(handled_signals[i], &previous_actions[i], nullptr);
            installed[i] = false;
        }
    }
}

// Takes the terminal: false, having changed nothing, where its settings cannot be read or set.
bool take() {
    if (tcgetattr(STDIN_FILENO, &found) != 0) {
        return false;
    }
    editing = found;
    editing.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    editing.c_cc[VMIN] = 1;
    editing.c_cc[VTIME] = 0;
    make_wake_pipe();
    // The handled signals blocked meanwhile, so that no signal finds the terminal taken without
    // its handlers, or the reverse.
    const posix_io::SignalsBlocked signals(handled_signals);
    install_handlers();
    // TCSANOW: what was typed ahead stays, to be read as the first keys.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &editing) != 0) {
        remove_handlers();
        return false;
    }
    held = 1;
    resized = 0;
    return true;
}

// The terminal's width in columns; 80 where it does not say.
int columns() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

// While a line is read, a stop is left to the read loop; one asked for just as the loop ended
// is made here.
class Reading {
  public:
    Reading() { reading = 1; }
    ~Reading() {
        reading = 0;
        if (stop_asked != 0) {
            stop_asked = 0;
            stop_here();
        }
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    Reading(Reading&&) = delete;
    Reading& operator=(Reading&&) = delete;
};

// What read_typed found besides bytes.
constexpr long woken = -2;  // a handler has set a flag

// Reads what has been typed, waiting for it (and for the handlers' pipe): the count, 0 at the
// end of the input, -1 with errno, or `woken`.
long read_typed(char* data, std::size_t size) {
    if (wake_read >= 0) {
        std::array<pollfd, 2> ready{{{STDIN_FILENO, POLLIN, 0}, {wake_read, POLLIN, 0}}};
        // Where poll fails, the read waits by itself.
        if (posix_io::poll_retried(ready.data(), ready.size(), -1) > 0 &&
            (ready[1].revents & POLLIN) != 0) {
            std::array<char, 64> drained{};
            while (::read(wake_read, drained.data(), drained.size()) > 0) {
            }
            return woken;
        }
    }
    return posix_io::retry([&] { return ::read(STDIN_FILENO, data, size); }, STDIN_FILENO, POLLIN);
}

// The editor, made at the first line, for the run; and its screen's bytes, written as they come.
std::optional<edit::Editor> editor;
std::string screen;

bool show_screen() {
    const bool shown = posix_io::write_all(STDOUT_FILENO, screen.data(), screen.size());
    screen.clear();
    return shown;
}

}  // namespace

namespace line_editor {

bool wanted() {
    static const bool wanted = [] {
        struct stat in {};
        struct stat out {};
        const char* const term = std::getenv("TERM");
        return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 &&
               fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
               in.st_rdev == out.st_rdev && term != nullptr && *term != '\0' &&
               std::strcmp(term, "dumb") != 0;
    }();
    return wanted;
}

Read read_line(std::string_view prompt, std::string& line) {
    screen.clear();
    if (held == 0) {
        if (!take()) {
            return Read::unavailable;
        }
        screen.append(paste_on);
    }
    if (!editor) {
        // Where the terminal ends its lines with CR LF itself, a line end is LF alone.
        const bool cr_lf = (found.c_oflag & OPOST) != 0 && (found.c_oflag & ONLCR) != 0;
        editor.emplace(cr_lf ? "\n" : "\r\n");
    }
    const Reading guard;
    resized = 0;
    editor->begin(prompt, columns(), screen);
    edit::Event event = editor->take({}, screen);
    if (!show_screen()) {
        return Read::not_shown;
    }
    std::array<char, 4096> typed{};
    while (event == edit::Event::editing) {
        if (resized != 0) {
            resized = 0;
            editor->resize(columns(), screen);
        }
        if (stop_asked != 0) {
            stop_asked = 0;
            editor->leave(screen);
            if (!show_screen()) {
                return Read::not_shown;
            }
            stop_here();
            // A resize while stopped comes as SIGWINCH once continued: drawn as one after this.
            editor->redraw(screen);
        }
        if (!show_screen()) {
            return Read::not_shown;
        }
        const long got = read_typed(typed.data(), typed.size());
        if (got == woken) {
            continue;
        }
        if (got < 0) {
            return Read::failed;
        }
        if (got == 0) {
            return Read::ended;
        }
        event = editor->take(std::string_view(typed.data(), static_cast<std::size_t>(got)), screen);
        if (!show_screen()) {
            return Read::not_shown;
        }
    }
    if (event == edit::Event::end_of_input) {
        return Read::ended;
    }
    line.assign(editor->line());
    return Read::line;
}

bool give_back() {
    if (held == 0) {
        return true;
    }
    // The handled signals blocked meanwhile, so that no signal finds the terminal taken without
    // its handlers, or the reverse.
    const posix_io::SignalsBlocked signals(handled_signals);
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    const bool shown = posix_io::write_all(STDOUT_FILENO, paste_off.data(), paste_off.size());
    const int saved_errno = errno;
    remove_handlers();
    held = 0;
    errno = saved_errno;
    return shown;
}

}  // namespace line_editor
