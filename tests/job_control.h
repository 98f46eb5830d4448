// A job-control shell's part for the pseudo-terminal tests: the program run as a job that Ctrl-Z
// stops and a typed line ("fg") continues.
#ifndef POLYNOM_TESTS_JOB_CONTROL_H
#define POLYNOM_TESTS_JOB_CONTROL_H

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exit_status.h"

// Runs `program` (which starts the program in the child) as a job-control shell does: in a
// process group of its own, in the terminal's foreground, so that Ctrl-Z stops it. When it stops,
// this stand-in takes the terminal back, writes "[stopped]", does what `while_stopped` does, and
// when a line comes (the user's "fg"), gives the terminal back and resumes the job. It ends as
// the job ends, with its status; with 125, the job killed, if the terminal cannot be read.
[[noreturn]] inline void run_as_a_job(
    void (*program)(), void (*while_stopped)() = [] {}) {
    signal(SIGTTOU, SIG_IGN);  // so that the foreground can be taken back
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        signal(SIGTTOU, SIG_DFL);
        program();
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) {
            _exit(126);
        }
        if (!WIFSTOPPED(status)) {
            _exit(exit_status(status));
        }
        tcsetpgrp(STDIN_FILENO, getpgrp());
        const char stopped[] = "[stopped]\r\n";
        const ssize_t told = write(STDOUT_FILENO, stopped, sizeof stopped - 1);
        static_cast<void>(told);  // the test sees it, or goes on without
        while_stopped();
        // The line, waited for as on a terminal that may be non-blocking. A terminal that can
        // no longer be read (closed, hung up), or a call that keeps failing without a line
        // (a thousand times in a row), ends the job and this stand-in with status 125.
        pollfd typed{STDIN_FILENO, POLLIN, 0};
        char line[64];
        bool read_a_line = false;  // the line, or the input's end: go on as after a line
        for (int failed = 0; !read_a_line && failed < 1000; ++failed) {
            if (poll(&typed, 1, -1) < 0) {
                if (errno != EINTR) {
                    break;
                }
            } else if (read(STDIN_FILENO, line, sizeof line) >= 0) {
                read_a_line = true;
            } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                break;
            }
        }
        if (!read_a_line) {
            kill(-job, SIGKILL);
            waitpid(job, nullptr, 0);
            _exit(125);
        }
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
    }
}

#endif  // POLYNOM_TESTS_JOB_CONTROL_H
