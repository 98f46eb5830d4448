// The program's own input and output alone: reads all of standard input in reads of a megabyte,
// as the program does, then writes SIZE bytes to standard output from a buffer of a megabyte, as
// many as the program's output. What is left of a run's time beside it is the program's work.
//   io_only SIZE < input.txt > output
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: io_only SIZE < input > output\n");
        return 2;
    }
    const long long size = std::atoll(argv[1]);
    constexpr long long chunk = 1 << 20;
    std::vector<char> buffer(chunk, 'x');
    while (read(STDIN_FILENO, buffer.data(), buffer.size()) > 0) {
    }
    for (long long left = size; left > 0;) {
        const auto n = static_cast<std::size_t>(left < chunk ? left : chunk);
        const ssize_t put = write(STDOUT_FILENO, buffer.data(), n);
        if (put <= 0) {
            return 1;
        }
        left -= put;
    }
    return 0;
}
