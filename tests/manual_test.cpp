// The manual page is the one full list of the program's messages: each case below makes the built
// program write one of them, and every line it writes on standard error must match an entry of
// the DIAGNOSTICS section of the manual page (doc/polynom.1.in, as the build writes it), whose
// italic words stand for the variable part (the quoted text, the system's reason). A message
// changed in the code alone no longer matches. The page is rendered for Unix and, with its register
// W set, for Windows: each rendering must list every message of its platform, and every entry of
// each must have a case.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "man_text.h"
#include "memory_limit.h"
#include "messages.h"
#include "process_names.h"
#include "read_file.h"
#include "worked_example.h"
#if defined(__linux__)
#include "child_end.h"
#endif

namespace {

using namespace std::string_literals;

// One entry of the list: the message as the page shows it, as a pattern, and its text after
// "polynom: " around its variable part, as messages::Text holds it.
struct Entry {
    std::string shown;  // the italic words as themselves
    std::regex pattern;
    std::string before;
    std::string after;
    bool varies = false;

    bool operator==(const messages::Text& text) const {
        return before == text.before && after == text.after && varies == text.varies;
    }
};

// The arguments of a macro line, as troff splits them: at blanks, but not inside double quotes.
std::vector<std::string> macro_arguments(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t at = line.find(' ');
    while (at != std::string_view::npos && at < line.size()) {
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        if (at == line.size()) {
            break;
        }
        const bool quoted = line[at] == '"';
        const std::size_t start = quoted ? at + 1 : at;
        const std::size_t end = line.find(quoted ? '"' : ' ', start);
        arguments.push_back(man_text(line.substr(start, end - start)));
        at = end == std::string_view::npos ? end : end + 1;
    }
    return arguments;
}

std::string regex_literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

enum class Platform { unix_like, windows };

// Whether a request's condition, the text after ".if " or ".ie ", holds on `platform`: only the
// register W, which the Windows rendering sets, is known.
bool holds(std::string_view condition, Platform platform, bool& known) {
    const bool windows = platform == Platform::windows;
    known = true;
    if (condition == "\\n[W]") {
        return windows;
    }
    if (condition == "!\\n[W]") {
        return !windows;
    }
    known = false;
    return false;
}

// The lines of the page as troff reads them for `platform`: each `.if` and `.ie`/`.el` on the
// register W resolved, whether it governs the rest of its line or a block `\{\` ... `.\}`. Any
// other condition is left out; within DIAGNOSTICS it fails the test.
std::vector<std::string> page_lines(Platform platform) {
    std::ifstream page(POLYNOM_MANUAL);
    EXPECT_TRUE(page) << "cannot read " POLYNOM_MANUAL;
    std::vector<std::string> lines;
    bool in_diagnostics = false;
    bool in_block = false;
    bool keep_block = false;
    bool last_ie = false;  // the last .ie's condition held, for its .el
    bool last_ie_known = false;
    for (std::string line; std::getline(page, line);) {
        const bool is_if = line.rfind(".if ", 0) == 0;
        const bool is_ie = line.rfind(".ie ", 0) == 0;
        const bool is_el = line.rfind(".el ", 0) == 0;
        if (in_block) {
            EXPECT_FALSE(is_if || is_ie || is_el) << "a condition within a block: " << line;
            if (line == ".\\}") {
                in_block = false;
            } else if (keep_block) {
                lines.push_back(line);
            }
            continue;
        }
        if (!is_if && !is_ie && !is_el) {
            if (line.rfind(".SH", 0) == 0) {
                in_diagnostics = line == ".SH DIAGNOSTICS";
            }
            lines.push_back(line);
            continue;
        }
        std::string_view rest = std::string_view(line).substr(4);
        bool keep = last_ie_known && !last_ie;
        if (!is_el) {
            const std::size_t end = rest.find(' ');
            bool known = false;
            keep = holds(rest.substr(0, end), platform, known);
            EXPECT_TRUE(known || !in_diagnostics)
                << "a condition this test does not know: " << line;
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (is_ie) {
                last_ie = keep;
                last_ie_known = known;
            }
        }
        if (rest == "\\{\\") {
            in_block = true;
            keep_block = keep;
        } else if (keep) {
            lines.emplace_back(rest);
        }
    }
    EXPECT_FALSE(in_block) << "a block without its end";
    return lines;
}

// The tag of each .TP paragraph of the DIAGNOSTICS section of the page rendered for `platform`:
// .B for a fixed message, .BI for one whose italic pieces vary.
std::vector<Entry> listed_messages(Platform platform) {
    std::vector<Entry> entries;
    bool in_section = false;
    bool tag_next = false;
    for (const std::string& line : page_lines(platform)) {
        if (line.rfind(".SH", 0) == 0) {
            in_section = line == ".SH DIAGNOSTICS";
        } else if (in_section && line == ".TP") {
            tag_next = true;
        } else if (tag_next) {
            tag_next = false;
            const bool bold = line.rfind(".B ", 0) == 0;
            EXPECT_TRUE(bold || line.rfind(".BI ", 0) == 0) << "a message tag: " << line;
            Entry entry;
            std::string pattern;
            const std::vector<std::string> pieces = macro_arguments(line);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const bool varies = !bold && i % 2 == 1;
                const std::string piece = bold && i != 0 ? " " + pieces[i] : pieces[i];
                entry.shown += piece;
                pattern += varies ? ".*" : regex_literal(piece);
                EXPECT_TRUE(bold || i < 3) << "more than one variable part: " << line;
                entry.varies = entry.varies || varies;
                (!bold && i == 2 ? entry.after : entry.before) += varies ? "" : piece;
            }
            const std::string name = "polynom: ";
            EXPECT_EQ(entry.before.rfind(name, 0), 0U) << "without the program's name: " << line;
            entry.before.erase(0, name.size());
            entry.pattern = std::regex(pattern);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

const std::vector<Entry>& listed(Platform platform) {
    static const std::vector<Entry> unix_like = listed_messages(Platform::unix_like);
    static const std::vector<Entry> windows = listed_messages(Platform::windows);
    return platform == Platform::windows ? windows : unix_like;
}

#if defined(_WIN32)
constexpr Platform this_platform = Platform::windows;
#else
constexpr Platform this_platform = Platform::unix_like;
#endif

// The entries of the rendering for `platform` that list `text`.
std::vector<const Entry*> entries_of(const messages::Text& text,
                                     Platform platform = this_platform) {
    std::vector<const Entry*> found;
    for (const Entry& entry : listed(platform)) {
        if (entry == text) {
            found.push_back(&entry);
        }
    }
    return found;
}

// What a case needs besides the program.
enum class Needs {
    nothing,
    unix_shell,     // its redirections
    linux_device,   // a device of Linux's own, /dev/full
    memory_limits,  // a limit on address space that holds the program alone: Linux's ulimit -v
    terminal,       // a pseudo-terminal that the test closes during the wait: Linux's forkpty
    windows,        // the message is Windows' own
};

// Whether the message of a case that needs `needs` is written on `platform`.
bool runs_on(Needs needs, Platform platform) {
    return platform == Platform::windows ? needs == Needs::nothing || needs == Needs::windows
                                         : needs != Needs::windows;
}

// A run of the program that makes it write a message.
struct Case {
    const char* name;
    messages::Text writes;                   // the message of its own, among any others
    std::string (*input)();                  // made when the case runs: some are megabytes long
    std::string command = "< {in} > {out}";  // the arguments and redirections
    std::vector<std::string> limits = {""};  // shell commands before it, tried in turn
    Needs needs = Needs::nothing;
    std::size_t taken = 0;  // if not 0, the output goes to a pipe closed after this many bytes
};

void replace(std::string& text, std::string_view name, const std::string& value) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) {
        text.replace(at, name.size(), value);
    }
}

// Whether the program started at all: under a limit on address space the loader may not manage.
bool started(int status) {
#if defined(_WIN32)
    static_cast<void>(status);
    return true;
#else
    return !WIFEXITED(status) || WEXITSTATUS(status) != 127;
#endif
}

// The program as the system's command interpreter starts it, with its arguments and redirections
// in `rest` and, on Unix, the shell command `limit` before it.
std::string shell_command(const std::string& limit, const std::string& rest) {
#if defined(_WIN32)
    static_cast<void>(limit);                       // Windows has none to try
    return "\"\"" POLYNOM_EXE "\" " + rest + "\"";  // cmd /c takes the outer quotes away
#else
    return limit + "exec \"" POLYNOM_EXE "\" " + rest;
#endif
}

// Runs `command`, with its standard output read from a pipe that is closed after `taken` bytes,
// as `more` does when the user quits it.
int run_into_a_reader_that_quits(const std::string& command, std::size_t taken) {
    FILE* reader = popen(command.c_str(), "r");
    if (reader == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return -1;
    }
    std::string out(taken, '\0');
    out.resize(std::fread(out.data(), 1, out.size(), reader));
    return pclose(reader);
}

#if defined(__linux__)
// What the program writes on standard error when its input, `typed` at a terminal, ends with the
// wait for a key, and the terminal is closed while it waits, with SIGHUP ignored as under nohup:
// the wait ends, and the terminal's settings cannot be put back. Its output goes to `out`, its
// messages to `err`.
std::string messages_at_a_closed_terminal(const std::string& typed, const std::string& out,
                                          const std::string& err) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) {
            _exit(126);
        }
        execl(POLYNOM_EXE, POLYNOM_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) {
        ADD_FAILURE() << "cannot start " << POLYNOM_EXE;
        return "";
    }
    ChildEnd run(child);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
        ADD_FAILURE() << "cannot type the input";
    }
    // Its echo read as it comes, until the program waits in the terminal's key mode, or ends.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(safety_net_ms);
    termios settings{};
    while (terminal >= 0 && tcgetattr(terminal, &settings) == 0 &&
           (settings.c_lflag & static_cast<tcflag_t>(ICANON)) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        const ChildEnd::Woke woke = run.wait(50, master);
        char bytes[256];
        if (woke == ChildEnd::Woke::ended || woke == ChildEnd::Woke::failed ||
            (woke == ChildEnd::Woke::readable && read(master, bytes, sizeof bytes) <= 0)) {
            break;
        }
    }
    close(terminal);
    close(master);  // the terminal hangs up
    const std::optional<int> status = run.within(safety_net_ms, "the run");
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "status " << status.value_or(-1);
    return read_file(err);
}
#endif

// What the program writes on standard error for `c`, under the first of its limits with which it
// starts at all.
std::string messages_of(const Case& c) {
    static int runs = 0;
    const std::string base = testing::TempDir() + "polynom_messages_" + std::to_string(getpid()) +
                             "_" + std::to_string(++runs);
    const std::string in = base + ".in";
    const std::string out = base + ".out";
    const std::string err = base + ".err";
    std::ofstream(in, std::ios::binary) << c.input();
    std::string written;
#if defined(__linux__)
    if (c.needs == Needs::terminal) {
        written = messages_at_a_closed_terminal(c.input(), out, err);
    }
#endif
    for (const std::string& limit :
         c.needs == Needs::terminal ? std::vector<std::string>() : c.limits) {
        std::string command = shell_command(limit, c.command + " 2> {err}");
        replace(command, "{in}", "\"" + in + "\"");
        replace(command, "{out}", "\"" + out + "\"");
        replace(command, "{err}", "\"" + err + "\"");
        const int status = c.taken != 0 ? run_into_a_reader_that_quits(command, c.taken)
                                        : std::system(command.c_str());
        written = read_file(err);
        if (started(status)) {
            break;
        }
    }
    for (const std::string& file : {in, out, err}) {
        std::remove(file.c_str());
    }
    return written;
}

// Whether a case that needs `needs` runs in this build, on this system.
constexpr bool runs_here(Needs needs) {
    switch (needs) {
        case Needs::nothing:
            return true;
        case Needs::unix_shell:
            return this_platform == Platform::unix_like;
        case Needs::linux_device:
#if defined(__linux__)
            return true;
#else
            return false;
#endif
        case Needs::memory_limits:
            // A sanitizer's shadow memory would exhaust any limit first.
#if defined(__linux__) && !defined(POLYNOM_SANITIZED)
            return true;
#else
            return false;
#endif
        case Needs::terminal:
#if defined(__linux__)
            return true;
#else
            return false;
#endif
        case Needs::windows:
            return this_platform == Platform::windows;
    }
    return false;
}

std::vector<std::string> rising_limits() {
    std::vector<std::string> limits;
    for (int kib = 2048; kib <= 32768; kib += 128) {
        limits.push_back("ulimit -v " + std::to_string(kib) + "; ");
    }
    return limits;
}

std::string example() {
    return example_input;
}

// Megabytes of dialogue: more than a pipe holds.
std::string a_long_run() {
    std::string typed = "100000\n";
    for (int i = 0; i < 2 * 100001; ++i) {
        typed += "1\n";
    }
    return typed;
}

const Case cases[] = {
    {"OrderAWord", messages::not_whole, [] { return "two\n" + example(); }},
    {"OrderADecimal", messages::not_whole, [] { return "2.5\n" + example(); }},
    {"OrderCutToFit", messages::not_whole, [] { return std::string(200, 'w') + "\n" + example(); }},
    {"OrderControlCharacters", messages::not_whole, [] { return "\x1b[2J\n" + example(); }},
    {"OrderAboveTheRange", messages::too_large_an_order,
     [] { return "99999999999\n" + example(); }},
    {"OrderWhoseCountDoesNotFit", messages::too_large_an_order,
     [] { return "2147483647\n" + example(); }},
    {"OrderAboveTheRangeWithASign", messages::too_large_an_order,
     [] { return "+2147483647\n" + example(); }},
    {"OrderBelowTheRange", messages::out_of_range, [] { return "-99999999999\n" + example(); }},
    {"CoefficientAWord", messages::not_a_number, [] { return "2\nx\n" + example(); }},
    {"CoefficientWithADecimalComma", messages::decimal_comma,
     [] { return "2\n1,5\n" + example(); }},
    {"CoefficientWithALongDecimalComma", messages::decimal_comma,
     [] { return "2\n" + std::string(318, '0') + "1,5\n" + example(); }},
    {"CoefficientWithAByteOrderMark", messages::not_a_number,
     [] { return "2\n1\xEF\xBB\xBF\n" + example(); }},
    {"CoefficientBeyondADouble", messages::too_large_for_a_double,
     [] { return "2\n1e400\n" + example(); }},
    {"CoefficientBeyondADoubleEndingInAPoint", messages::too_large_for_a_double,
     [] { return "2\n2" + std::string(308, '0') + ".\n" + example(); }},
    {"InputEndsEarly", messages::input_ended, [] { return "2\n3 2\n"s; }},
    {"InputInUTF16", messages::utf16,
     [] {
         return "\xFF\xFE"
                "2\0\n\0"s;
     }},
    {"InputADirectory", messages::cannot_read, example, "< / > {out}", {""}, Needs::unix_shell},
    {"OutputFull",
     messages::cannot_write,
     example,
     "< {in} > /dev/full",
     {""},
     Needs::linux_device},
    {"OutputClosed", messages::cannot_write, example, "< {in} >&-", {""}, Needs::unix_shell},
    {"TerminalClosedDuringTheWait",
     messages::cannot_set_the_terminal_back,
     example,
     "",
     {""},
     Needs::terminal},
    {"OutputAPipeWhoseReaderQuit",
     messages::reader_quit,
     a_long_run,
     "< {in}",
     {""},
     Needs::windows,
     4096},
    {"NoMemoryForTheCoefficients",
     messages::no_memory_for_coefficients,
     [] {
         std::string zeros = "20000000\n";
         for (int i = 0; i < 12000000; ++i) {
             zeros += "0\n";
         }
         return zeros;
     },
     "< {in} > {out}",
     {"ulimit -v 131072; "},
     Needs::memory_limits},
    {"NoMemoryForALongNumber",
     messages::no_memory_for_a_long_number,
     [] { return "2\n1" + std::string(40 << 20, '0') + "\n"; },
     "< {in} > {out}",
     {"ulimit -v 65536; "},
     Needs::memory_limits},
    {"NoMemoryToStart", messages::no_memory_to_start, [] { return ""s; }, "< {in} > {out}",
     rising_limits(), Needs::memory_limits},
    {"AnUnknownOption", messages::unexpected_argument, example, "-v < {in} > {out}"},
    {"ASecondArgument", messages::unexpected_argument, example, "--help extra < {in} > {out}"},
};

// A case by its name, in the test's name and its failures.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class Messages : public testing::TestWithParam<Case> {};

TEST_P(Messages, EveryLineWrittenIsListedInTheManual) {
    const Case& c = GetParam();
    if (const char* why = c.needs == Needs::memory_limits ? limits_fail() : nullptr) {
        GTEST_SKIP() << why;
    }
    const std::vector<const Entry*> own = entries_of(c.writes);
    ASSERT_EQ(own.size(), 1U) << "the manual's entries of " << messages::line(c.writes, "...");

    const std::string written = messages_of(c);
    std::istringstream lines(written);
    bool wrote_its_own = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();  // Windows' line end
        }
        bool found = false;
        for (const Entry& entry : listed(this_platform)) {
            found = found || std::regex_match(line, entry.pattern);
        }
        EXPECT_TRUE(found) << "not in the manual's DIAGNOSTICS: " << line;
        EXPECT_LT(line.size(), 80U) << "wider than a console: " << line;
        wrote_its_own = wrote_its_own || std::regex_match(line, own[0]->pattern);
    }
    EXPECT_TRUE(wrote_its_own) << "expected \"" << own[0]->shown << "\", got:\n" << written;
}

// The cases that run here: the others, left out, are not shown as tests that did not run.
std::vector<Case> cases_that_run_here() {
    std::vector<Case> here;
    for (const Case& c : cases) {
        if (runs_here(c.needs)) {
            here.push_back(c);
        }
    }
    return here;
}

INSTANTIATE_TEST_SUITE_P(Cases, Messages, testing::ValuesIn(cases_that_run_here()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

const Platform platforms[] = {Platform::unix_like, Platform::windows};

const char* name_of(Platform platform) {
    return platform == Platform::windows ? "the Windows rendering" : "the Unix rendering";
}

TEST(ManualDiagnostics, EveryEntryOfEitherRenderingHasACase) {
    for (const Platform platform : platforms) {
        SCOPED_TRACE(name_of(platform));
        ASSERT_GE(listed(platform).size(), 10U) << "the DIAGNOSTICS section was not found whole";
        for (const Entry& entry : listed(platform)) {
            bool covered = false;
            for (const Case& c : cases) {
                covered = covered || entry == c.writes;
            }
            EXPECT_TRUE(covered) << "no case writes: " << entry.shown;
        }
    }
}

// Checked here for both renderings, whichever platform runs the cases themselves.
TEST(ManualDiagnostics, EachRenderingListsTheMessagesOfItsPlatform) {
    for (const Platform platform : platforms) {
        SCOPED_TRACE(name_of(platform));
        for (const Case& c : cases) {
            if (runs_on(c.needs, platform)) {
                EXPECT_EQ(entries_of(c.writes, platform).size(), 1U) << c.name;
            } else if (c.needs == Needs::windows) {
                EXPECT_EQ(entries_of(c.writes, platform).size(), 0U)
                    << c.name << ": a message that this platform never writes";
            }
        }
    }
}

// A quoted text is cut to fit under 80 columns, but never to less than one character and the
// mark of the cut: a message's own words must leave room for that much.
TEST(ManualDiagnostics, EveryMessageLeavesRoomForAQuotedTextCutShort) {
    for (const Platform platform : platforms) {
        SCOPED_TRACE(name_of(platform));
        for (const Entry& entry : listed(platform)) {
            const bool quotes = entry.varies && !entry.before.empty() && !entry.after.empty() &&
                                entry.before.back() == entry.after.front();
            if (quotes) {
                const std::string shortest = "polynom: " + entry.before + "1..." + entry.after;
                EXPECT_LT(shortest.size(), 80U) << shortest;
            }
        }
    }
}

}  // namespace
