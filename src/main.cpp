// polynom: reads two polynomials, prints them, the derivative and the antiderivative of the
// first, their sum and their difference, then waits for a key.
#include <new>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "console.h"
#include "main.h"
#include "poly.h"
#include "text_stream.h"

int run(Console& con, void (*pause)(TextOut&)) {
    try {
        polynom p1;
        polynom p2;
        polynom p3;
        p1.CreatePoly(con);
        p2.CreatePoly(con);
        p1.ShowPoly(con.out);
        p2.ShowPoly(con.out);
        con.out.endl();
        p1.CalculatePoh(con.out);
        p1.CalculatePer(con.out);
        con.out.endl();
        con.out.endl();
        p3 = p1 + p2;
        con.out << "p3 = (p1+p2) = ";
        p3.ShowPoly(con.out);
        p3 = p1 - p2;
        con.out << "p3 = (p1-p2) = ";
        p3.ShowPoly(con.out);
        con.out.endl();
        con.out.endl();
        if (pause != nullptr) {
            pause(con.out);
        }
        return status_ok;
    } catch (const input_ended& e) {
        con.err << "polynom: " << e.what() << '\n';
        return status_input_ended;
    } catch (const output_failed& e) {
        con.err << "polynom: " << e.what() << '\n';
        return status_output_failed;
    } catch (const std::bad_alloc&) {
        con.err << "polynom: not enough memory for the coefficients\n";
        return status_out_of_memory;
    } catch (const std::length_error&) {
        con.err << "polynom: not enough memory for the coefficients\n";
        return status_out_of_memory;
    }
}

#if !defined(POLYNOM_NO_MAIN)

#if !defined(POLYNOM_VERSION)
#error "POLYNOM_VERSION, the project's version, comes from the build"
#endif

namespace {

constexpr std::string_view help_text =
    "Usage: polynom [--help | --version]\n"
    "\n"
    "Reads two polynomials from standard input (for each, the order, at least 2, then\n"
    "every coefficient from the highest power down), prints both, the derivative and\n"
    "the antiderivative of the first, their sum and their difference, and waits for a\n"
    "key when standard input is a terminal.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  a complete run\n"
    "  1  the input ended, or failed, before both polynomials were entered\n"
    "  2  standard output could not be written\n"
    "  3  not enough memory for the coefficients\n"
    "  4  an argument other than --help or --version, or more than one\n"
    "\n"
    "The manual: man polynom\n";

bool is_option(std::string_view argument) {
    return argument == "--help" || argument == "--version";
}

// A run with arguments: --help or --version alone is answered, anything else refused.
int answer_arguments(int argc, char* argv[]) {
    Console& con = standard_console();
    const int unexpected = is_option(argv[1]) ? 2 : 1;
    if (unexpected < argc) {
        con.err << "polynom: unexpected argument '" << argv[unexpected]
                << "'; see 'polynom --help'\n";
        return status_bad_argument;
    }
    try {
        con.out << (argv[1] == std::string_view("--help") ? help_text
                                                          : "polynom " POLYNOM_VERSION "\n");
        con.out.flush();
        return status_ok;
    } catch (const output_failed& e) {
        con.err << "polynom: " << e.what() << '\n';
        return status_output_failed;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1) {
        return answer_arguments(argc, argv);
    }
    prepare_process();
    return run(standard_console(), wait_for_key);
}

#endif
