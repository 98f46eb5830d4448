// Starting a program in a child that a test has forked and set up: on a pseudo-terminal, with
// the failure library preloaded, under Wine.
#ifndef POLYNOM_TESTS_EXEC_PROGRAM_H
#define POLYNOM_TESTS_EXEC_PROGRAM_H

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Runs in the child: starts `program` (looked up in PATH when it has no slash) with `arguments`,
// or says on standard output (the terminal, where there is one) why it cannot and exits with
// status 127.
[[noreturn]] inline void exec_program(const std::string& program,
                                      const std::vector<std::string>& arguments = {}) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    const std::string failed = "cannot start " + program + ": " + std::strerror(errno) + "\n";
    const ssize_t shown = write(STDOUT_FILENO, failed.data(), failed.size());
    static_cast<void>(shown);
    _exit(127);
}

#endif
