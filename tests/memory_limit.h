// Runs under a limit on address space (RLIMIT_AS), which must hold the program alone.
#ifndef POLYNOM_TESTS_MEMORY_LIMIT_H
#define POLYNOM_TESTS_MEMORY_LIMIT_H

#include <cstdlib>

// Why a limit would not hold the program alone here, or null where it does: a wrapper such as
// valgrind, or an emulator, would be held by it too.
inline const char* limits_fail() {
#if defined(POLYNOM_UNDER_EMULATOR)
    return "a memory limit would hold " POLYNOM_UNDER_EMULATOR
           " too, whose translation buffer alone takes 128 MiB";
#else
    return std::getenv("POLYNOM_WRAPPER") != nullptr ? "a memory limit would hold the wrapper too"
                                                     : nullptr;
#endif
}

#endif
