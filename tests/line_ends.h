// Line ends: the tests write what they expect with LF alone, and turn it into what the program
// writes on its system, or what a terminal or the C runtime's text mode makes of it.
#ifndef POLYNOM_TESTS_LINE_ENDS_H
#define POLYNOM_TESTS_LINE_ENDS_H

#include <string>
#include <string_view>

// `text` with each LF as `line_end`.
inline std::string with_line_ends(std::string_view text, std::string_view line_end) {
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines.append(line_end);
        } else {
            lines += c;
        }
    }
    return lines;
}

// `text` with each LF as CR LF: as a terminal shows it (ONLCR), and as Windows' C runtime writes
// it to a stream in text mode.
inline std::string with_crlf(std::string_view text) {
    return with_line_ends(text, "\r\n");
}

// `text` with the program's own line ends, on standard output and standard error alike: CR LF on
// Windows, LF elsewhere.
inline std::string native(std::string_view text) {
#if defined(_WIN32)
    return with_crlf(text);
#else
    return std::string(text);
#endif
}

#endif
