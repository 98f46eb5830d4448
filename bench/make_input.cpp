// Writes a complete run's input for two polynomials of the given orders: each order, then its
// coefficients with 17 significant digits, one per line, then what the rest of the run asks for.
//   make_input ORDER1 ORDER2 [SEED] > input.txt
#include <cstdio>
#include <cstdlib>
#include <random>

#include "worked_example.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_input ORDER1 ORDER2 [SEED]\n");
        return 2;
    }
    std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    for (int k = 1; k <= 2; ++k) {
        const long order = std::strtol(argv[k], nullptr, 10);
        std::printf("%ld\n", order);
        for (long i = 0; i <= order; ++i) {
            std::printf("%.17g\n", value(random));
        }
    }
    std::fputs(typed_in(example_after_entry).c_str(), stdout);
    return 0;
}
