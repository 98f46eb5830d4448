// polynom: reads two polynomials, prints them, the derivative and the antiderivative of the
// first, their sum and their difference, then waits for a key.
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "main.h"
#include "message.h"
#include "platform.h"
#include "poly.h"
#include "process_streams.h"
#include "stream_errors.h"
#include "text_out.h"

namespace {

// The run's last words: what the output still holds, then one line on the error stream. A
// failure of the output itself takes the place of the failure being reported; the output then
// holds nothing more to write.
int finish(Console& con, int status, std::string_view what) {
    try {
        report(con, Message{what});
    } catch (const output_failed& e) {
        return finish(con, status_output_failed, e.what());
    }
    return status;
}

}  // namespace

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
    } catch (const input_failed& e) {
        return finish(con, status_input_failed, e.what());
    } catch (const output_failed& e) {
        return finish(con, status_output_failed, e.what());
    } catch (const number_too_long& e) {
        return finish(con, status_out_of_memory, e.what());
    } catch (const std::bad_alloc&) {
        return finish(con, status_out_of_memory, "not enough memory for the coefficients");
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
    "  3  not enough memory\n"
    "  4  an argument other than --help or --version, or more than one\n"
    "\n"
#if defined(_WIN32)
    "More in README.txt, and every message in polynom.txt, beside polynom.exe\n";
#else
    "The manual, with every message: man polynom\n"
    "(in the build directory, before installing: man -l doc/polynom.1)\n";
#endif

bool is_option(std::string_view argument) {
    return argument == "--help" || argument == "--version";
}

// A run with arguments: --help or --version alone is answered, anything else refused.
int answer_arguments(Console& con, const std::vector<std::string>& arguments) {
    const std::size_t unexpected = is_option(arguments[0]) ? 1 : 0;
    try {
        if (unexpected < arguments.size()) {
            report(con, Message{"unexpected argument ", arguments[unexpected],
                                "; see \"polynom --help\"", true});
            return status_bad_argument;
        }
        con.out << (arguments[0] == "--help" ? help_text : "polynom " POLYNOM_VERSION "\n");
        con.out.flush();
        return status_ok;
    } catch (const output_failed& e) {
        return finish(con, status_output_failed, e.what());
    }
}

// The process set up, with its console and its arguments after its name; null where there is not
// the memory for them.
Console* set_up_run(int argc, char* argv[], std::vector<std::string>& arguments) {
    if (!prepare_process()) {
        return nullptr;
    }
    try {
        Console& con = standard_console();  // its buffers are the first storage that the run takes
        if (argc > 1) {
            arguments = platform::arguments(argc, argv);
        }
        return &con;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments;
    Console* const con = set_up_run(argc, argv, arguments);
    if (con == nullptr) {
        report(platform::error_stream(), Message{"not enough memory to start"});
        return status_out_of_memory;
    }
    if (!arguments.empty()) {
        return answer_arguments(*con, arguments);
    }
    return run(*con, wait_for_key);
}

#endif
