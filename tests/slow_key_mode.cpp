// Preloaded into the program by the test of the wait for a key: every change of the terminal's
// settings that also drops what was typed (TCSAFLUSH, as the key mode is set) takes a second
// before it is made, so that a key typed meanwhile is dropped with the keys typed before.
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) {
    using Call = int (*)(int, int, const struct termios*);
    static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "tcsetattr"));
    if (actions == TCSAFLUSH) {
        usleep(1000 * 1000);
    }
    return real(fd, actions, settings);
}
