// A run short of address space that glibc's loader itself crashed, before any code of the
// program's or of its libraries ran: the loader leaves one of its own allocations unchecked (its
// table of thread-local storage) and crashes where a limit fails just that one, as on i386 in a
// window of a few KiB. Such a run is traced again with LD_DEBUG=libs, and the trace tells: every
// library is listed as it is found, and before the program's code runs, their initialisers are
// called.
#ifndef POLYNOM_TESTS_LOADER_CRASH_H
#define POLYNOM_TESTS_LOADER_CRASH_H

#include <string_view>

// Whether `trace`, what a run with LD_DEBUG=libs wrote, shows the loader at work and no library
// yet initialised.
inline bool crashed_in_the_loader(std::string_view trace) {
    return trace.find("find library=") != std::string_view::npos &&
           trace.find("calling init:") == std::string_view::npos;
}

#endif  // POLYNOM_TESTS_LOADER_CRASH_H
