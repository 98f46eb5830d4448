// The built program, run with its standard input from a file: the dialogue, the diagnostics and
// the exit status, and the answers to its command-line arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "exit_status.h"
#include "line_ends.h"
#include "loader_crash.h"
#include "memory_limit.h"
#include "message_widths.h"
#include "messages.h"
#include "process_names.h"
#include "read_file.h"
#include "repeat.h"
#include "worked_example.h"

namespace {

// How the program ends when the reader of its output quits early: Windows has no SIGPIPE, and
// the program says why.
#if defined(_WIN32)
constexpr int closed_pipe_status = 2;
#else
constexpr int closed_pipe_status = 128 + SIGPIPE;
#endif

#if defined(_WIN32)
const std::string closed_pipe_message = native(messages::line(messages::reader_quit));
#else
const std::string closed_pipe_message;
#endif

// The order prompt, to be joined with other text.
const std::string order(order_prompt);

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A name for a test's files, its own: each test runs in a process of its own, beside others and
// beside other checkouts' suites, and the process id sets them apart.
std::string unique_base() {
    static int runs = 0;
    return testing::TempDir() + "polynom_e2e_" + std::to_string(getpid()) + "_" +
           std::to_string(++runs);
}

// The program on a command line, after a test wrapper such as valgrind if one is set, with
// `arguments` (as typed on a command line), its standard input from `in` and its standard error
// to `err`.
std::string program_command(const std::string& in, const std::string& err,
                            const std::string& arguments = "") {
    const char* wrapper = std::getenv("POLYNOM_WRAPPER");
    return std::string(wrapper != nullptr ? wrapper : "") + " \"" POLYNOM_EXE "\"" +
           (arguments.empty() ? "" : " " + arguments) + " < \"" + in + "\" 2> \"" + err + "\"";
}

// Whether std::system's `status` says that the program was never started, a status that no run
// of the program gives: -1, the shell itself not started; on Windows also cmd's 9009, which it
// gives where the program's process could not be created as where there is no program. Under
// Wine, on a busy machine, a process's creation fails now and then, at once (std::system's -1
// after a few milliseconds, cmd's "Can't recognize" for a program that is there); a system with
// fork has the same -1 for a fork that fails (EAGAIN).
bool never_started(int status) {
#if defined(_WIN32)
    return status == -1 || status == 9009;
#else
    return status == -1;
#endif
}

// Runs `command` as std::system does, and once more, saying so, where the program was never
// started: a second start that fails as well is the test's failure.
int system_once_started(const std::string& command) {
    const int status = std::system(command.c_str());
    if (!never_started(status)) {
        return status;
    }
    std::cerr << "note: the program was not started (status " << status
              << (status == -1 ? std::string(", ") + std::strerror(errno) : std::string())
              << "): started once more: " << command << "\n";
    return std::system(command.c_str());
}

// Runs the program with `arguments` (as typed on a command line) on `input`. `shell_prefix`
// (POSIX shells only) goes before the command, and `stdout_to` replaces the redirection of
// standard output to a file; in it, {out} stands for the file that Outcome::out is read from.
Outcome run_polynom_with(const std::string& arguments, const std::string& input,
                         const std::string& shell_prefix = "", const std::string& stdout_to = "") {
    const std::string base = unique_base();
    const std::string in = base + ".in";
    const std::string out = base + ".out";
    const std::string err = base + ".err";
    std::ofstream(in, std::ios::binary) << input;
    std::ofstream(out, std::ios::binary).flush();

    std::string redirect = stdout_to.empty() ? "> {out}" : stdout_to;
    if (const auto at = redirect.find("{out}"); at != std::string::npos) {
        redirect.replace(at, 5, "\"" + out + "\"");
    }
    std::string command = program_command(in, err, arguments) + " " + redirect;
#if defined(_WIN32)
    static_cast<void>(shell_prefix);
    command = "\"" + command + "\"";  // cmd /c takes the outer quotes away
#else
    command = shell_prefix + command;
#endif
    const int status = exit_status(system_once_started(command));
    Outcome outcome{status, read_file(out), read_file(err)};
    for (const std::string& file : {in, out, err}) {
        std::remove(file.c_str());
    }
    return outcome;
}

// Runs the program with no arguments, as a user starts it.
Outcome run_polynom(const std::string& input, const std::string& shell_prefix = "",
                    const std::string& stdout_to = "") {
    return run_polynom_with("", input, shell_prefix, stdout_to);
}

// Runs the program on `input` with its standard output in a pipe to this process, which reads
// the first `taken` bytes and then closes the pipe, as `more` does when the user quits it.
Outcome run_into_a_reader_that_quits(const std::string& input, std::size_t taken) {
    const std::string base = unique_base();
    const std::string in = base + ".in";
    const std::string err = base + ".err";
    std::ofstream(in, std::ios::binary) << input;
    std::string command = program_command(in, err);
#if defined(_WIN32)
    command = "\"" + command + "\"";
#endif
    FILE* reader = popen(command.c_str(), "r");
    if (reader == nullptr) {  // the shell could not be started: once more, as system_once_started
        std::cerr << "note: the shell did not start (" << std::strerror(errno)
                  << "): tried once more: " << command << "\n";
        reader = popen(command.c_str(), "r");
    }
    if (reader == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return {-1, "", ""};
    }
    std::string out(taken, '\0');
    out.resize(std::fread(out.data(), 1, out.size(), reader));
    const int status = exit_status(pclose(reader));
    Outcome outcome{status, out, read_file(err)};
    for (const std::string& file : {in, err}) {
        std::remove(file.c_str());
    }
    return outcome;
}

// A case's name in the test's own name: its index, then the letters and digits of `text`, each
// run of other characters as one underscore.
std::string case_name(std::size_t index, const std::string& text) {
    std::string name = std::to_string(index) + "_";
    for (const char c : text.substr(0, 40)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 &&
            static_cast<unsigned char>(c) < 0x80) {
            name += c;
        } else if (name.back() != '_') {
            name += '_';
        }
    }
    if (name.back() == '_') {
        name.pop_back();
    }
    return name;
}

// Names the cases of a table of runs by the field that each case types.
template <class Case, class Field>
auto named_by(Field Case::*field) {
    return [field](const testing::TestParamInfo<Case>& info) {
        return case_name(info.index, std::string(info.param.*field));
    };
}

// What a parameterised case types, as a quoted text with its controls escaped, for the test's
// parameter in its name and its failures.
void print_typed(std::string_view typed, std::ostream* out) {
    *out << "typed " << testing::PrintToString(std::string(typed));
}

int lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

int occurrences(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(Program, WorkedExampleFromAPipeNeedsNoKey) {
    const Outcome r = run_polynom(example_input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, native(example_output));  // no wait text when nobody can press a key
    EXPECT_EQ(r.err, "");
}

TEST(Program, WindowsLineEndsAndNoFinalNewlineAreRead) {
    std::string typed = complete_run("2\r\n3\r\n2\r\n1\r\n3 1 0 -1 4", "\r\n");
    typed.resize(typed.size() - 2);  // the last line without its line end
    const Outcome r = run_polynom(typed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, native(example_output));
}

// `text` as UTF-16 after its byte order mark, as an older Windows shell's `>` writes it.
std::string utf16(std::string_view text, bool big_endian) {
    std::string units = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        units += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return units;
}

TEST(Program, ByteOrderMarks) {
    // A UTF-8 mark at the start, as Windows editors write it: the dialogue as without it.
    const Outcome marked = run_polynom(std::string("\xEF\xBB\xBF") + example_input);
    EXPECT_EQ(marked.status, 0);
    EXPECT_EQ(marked.out, native(example_output));
    EXPECT_EQ(marked.err, "");
    // UTF-16: one line that says so, and the input's end.
    for (const bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian);
        const Outcome r = run_polynom(utf16(example_input, big_endian));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, order);
        EXPECT_EQ(r.err, native(messages::line(messages::utf16)));
    }
}

TEST(Program, LongPolynomialsStreamThroughEveryBuffer) {
    // Orders 30000 and 20000, every coefficient 1: megabytes out, through many buffers each way.
    std::string typed = "30000\n";
    for (int i = 0; i <= 30000; ++i) {
        typed += "1\n";
    }
    typed += "20000";
    for (int i = 0; i <= 20000; ++i) {
        typed += " 1";
    }
    const Outcome r = run_polynom(complete_run(typed));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(occurrences(r.out, "Enter [ "), 30001 + 20001);
    // Terms with a power: both polynomials, the derivative, the antiderivative, sum, difference.
    EXPECT_EQ(occurrences(r.out, "*x^"), 30000 + 20000 + 29999 + 30000 + 30000 + 30000);
    EXPECT_EQ(occurrences(r.out, "(2)*x^"), 20000 + 1);  // the sum's, and the derivative's x^1
    EXPECT_EQ(occurrences(r.out, "(0)*x^"), 20000);
    EXPECT_NE(r.out.find("p3 = (p1+p2) = (1)*x^30000 + "), std::string::npos);
    EXPECT_NE(r.out.find(" -> Pervisna = (3.33322e-05)*x^30001 + "), std::string::npos);
    const std::string ending = "(1)*x^20001 + (0)*x^20000 + (0)*x^19999";
    EXPECT_NE(r.out.find(ending), std::string::npos);
    const std::string last = "p3 = (p1-p2) = (1)*x^30000 + ";
    const std::string tail = native(" + (0)*x^1 + (0)\n\n\n");
    EXPECT_NE(r.out.find(last), std::string::npos);
    ASSERT_GT(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(Program, ReaderThatQuitsEarlyEndsTheRun) {
    // Megabytes of dialogue, of which the reader takes the first few kilobytes.
    std::string typed = "100000\n";
    for (int i = 0; i < 2 * 100001; ++i) {
        typed += "1\n";
    }
    const Outcome r = run_into_a_reader_that_quits(typed, 4096);
    EXPECT_EQ(r.out.substr(0, order.size()), order);
    EXPECT_EQ(r.status, closed_pipe_status);
    EXPECT_EQ(r.err, closed_pipe_message);
}

struct BadInput {
    const char* typed;
    int order_prompts;
    int coefficient_prompts;
    int complaints;
};

void PrintTo(const BadInput& c, std::ostream* out) {
    print_typed(c.typed, out);
}

class BadInputIsReportedAndAskedAgain : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputIsReportedAndAskedAgain, Run) {
    const BadInput& c = GetParam();
    SCOPED_TRACE(c.typed);
    const Outcome r = run_polynom(complete_run(c.typed));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(occurrences(r.out, order), c.order_prompts);
    EXPECT_EQ(occurrences(r.out, "Enter [ "), c.coefficient_prompts);
    EXPECT_EQ(occurrences(r.out, "p3 = (p1-p2) = "), 1);
    EXPECT_EQ(lines(r.err), c.complaints) << r.err;
    EXPECT_EQ(occurrences(r.err, "polynom: "), c.complaints) << r.err;
}

const BadInput bad_inputs[] = {
    {"two\n2\n3 2 1\n2 1 1 1\n", 3, 6, 1},
    {"1\n0\n-7\n2 3 2 1\n2 1 1 1\n", 5, 6, 0},
    {"99999999999\n2 3 2 1\n2 1 1 1\n", 3, 6, 1},
    {"2147483647\n2 3 2 1\n2 1 1 1\n", 3, 6, 1},
    {"2 x 7\n3 2 1\n2 1e400\n1 1 1\n", 2, 8, 2},
    {"2 3 2 inf\n1\n2 1 1 nan\n-1e\n1\n", 2, 9, 3},
    {"\xEF\xBB\xBF\xEF\xBB\xBF"
     "2\n2 3 2 1\n2 1 1 1\n",
     3, 6, 1},  // the second mark is text
};

INSTANTIATE_TEST_SUITE_P(Program, BadInputIsReportedAndAskedAgain, testing::ValuesIn(bad_inputs),
                         named_by(&BadInput::typed));

bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

struct EarlyEnd {
    const char* typed;
    std::string last_prompts;  // every prompt written reaches the output, the last included
};

void PrintTo(const EarlyEnd& c, std::ostream* out) {
    print_typed(c.typed, out);
}

class InputEndingEarlyIsReportedWithStatusOne : public testing::TestWithParam<EarlyEnd> {};

TEST_P(InputEndingEarlyIsReportedWithStatusOne, Run) {
    const EarlyEnd& c = GetParam();
    SCOPED_TRACE(c.typed);
    const Outcome r = run_polynom(c.typed);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.out, c.last_prompts)) << r.out;
    EXPECT_EQ(occurrences(r.out, "p3 ="), 0);
    EXPECT_TRUE(ends_with(r.err, native(messages::line(messages::input_ended)))) << r.err;
    EXPECT_EQ(lines(r.err), 1 + occurrences(c.typed, "x")) << r.err;
}

const EarlyEnd early_ends[] = {
    {"", order},
    {"\n\n", order},
    {"1\n1\n", order + order + order},
    {"2\n", "Enter [ 2 ] = "},
    {"2 1 2", "Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = "},
    {"2 3 2 1\n3 1 0", "Enter [ 2 ] = Enter [ 1 ] = "},
    {"2 x", "Enter [ 2 ] = Enter [ 2 ] = "},
    {"2 3 2 1 2 1 1 x\n", "Enter [ 0 ] = Enter [ 0 ] = "},
    {"1000000000\n", "Enter [ 1000000000 ] = "},
};

INSTANTIATE_TEST_SUITE_P(Program, InputEndingEarlyIsReportedWithStatusOne,
                         testing::ValuesIn(early_ends), named_by(&EarlyEnd::typed));

TEST(Program, MessagesFollowThePromptsTheyAnswerInOneFile) {
    // Both streams to one file, as in `polynom < in > log 2>&1`.
    const Outcome r =
        run_polynom(complete_run("2\n1,5\n1\n2,25\n2\n3\ntwo\n2 1 1 1\n"), "", "> {out} 2>&1");
    EXPECT_EQ(r.status, 0);
    const std::string expected_start =
        order + "Enter [ 2 ] = " + messages::line(messages::decimal_comma, "1,5") +
        "Enter [ 2 ] = Enter [ 1 ] = " + messages::line(messages::decimal_comma, "2,25") +
        "Enter [ 1 ] = Enter [ 0 ] = " + order + messages::line(messages::not_whole, "two") +
        order + "Enter [ 2 ] = Enter [ 1 ] = Enter [ 0 ] = (1)*x^2 + (2)*x^1 + (3)\n";
    EXPECT_EQ(r.out.substr(0, native(expected_start).size()), native(expected_start));
    EXPECT_EQ(r.err, "");
}

// The columns of a line of UTF-8 text on a terminal, for the characters that these tests quote:
// each character one, and an ideograph (U+3000 to U+9FFF) two.
std::size_t columns(const std::string& line) {
    std::size_t n = 0;
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0U) == 0x80U ? 0 : (b >= 0xE3 && b <= 0xE9) ? 2 : 1;
    }
    return n;
}

struct Rejection {
    std::string typed_line;
    messages::Text message;
    std::string shown;  // the refused text as the message quotes it
};

void PrintTo(const Rejection& c, std::ostream* out) {
    print_typed(c.typed_line, out);
}

class EachMessageQuotesTheTextItRejectsOnOneShortLine : public testing::TestWithParam<Rejection> {};

TEST_P(EachMessageQuotesTheTextItRejectsOnOneShortLine, Run) {
    const Rejection& c = GetParam();
    SCOPED_TRACE(c.typed_line);
    const Outcome r = run_polynom(c.typed_line + "\n2 3 2 1\n2 3 2 1 2 1 1 1 1");
    EXPECT_EQ(r.status, 0);
    const std::string message = messages::line(c.message, c.shown);
    EXPECT_EQ(r.err, native(message));
    EXPECT_LT(columns(message) - 1, 80U) << "a message wider than a console";
}

const std::string long_word(200, 'w');

const Rejection rejections[] = {
    {"two", messages::not_whole, "two"},
    {"99999999999 2 3", messages::too_large_an_order, "99999999999"},
    {"2147483647", messages::too_large_an_order, "2147483647"},
    {"-99999999999", messages::out_of_range, "-99999999999"},
    {"2 1e400", messages::too_large_for_a_double, "1e400"},
    {"2 inf", messages::not_a_number, "inf"},
    {"2 1e+", messages::not_a_number, "1e+"},
    {"2 0,5", messages::decimal_comma, "0,5"},
    // Cut to fit, and no control character reaches the terminal.
    {long_word, messages::not_whole, messages::shown(messages::not_whole, long_word)},
    {"\x1b[2J", messages::not_whole, "?[2J"},
    {"2 \x9b"
     "31m 5 6",
     messages::not_a_number, "?31m"},
    // A number glued to other text is refused whole.
    {"2.5", messages::not_whole, "2.5"},
    {"3abc", messages::not_whole, "3abc"},
    {"2 1-2", messages::not_a_number, "1-2"},
    // The order's text as typed, not as the number it is.
    {"+2147483647", messages::too_large_an_order, "+2147483647"},
    {"02147483647", messages::too_large_an_order, "02147483647"},
    {"\xef\xbb\xbf-0 2147483647", messages::too_large_an_order, "2147483647"},
    {"\xef\xbb\xbf+2147483647", messages::too_large_an_order, "+2147483647"},
    // Taken whole by the extraction and out of range, with or without its point.
    {"2 2" + std::string(308, '0') + ".", messages::too_large_for_a_double,
     messages::shown(messages::too_large_for_a_double, "2" + std::string(308, '0') + ".")},
    // The decimal comma told on the whole token, however long: longer than the head that is
    // kept, and longer than the buffer, read on as a number is.
    {"2 " + std::string(318, '0') + "1,5", messages::decimal_comma,
     messages::shown(messages::decimal_comma, std::string(318, '0') + "1,5")},
    {"2 1,5" + std::string(70000, '0'), messages::decimal_comma,
     messages::shown(messages::decimal_comma, "1,5" + std::string(70000, '0'))},
    // Longer than the head kept, and no number even with a point.
    {"2 1,5" + std::string(317, '0') + "x", messages::not_a_number,
     messages::shown(messages::not_a_number, "1,5" + std::string(317, '0') + "x")},
    // What the user cannot see is shown, and a wide character counts two columns.
    {"2 1\xef\xbb\xbf", messages::not_a_number, "1?"},
    {"2 " + repeat("\xe4\xb8\xad", 40), messages::not_a_number,
     messages::shown(messages::not_a_number, repeat("\xe4\xb8\xad", 40), 3, 2)},
};

INSTANTIATE_TEST_SUITE_P(Program, EachMessageQuotesTheTextItRejectsOnOneShortLine,
                         testing::ValuesIn(rejections), named_by(&Rejection::typed_line));

TEST(Arguments, VersionIsTheProjectsAndNothingIsRead) {
    const Outcome r = run_polynom_with("--version", example_input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, native("polynom " POLYNOM_VERSION "\n"));
    EXPECT_EQ(r.err, "");
}

TEST(Arguments, HelpTellsTheUsageTheStatusesAndTheManual) {
    const Outcome r = run_polynom_with("--help", example_input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(native("Usage: polynom [--help | --version]\n"), 0), 0U) << r.out;
    EXPECT_NE(r.out.find("standard input"), std::string::npos) << r.out;
    for (const char* status :
         {"\n  0  a complete run\n", "\n  1  the input ended", "\n  2  standard output",
          "\n  3  not enough memory",
          "\n  4  an argument other than --help or --version, or more than one\n"}) {
        EXPECT_NE(r.out.find(native(status)), std::string::npos) << status;
    }
#if defined(_WIN32)
    EXPECT_NE(r.out.find("README.txt"), std::string::npos) << r.out;  // beside polynom.exe
#else
    EXPECT_NE(r.out.find("man polynom"), std::string::npos) << r.out;
    // The manual in the build directory is where the help points, from the built program's.
    const std::size_t named = r.out.find("man -l ");
    ASSERT_NE(named, std::string::npos) << r.out;
    const std::size_t start = named + 7;
    const std::string page = r.out.substr(start, r.out.find_first_of(")\n", start) - start);
    const std::string program = POLYNOM_EXE;
    const std::string path = program.substr(0, program.find_last_of('/') + 1) + page;
    EXPECT_TRUE(std::ifstream(path).good()) << path << ", named by --help, is not there";
#endif
    EXPECT_EQ(occurrences(r.out, order), 0);  // the dialogue does not start
    std::istringstream text(r.out);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        EXPECT_LE(line.size(), 80U) << line;  // fits a terminal without wrapping
    }
}

struct OtherArgument {
    const char* typed;
    const char* named;
};

void PrintTo(const OtherArgument& c, std::ostream* out) {
    *out << "arguments " << testing::PrintToString(std::string(c.typed));
}

class AnyOtherArgumentIsNamedAndRefusedWithStatusFour
    : public testing::TestWithParam<OtherArgument> {};

TEST_P(AnyOtherArgumentIsNamedAndRefusedWithStatusFour, Run) {
    const OtherArgument& c = GetParam();
    SCOPED_TRACE(c.typed);
    const Outcome r = run_polynom_with(c.typed, example_input);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, native(messages::line(messages::unexpected_argument, c.named)));
}

const OtherArgument other_arguments[] = {
    {"-h", "-h"},
    {"--verbose", "--verbose"},
    {"--HELP", "--HELP"},
    {"--help=all", "--help=all"},
    {"numbers.txt", "numbers.txt"},
    {"\"two words\"", "two words"},
    {"\"\"", ""},
    {"--help extra", "extra"},
    {"--version --help", "--help"},
    {"2 3", "2"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, AnyOtherArgumentIsNamedAndRefusedWithStatusFour,
                         testing::ValuesIn(other_arguments), named_by(&OtherArgument::typed));

// The cases below run the program from a POSIX shell, with its redirections and printf; those
// further on that need Linux itself (its /dev/full, ulimit -v on address space) say so.
#if !defined(_WIN32)

TEST(Arguments, AnArgumentIsQuotedOnOneLineWithoutItsControlCharacters) {
    const struct {
        const char* typed;  // for the shell, printf's escapes in its format
        std::string shown;
    } cases[] = {
        {"\"$(printf '\\033[2J\\033[31mX')\"", "?[2J?[31mX"},
        {"\"$(printf 'a\\nb')\"", "a?b"},
        {"\"$(printf '%0200d' 7)\"",
         messages::shown(messages::unexpected_argument, std::string(199, '0') + "7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Outcome r = run_polynom_with(c.typed, example_input);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, messages::line(messages::unexpected_argument, c.shown));
    }
}

// The end of a run whose output could not be written: status 2, and one line that says so.
void expect_a_write_error(const Outcome& r) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(messages::lead(messages::cannot_write), 0), 0U) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
}

std::string named_by_text(const testing::TestParamInfo<const char*>& info) {
    return case_name(info.index, info.param);
}

#if defined(__linux__)

class LostOutputOfAnAnswerIsReportedWithStatusTwo : public testing::TestWithParam<const char*> {};

TEST_P(LostOutputOfAnAnswerIsReportedWithStatusTwo, Run) {
    const char* const option = GetParam();
    SCOPED_TRACE(option);
    const Outcome r = run_polynom_with(option, "", "", "> /dev/full");
    expect_a_write_error(r);
}

INSTANTIATE_TEST_SUITE_P(Arguments, LostOutputOfAnAnswerIsReportedWithStatusTwo,
                         testing::Values("--help", "--version"), named_by_text);

// A limit on address space holds the program alone, not valgrind or a sanitizer's shadow memory:
// a sanitized build leaves the runs under such a limit out, and a wrapper or an emulator skips
// them (the memcheck run leaves the suite MemoryLimit out, and says so as a skipped test of its
// own).
#if !defined(POLYNOM_SANITIZED)

TEST(MemoryLimit, HugeOrderTakesNoMemoryBeforeItsCoefficients) {
    if (const char* why = limits_fail()) {
        GTEST_SKIP() << why;
    }
    // 256 MiB of address space: far less than the 8 GB that the order's count would need.
    const Outcome r = run_polynom("1000000000\n1 2 3\n", "ulimit -v 262144; ");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(occurrences(r.out, "Enter [ "), 4);
}

TEST(MemoryLimit, HugeOrderGrowsItsStorageOnlyWithTheValuesTyped) {
    if (const char* why = limits_fail()) {
        GTEST_SKIP() << why;
    }
    // Past the first 2^20 values the storage grows eightfold, not to the 8 GB of the whole count.
    std::string typed = "1000000000\n";
    for (int i = 0; i <= 1 << 20; ++i) {
        typed += "1\n";
    }
    const Outcome r = run_polynom(typed, "ulimit -v 262144; ");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, messages::line(messages::input_ended));
    EXPECT_TRUE(ends_with(r.out, "Enter [ 998951423 ] = ")) << r.out.substr(r.out.size() - 100);
}

// Whether the program, under a limit of `kib` KiB on its address space, ended by a crash of the
// loader before any code of its own or of its libraries ran (loader_crash.h).
bool loader_crashed_under(int kib) {
    const Outcome r = run_polynom("", "ulimit -v " + std::to_string(kib) + "; LD_DEBUG=libs ");
    return r.status == 128 + SIGSEGV && crashed_in_the_loader(r.err);
}

TEST(MemoryLimit, MemoryThatRunsOutAtStartUpIsStatusThree) {
    if (const char* why = limits_fail()) {
        GTEST_SKIP() << why;
    }
    // From too little address space to load the program at all (the loader's 127, or its crash)
    // up to enough for a whole run: every limit between ends with a message, never with an
    // abort. Just above the loader's limit the C++ runtime has not even had its own memory for
    // exceptions, and a failed allocation could not be thrown but for the memory that the
    // program holds back: so that stretch is tried in small steps, once larger ones have found
    // it.
    const auto start_under = [](int kib) {
        return run_polynom("", "ulimit -v " + std::to_string(kib) + "; ");
    };
    int loads = 2048;
    while (loads <= 32768 && start_under(loads).status == 127) {
        loads += 128;
    }
    int out_of_memory = 0;
    for (int kib = loads - 128; kib <= 32768; kib += 4) {
        const Outcome r = start_under(kib);
        if (r.status == 127 || (r.status == 128 + SIGSEGV && loader_crashed_under(kib))) {
            continue;
        }
        SCOPED_TRACE(kib);
        if (r.status == 1) {
            EXPECT_EQ(r.err, messages::line(messages::input_ended));
            break;
        }
        ASSERT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.err, messages::line(messages::no_memory_to_start));
        ++out_of_memory;
    }
    EXPECT_GT(out_of_memory, 0) << "no limit left the program short of memory";
}

TEST(MemoryLimit, NumberTooLongForMemoryEndsWithStatusThree) {
    if (const char* why = limits_fail()) {
        GTEST_SKIP() << why;
    }
    const Outcome r = run_polynom("2\n1" + std::string(40 << 20, '0') + "\n", "ulimit -v 65536; ");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, messages::line(messages::no_memory_for_a_long_number));
    EXPECT_TRUE(ends_with(r.out, order + "Enter [ 2 ] = ")) << r.out;
}

TEST(MemoryLimit, TextThatCannotBeANumberIsSkippedWithoutBeingHeld) {
    if (const char* why = limits_fail()) {
        GTEST_SKIP() << why;
    }
    // 20 MiB on one line, no number in it longer than a character, or a run of signs, or at the
    // order's prompt a decimal: refused, and its line skipped, in less memory than the line.
    const struct {
        const char* before;  // what the run starts with
        const char* head;
        std::string_view piece;  // repeated after the head
        messages::Text message;
        std::string shown;
    } cases[] = {
        {"2\n", "", "1-", messages::not_a_number,
         messages::shown(messages::not_a_number, repeat("1-", 100))},
        {"2\n", "", "-", messages::not_a_number,
         messages::shown(messages::not_a_number, repeat("-", 200))},
        {"", "2.", "5", messages::not_whole,
         messages::shown(messages::not_whole, "2." + repeat("5", 200))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        std::string run_on = c.head;
        run_on.reserve(20 << 20);
        while (run_on.size() < (20 << 20)) {
            run_on += c.piece;
        }
        const std::string rest =
            *c.before != '\0' ? "\n3 2 1\n3 1 0 -1 4\n" : "\n2 3 2 1\n3 1 0 -1 4\n";
        const Outcome r = run_polynom(complete_run(c.before + run_on + rest), "ulimit -v 40000; ");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, messages::line(c.message, c.shown));
        EXPECT_NE(r.out.find("p3 = (p1-p2) = (-1)*x^3 + (3)*x^2 + (3)*x^1 + (-3)\n"),
                  std::string::npos);
    }
}

TEST(MemoryLimit, StorageThatCannotBeHadEndsWithStatusThree) {
    if (const char* why = limits_fail()) {
        GTEST_SKIP() << why;
    }
    std::string typed = "20000000\n";
    typed.reserve(3 * 20000000);
    for (int i = 0; i < 12000000; ++i) {
        typed += "0\n";
    }
    const Outcome r = run_polynom(typed, "ulimit -v 131072; ");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, messages::line(messages::no_memory_for_coefficients));
    // The storage grows eightfold past 2^20 values; past 2^23 the next step is more than is left.
    EXPECT_TRUE(ends_with(r.out, "Enter [ 11611392 ] = ")) << "the last prompt was lost";
}

#endif  // !POLYNOM_SANITIZED
#endif  // __linux__

class LostOutputIsReportedWithStatusTwo : public testing::TestWithParam<const char*> {};

TEST_P(LostOutputIsReportedWithStatusTwo, Run) {
    const char* const redirect = GetParam();
    SCOPED_TRACE(redirect);
    const Outcome r = run_polynom(example_input, "", redirect);
    expect_a_write_error(r);
}

const char* const lost_outputs[] = {
#if defined(__linux__)
    "> /dev/full",  // Linux's device that is always full
#endif
    ">&-",  // standard output closed
};

INSTANTIATE_TEST_SUITE_P(Program, LostOutputIsReportedWithStatusTwo,
                         testing::ValuesIn(lost_outputs), named_by_text);

TEST(Program, FileSizeLimitIsAWriteErrorWithStatusTwo) {
    // Order 3000, every coefficient 1: far more output than the limit's few kilobytes.
    std::string typed = "3000\n";
    for (int i = 0; i <= 3000; ++i) {
        typed += "1\n";
    }
    typed += "2 1 1 1\n";
    const Outcome r = run_polynom(typed, "ulimit -f 8; ");
    expect_a_write_error(r);
    EXPECT_EQ(r.out.rfind(order, 0), 0U) << "the output up to the limit was lost";
}

#endif

}  // namespace
