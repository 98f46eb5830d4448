// Preloaded into the program by the tests of the wait for a key and of the line editor: every
// change of the terminal's settings into a key mode (ICANON off: the wait's, which also drops what
// was typed, and the line editor's) takes a second before it is made, so that a key typed
// meanwhile is dropped with the keys typed before, and text drawn before the change shows while
// the terminal still echoes.
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) {
    using Call = int (*)(int, int, const struct termios*);
    static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "tcsetattr"));
    if (settings != nullptr && (settings->c_lflag & ICANON) == 0) {
        usleep(1000 * 1000);
    }
    return real(fd, actions, settings);
}
