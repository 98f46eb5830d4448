// The test's side of a pseudo-terminal: typing on it and reading what the program shows.
#ifndef POLYNOM_TESTS_PSEUDO_TERMINAL_H
#define POLYNOM_TESTS_PSEUDO_TERMINAL_H

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

// Types `keys` on the terminal whose master side is `master`; false if they did not all go.
inline bool type_on(int master, std::string_view keys) {
    return write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

// Appends to `shown` what the program has written within `ms` milliseconds; false once the
// terminal is closed.
inline bool read_shown(int master, int ms, std::string& shown) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) {
        return false;
    }
    shown.append(buffer, static_cast<std::size_t>(got));
    return true;
}

// What is left unread on the terminal whose other side is `slave`, for whatever runs after the
// program: read at once, without waiting for a line, the terminal's settings kept.
inline std::string unread_on(int slave) {
    termios settings{};
    tcgetattr(slave, &settings);
    termios raw = settings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    char buffer[64];
    const ssize_t got = read(slave, buffer, sizeof buffer);
    tcsetattr(slave, TCSANOW, &settings);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

#endif  // POLYNOM_TESTS_PSEUDO_TERMINAL_H
