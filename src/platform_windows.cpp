// The platform on Windows: the C runtime's descriptors in their default text mode, so that lines
// end in CR LF, and the wait for a key with the console's key read.
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"
#include "windows_key_press.h"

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

bool is_console(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The console's input as the text typed: read in UTF-16, whatever the console's code page, and
// handed on as UTF-8. Ctrl-Z ends the input there, as the C runtime's read takes it.
class ConsoleInput {
  public:
    long read(char* data, std::size_t size) {
        while (begin_ == end_) {
            if (ended_) {
                return 0;
            }
            if (!fill()) {
                return -1;
            }
        }
        const std::size_t count = std::min(size, end_ - begin_);
        std::memcpy(data, bytes_.data() + begin_, count);
        begin_ += count;
        return static_cast<long>(count);
    }

  private:
    bool fill() {
        DWORD got = 0;
        const DWORD room = static_cast<DWORD>(wide_.size() - carried_);
        if (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), wide_.data() + carried_, room, &got,
                         nullptr) == 0) {
            errno = EIO;
            return false;
        }
        std::size_t count = carried_ + got;
        carried_ = 0;
        if (got == 0) {
            ended_ = true;
        }
        const wchar_t* const ctrl_z = std::find(wide_.data(), wide_.data() + count, L'\x1a');
        if (ctrl_z != wide_.data() + count) {
            count = static_cast<std::size_t>(ctrl_z - wide_.data());
            ended_ = true;
        } else if (count != 0 && wide_[count - 1] >= 0xD800 && wide_[count - 1] <= 0xDBFF) {
            carried_ = 1;  // a character's first half: its second comes with the next read
            --count;
        }
        const int made =
            count == 0 ? 0
                       : WideCharToMultiByte(CP_UTF8, 0, wide_.data(), static_cast<int>(count),
                                             bytes_.data(), static_cast<int>(bytes_.size()),
                                             nullptr, nullptr);
        if (carried_ != 0) {
            wide_[0] = wide_[count];
        }
        // The lines keep their CR LF: the reader takes CR as white space and as a line's end.
        begin_ = 0;
        end_ = static_cast<std::size_t>(made);
        return true;
    }

    std::array<wchar_t, 4096> wide_{};
    std::array<char, 3 * 4096> bytes_{};  // a UTF-16 unit is at most three bytes of UTF-8
    std::size_t carried_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// Bytes of UTF-8 text shown on the console as the characters they spell, whatever its code page:
// a message's line, written at once and flushed.
class ConsoleText : public std::streambuf {
  public:
    ConsoleText() { setp(bytes_.data(), bytes_.data() + bytes_.size()); }

  private:
    int overflow(int c) override {
        sync();
        if (c != traits_type::eof()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        const auto size = static_cast<int>(pptr() - pbase());
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        std::array<wchar_t, 1024> wide{};
        const int made = MultiByteToWideChar(CP_UTF8, 0, bytes_.data(), size, wide.data(),
                                             static_cast<int>(wide.size()));
        // LF as CR LF, as the C runtime's text mode writes it.
        std::array<wchar_t, 2 * 1024> lines{};
        std::size_t count = 0;
        for (int i = 0; i < made; ++i) {
            const wchar_t c = wide[static_cast<std::size_t>(i)];
            if (c == L'\n') {
                lines[count++] = L'\r';
            }
            lines[count++] = c;
        }
        DWORD written = 0;
        return WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), lines.data(),
                             static_cast<DWORD>(count), &written, nullptr) != 0
                   ? 0
                   : -1;
    }

    std::array<char, 1024> bytes_{};  // more than a message's line
};

// The C runtime's key read: the values of the keys pressed, none of them echoed.
class ConsoleKeys : public KeySource {
  public:
    int next() override { return _getch(); }
    bool ready() override { return _kbhit() != 0; }
};

}  // namespace

namespace platform {

long read_some(char* data, std::size_t size) {
    static const bool console = is_console(STD_INPUT_HANDLE);
    if (console) {
        static ConsoleInput input;
        return input.read(data, size);
    }
    return retry([&] { return _read(0, data, at_most_int(size)); });
}

bool write_all(const char* data, std::size_t size) {
    while (size != 0) {
        const int put = retry([&] {
            _doserrno = 0;  // so that reader_has_quit() sees this write's error, not an older one
            return _write(1, data, at_most_int(size));
        });
        if (put <= 0) {
            return false;
        }
        // In text mode the count does not include the CRs added before LFs; never trust it
        // beyond what was asked.
        const std::size_t done = std::min<std::size_t>(static_cast<std::size_t>(put), size);
        data += done;
        size -= done;
    }
    return true;
}

bool one_terminal() {
    return _isatty(0) != 0 && _isatty(1) != 0 && _isatty(2) != 0;
}

// Ctrl-Z ends the input only with Enter, whose echo ends the prompt's line.
bool input_can_end_on_a_prompt_line() {
    return false;
}

// The C runtime gives a pipe whose reader has ended (`polynom.exe < in | more`, quit early) the
// errno of an invalid argument; the system's own error tells it apart.
bool reader_has_quit() {
    const unsigned long error = _doserrno;
    return errno == EPIPE || error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

void set_up_process() {}

// Windows gives large pages only to a process with the privilege to lock memory.
void offer_huge_pages(void* /*block*/, std::size_t /*bytes*/) {}

std::vector<std::string> arguments(int argc, char* argv[]) {
    // The system's array of the wide arguments, given back however this ends.
    struct Free {
        void operator()(wchar_t** wide) const { LocalFree(static_cast<void*>(wide)); }
    };
    int count = 0;
    const std::unique_ptr<wchar_t*, Free> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) {
        return {argv + std::min(argc, 1), argv + argc};
    }
    std::vector<std::string> all;
    for (int i = 1; i < count; ++i) {
        const wchar_t* const text = wide.get()[i];
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(std::max(size, 1)), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, -1, argument.data(), size, nullptr, nullptr);
        argument.pop_back();  // the terminator
        all.push_back(std::move(argument));
    }
    return all;
}

std::ostream& error_stream() {
    if (!is_console(STD_ERROR_HANDLE)) {
        return std::cerr;
    }
    static ConsoleText text;
    static std::ostream stream(&text);
    return stream;
}

Wait wait_for_key(const std::function<void(std::string_view)>& show) {
    if (!is_console(STD_INPUT_HANDLE)) {
        return {};  // redirected: nobody to press a key
    }
    // The keys typed before are dropped first and only then the text shown: a key pressed as
    // soon as the text shows is never dropped with them.
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    show(wait_text);
    ConsoleKeys keys;
    read_key_press(keys);
    return {true, 0};  // the console's own key read changes no setting of its own
}

}  // namespace platform
