// The platform on Windows: the C runtime's descriptors in their default text mode, so that lines
// end in CR LF, and the wait for a key with the console's key read.
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <io.h>
#include <windows.h>
#undef TextOut  // GDI's, not this program's

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "key_press.h"
#include "platform.h"
#include "text_stream.h"

namespace {

// Makes `call` (a read or a write of the C runtime) until a signal does not interrupt it; its
// descriptors never report that they would block. Returns what the last call returned, with its
// errno.
template <class Call>
auto retry(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

unsigned at_most_int(std::size_t size) {
    return static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

namespace platform {

long read_some(char* data, std::size_t size) {
    return retry([&] { return _read(0, data, at_most_int(size)); });
}

long write_some(const char* data, std::size_t size) {
    const int put = retry([&] {
        _doserrno = 0;  // so that write_failure() sees this write's error, not an older one
        return _write(1, data, at_most_int(size));
    });
    // In text mode the count does not include the CRs added before LFs; never trust it beyond
    // what was asked.
    return put < 0 ? put
                   : static_cast<long>(std::min<std::size_t>(static_cast<std::size_t>(put), size));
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
    return std::string("cannot write standard output: ") + std::strerror(errno);
}

void set_up_process() {}

// Windows gives large pages only to a process with the privilege to lock memory.
void offer_huge_pages(void* /*block*/, std::size_t /*bytes*/) {}

}  // namespace platform

namespace {

// The C runtime's key read: the values of the keys pressed, none of them echoed.
class ConsoleKeys : public KeySource {
  public:
    int next() override { return _getch(); }
    bool ready() override { return _kbhit() != 0; }
};

}  // namespace

void platform::wait_for_key(TextOut& out) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) == 0) {
        return;  // redirected: nobody to press a key
    }
    // The keys typed before are dropped first and only then the text shown: a key pressed as
    // soon as the text shows is never dropped with them.
    out.flush();
    FlushConsoleInputBuffer(input);
    out << platform::wait_text;
    out.flush();
    ConsoleKeys keys;
    read_key_press(keys);
    out.endl();
}
