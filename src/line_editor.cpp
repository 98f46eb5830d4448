// The line editor of a POSIX terminal, on libedit's wide interface: the line's characters as the
// terminal's character type (LC_CTYPE) has them, a wide one taking its two columns. The keys are
// the editor's emacs keys, with those that a user of a shell expects set here; no start-up file of
// the library's (.editrc, EDITRC) is read, so that nothing outside the program changes them. The
// history is the lines of this run, in memory.
#include "line_editor.h"

#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

// The prompt of the line being read, as the editor asks for it.
std::wstring prompt_text;

wchar_t* current_prompt(EditLine* /*editor*/) {
    return prompt_text.data();
}

// Ctrl-D as in a shell: on an empty line the end of the input, shown as nothing; inside a line
// the deletion of the character under the cursor.
unsigned char delete_or_end(EditLine* editor, int /*key*/) {
    const LineInfoW* line = el_wline(editor);
    if (line->buffer == line->lastchar) {
        return CC_EOF;
    }
    if (line->cursor == line->lastchar) {
        return CC_ERROR;  // nothing under the cursor: the bell
    }
    el_cursor(editor, 1);
    el_wdeletestr(editor, 1);
    return CC_REFRESH;
}

// The keys beyond the library's emacs defaults, and those that it binds otherwise: Home, End
// and Delete as the common terminals send them, Ctrl-U back to the start of the line and Ctrl-W
// the word before the cursor, as in a shell, and Ctrl-D above.
constexpr const wchar_t* bindings[][2] = {
    {L"\\e[1~", L"ed-move-to-beg"},      {L"\\e[7~", L"ed-move-to-beg"},
    {L"\\e[H", L"ed-move-to-beg"},       {L"\\eOH", L"ed-move-to-beg"},
    {L"\\e[4~", L"ed-move-to-end"},      {L"\\e[8~", L"ed-move-to-end"},
    {L"\\e[F", L"ed-move-to-end"},       {L"\\eOF", L"ed-move-to-end"},
    {L"\\e[3~", L"ed-delete-next-char"}, {L"^A", L"ed-move-to-beg"},
    {L"^E", L"ed-move-to-end"},          {L"^K", L"ed-kill-line"},
    {L"^U", L"vi-kill-line-prev"},       {L"^W", L"ed-delete-prev-word"},
    {L"^D", L"polynom-delete-or-end"},
};

// The terminal's character type from the environment, for the editor alone: only LC_CTYPE, so
// that nothing else of the program changes (its numbers are its own text, and the one C
// function that writes them, snprintf, follows LC_NUMERIC, which stays "C"). Where the
// environment names no locale, or the "C" one, whose character type is ASCII, UTF-8 is taken,
// as the program's messages take it.
void take_character_type() {
    const char* const taken = std::setlocale(LC_CTYPE, "");
    const bool plain =
        taken == nullptr || std::strcmp(taken, "C") == 0 || std::strcmp(taken, "POSIX") == 0;
    if (plain && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// The editor's output, written through the program's writer; the first failure's errno.
struct Output {
    line_editor::Writer write = nullptr;
    int failure = 0;
};
Output output;

#if defined(__GLIBC__)
// Once a write has failed, nothing more is shown: the screen ends where the output did.
ssize_t write_output(void* /*cookie*/, const char* data, std::size_t size) {
    if (output.failure != 0) {
        return -1;
    }
    for (std::size_t done = 0; done < size;) {
        const long put = output.write(data + done, size - done);
        if (put <= 0) {
            if (output.failure == 0) {
                output.failure = put < 0 ? errno : EIO;
            }
            return -1;
        }
        done += static_cast<std::size_t>(put);
    }
    return static_cast<ssize_t>(size);
}

// A stream whose writes are the program's: its retry, and its failures told.
std::FILE* output_stream() {
    return fopencookie(nullptr, "w",
                       cookie_io_functions_t{nullptr, write_output, nullptr, nullptr});
}
#else
std::FILE* output_stream() {  // no such stream: the library writes stdout, its failures untold
    return stdout;
}
#endif

// The editor and its history, set up at the first read; kept to the end of the process, which
// frees them. el_end is never called: it would set the terminal with TCSAFLUSH, dropping what is
// typed ahead for the shell.
struct Editor {
    EditLine* editor = nullptr;
    HistoryW* history = nullptr;
    std::FILE* complaints = nullptr;  // what the library says, kept in memory and never shown
    char* said = nullptr;
    std::size_t said_size = 0;
};

// False where the library cannot be set up, or says anything while it is: a terminal that it
// does not know, say, which it would draw on as a dumb one.
bool set_up(Editor& e) {
    take_character_type();
    e.complaints = open_memstream(&e.said, &e.said_size);
    if (e.complaints == nullptr) {
        return false;
    }
    std::FILE* const shown = output_stream();
    if (shown == nullptr) {
        return false;
    }
    // The descriptors given, so that the library sees the terminal under the stream.
    e.editor = el_init_fd("polynom", stdin, shown, e.complaints, STDIN_FILENO, STDOUT_FILENO,
                          STDERR_FILENO);
    if (e.editor == nullptr) {
        return false;
    }
    e.history = history_winit();
    if (e.history == nullptr) {
        return false;
    }
    HistEventW event{};
    history_w(e.history, &event, H_SETSIZE, 1000);
    history_w(e.history, &event, H_SETUNIQUE, 1);
    el_wset(e.editor, EL_HIST, history_w, e.history);
    el_wset(e.editor, EL_EDITOR, L"emacs");
    el_wset(e.editor, EL_SIGNAL, 1);  // the terminal put back before a signal ends or stops it
    el_wset(e.editor, EL_PROMPT, current_prompt);
    el_wset(e.editor, EL_ADDFN, L"polynom-delete-or-end", L"Delete the character or end the input",
            delete_or_end);
    for (const auto& binding : bindings) {
        el_wset(e.editor, EL_BIND, binding[0], binding[1], nullptr);
    }
    std::fflush(e.complaints);
    return e.said_size == 0;
}

std::wstring widened(std::string_view text) {
    std::wstring wide;
    std::mbstate_t state{};
    while (!text.empty()) {
        wchar_t c = L'\0';
        const std::size_t used = std::mbrtowc(&c, text.data(), text.size(), &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            wide += L'?';
            state = std::mbstate_t{};
            text.remove_prefix(1);
        } else {
            wide += c;
            text.remove_prefix(used == 0 ? 1 : used);
        }
    }
    return wide;
}

void narrow(const wchar_t* wide, int count, std::string& text) {
    text.clear();
    std::mbstate_t state{};
    std::array<char, MB_LEN_MAX> bytes{};
    for (int i = 0; i < count; ++i) {
        const std::size_t size = std::wcrtomb(bytes.data(), wide[i], &state);
        if (size == static_cast<std::size_t>(-1)) {
            text += '?';
            state = std::mbstate_t{};
        } else {
            text.append(bytes.data(), size);
        }
    }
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

Read read_line(std::string_view prompt, std::string& line, Writer write) {
    output.write = write;
    // The library's read would take O_NONBLOCK off a terminal that the parent left non-blocking,
    // the open description that it shares with the parent: such a terminal is read as it comes.
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags == -1 || (flags & O_NONBLOCK) != 0) {
        return Read::unavailable;
    }
    static Editor e;
    static const bool ready = wanted() && set_up(e);
    if (!ready) {
        return Read::unavailable;
    }
    prompt_text = widened(prompt);
    int count = 0;
    const wchar_t* const got = el_wgets(e.editor, &count);
    if (output.failure != 0) {
        errno = output.failure;
        return Read::not_shown;
    }
    if (got == nullptr) {
        return count < 0 ? Read::failed : Read::ended;
    }
    narrow(got, count, line);
    const std::wstring_view entered(got, static_cast<std::size_t>(count));
    const std::wstring typed(entered.substr(0, entered.find_last_not_of(L"\r\n") + 1));
    if (!typed.empty()) {
        HistEventW event{};
        history_w(e.history, &event, H_ENTER, typed.c_str());
    }
    return Read::line;
}

}  // namespace line_editor
