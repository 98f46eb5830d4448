// The POSIX names of the process calls that the tests which run the built program use, on
// Windows too, and on POSIX what reads a child's exit status.
#ifndef POLYNOM_TESTS_PROCESS_NAMES_H
#define POLYNOM_TESTS_PROCESS_NAMES_H

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#define popen _popen
#define pclose _pclose
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#endif  // POLYNOM_TESTS_PROCESS_NAMES_H
