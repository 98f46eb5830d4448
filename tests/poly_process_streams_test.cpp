// polynom's forms without a console, bound to the process's own standard streams: this program
// runs them in a process of its own, started again with its standard input, output and error
// redirected to files, and holds what they read and write to what the forms with a console do
// with the same session on string streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "console.h"
#include "dialogue.h"
#include "exit_status.h"
#include "line_ends.h"
#include "poly.h"
#include "process_names.h"
#include "process_streams.h"
#include "read_file.h"
#include "worked_example.h"

namespace {

// The argument that makes this program run the session on its own streams instead of its tests.
constexpr std::string_view session_argument = "--session-on-the-standard-streams";

// What the session types: the worked example's two polynomials, then a point at which to
// evaluate the first, asked for again after a word.
std::string session_input() {
    return example_entry_input + "two\n2\n";
}

// The session: every form of entry and printing, with `con` the forms that take a console, with
// none the forms bound to the process's own. The first polynomial is entered whole, the second by
// its order and then its coefficients; then the lines of the first and the second, the point, and
// the first's value there.
void session(Console* con) {
    polynom first;
    polynom second;
    if (con != nullptr) {
        first.CreatePoly(*con);
        second.EnterN(*con);
        second.EnterKoef(*con);
        first.ShowPoly(con->out);
        second.ShowPoly(con->out);
        first.CalculatePoh(con->out);
        first.CalculatePer(con->out);
        const double x = polynom::EnterX(*con);
        con->out << first.CalculatePoly(x) << '\n';
        con->out.flush();
    } else {
        first.CreatePoly();
        second.EnterN();
        second.EnterKoef();
        first.ShowPoly();
        second.ShowPoly();
        first.CalculatePoh();
        first.CalculatePer();
        const double x = polynom::EnterX();
        standard_console().out << first.CalculatePoly(x) << '\n';
        standard_console().out.flush();
    }
}

TEST(PolynomStandardConsole, FormsWithoutAConsoleRunOnTheProcesssOwnStreams) {
    Dialogue expected(session_input());
    session(&expected.con);
    const std::string expected_out = expected.written();
    // The session is the worked example's: its prompts, then the lines of its polynomials.
    const std::string prompts = written_in(example_entry);
    ASSERT_EQ(expected_out.rfind(prompts + "(3)*x^2 + (2)*x^1 + (1)\n", 0), 0U) << expected_out;
    ASSERT_NE(expected.errors.str(), "") << "the word typed for the point was not refused";

    const std::string base =
        testing::TempDir() + "polynom_standard_console_" + std::to_string(getpid());
    const std::string in = base + ".in";
    const std::string out = base + ".out";
    const std::string err = base + ".err";
    std::ofstream(in, std::ios::binary) << session_input();
    std::string command = "\"" POLYNOM_SELF "\" " + std::string(session_argument) + " < \"" + in +
                          "\" > \"" + out + "\" 2> \"" + err + "\"";
#if defined(_WIN32)
    command = "\"" + command + "\"";  // cmd /c takes the outer quotes away
#endif
    const int status = exit_status(std::system(command.c_str()));
    const std::string written = read_file(out);
    const std::string errors = read_file(err);
    for (const std::string& file : {in, out, err}) {
        std::remove(file.c_str());
    }
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(written, native(expected_out));
    EXPECT_EQ(errors, native(expected.errors.str()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == session_argument) {
        if (!prepare_process()) {
            return 3;
        }
        try {
            session(nullptr);
        } catch (const std::exception& failure) {
            std::cerr << "the session failed: " << failure.what() << '\n';
            return 1;
        }
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
