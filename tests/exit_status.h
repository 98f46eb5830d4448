// A child's exit status as a shell reports it.
#ifndef POLYNOM_TESTS_EXIT_STATUS_H
#define POLYNOM_TESTS_EXIT_STATUS_H

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

// The exit status from a wait status (from waitpid, system or pclose); on POSIX, 128 + the
// signal's number when a signal ended the child, as shells say. On Windows the status itself.
inline int exit_status(int reported) {
#if defined(_WIN32)
    return reported;
#else
    return WIFEXITED(reported) ? WEXITSTATUS(reported) : 128 + WTERMSIG(reported);
#endif
}

#endif  // POLYNOM_TESTS_EXIT_STATUS_H
