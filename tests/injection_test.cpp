// The built program with one of its calls failed, for every call of a run: each read, write and
// poll on the standard descriptors and each allocation, failed in turn by the preloaded library
// inject_failures.cpp. A failure that the program must ride out (a signal's EINTR, a non-blocking
// descriptor's EAGAIN, a short count) leaves the run as it was; one that it cannot (EIO, ENOSPC,
// no memory) ends it with the manual's message and status, after a part of the output. No run
// hangs or aborts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_end.h"
#include "exec_program.h"
#include "exit_status.h"
#include "injection_protocol.h"
#include "line_ends.h"
#include "messages.h"
#include "pseudo_terminal.h"
#include "read_file.h"
#include "scratch_directory.h"
#include "worked_example.h"

namespace {

// ---------------------------------------------------------------------------------------------
// What a run may be given: the kind of call to fail, which one, and how.

enum class Kind {
    read = injection::read_call,
    write = injection::write_call,
    poll = injection::poll_call,
    alloc = injection::alloc_call
};

const char* name_of(Kind kind) {
    return injection::call_names[static_cast<int>(kind)];
}

namespace failure = injection::failure;

// The failures that each kind of call is given in turn.
std::vector<std::string> failures_of(Kind kind) {
    switch (kind) {
        case Kind::read:
            return {failure::eintr, failure::eagain, failure::busy, failure::short_count,
                    failure::eio};
        case Kind::write:
            return {failure::eintr,       failure::eagain, failure::busy,
                    failure::short_count, failure::eio,    failure::enospc};
        case Kind::poll:
            return {failure::eintr, failure::enomem};
        case Kind::alloc:
            break;
    }
    return {failure::enomem, failure::exhausted};
}

// Whether the program must carry on as if the call had not failed: "busy" is EAGAIN, and then
// EAGAIN of the poll that waits for the descriptor, which is tried again as an EINTR.
bool passing(const std::string& failed) {
    return failed == failure::eintr || failed == failure::eagain || failed == failure::busy ||
           failed == failure::short_count;
}

struct Injection {
    Kind kind = Kind::read;
    unsigned long at = 0;
    std::string failure;
    bool runtime_short = false;  // the C++ runtime's own memory for exceptions not had either
};

// The environment that makes the preloaded library fail `injection`, or (at 0) only count the
// calls into `counts`.
std::vector<std::pair<std::string, std::string>> environment(const Injection& injection,
                                                             const std::string& counts) {
    std::vector<std::pair<std::string, std::string>> vars = {{"LD_PRELOAD", POLYNOM_INJECT}};
    if (!counts.empty()) {
        vars.emplace_back(injection::counts_variable, counts);
    }
    if (injection.at != 0) {
        vars.emplace_back(injection::call_variable, name_of(injection.kind));
        vars.emplace_back(injection::at_variable, std::to_string(injection.at));
        vars.emplace_back(injection::failure_variable, injection.failure);
    }
    if (injection.runtime_short) {
        vars.emplace_back(injection::runtime_short_variable, "1");
    }
    return vars;
}

void set_environment(const std::vector<std::pair<std::string, std::string>>& vars) {
    for (const auto& [name, value] : vars) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

// What a counting run found: the calls of each kind, and the descriptor of each write.
struct Counts {
    unsigned long read = 0;
    unsigned long write = 0;
    unsigned long poll = 0;
    unsigned long alloc = 0;
    unsigned long runtime = 0;  // the C++ runtime's allocations before the program's
    std::string write_fds;

    [[nodiscard]] unsigned long of(Kind kind) const {
        switch (kind) {
            case Kind::read:
                return read;
            case Kind::write:
                return write;
            case Kind::poll:
                return poll;
            case Kind::alloc:
                break;
        }
        return alloc;
    }
};

// The counts line's fields found by their labels; a field missing, or one twice, fails the test.
Counts read_counts(const std::string& path) {
    const std::string line = read_file(path);
    std::istringstream text(line);
    std::string fields[injection::counts_fields];
    bool found[injection::counts_fields] = {};
    std::string label;
    std::string value;
    while (text >> label >> value) {
        const auto* const known = std::find(std::begin(injection::counts_labels),
                                            std::end(injection::counts_labels), label);
        if (known == std::end(injection::counts_labels)) {
            ADD_FAILURE() << "an unknown field " << label << " in " << path << ": " << line;
            continue;
        }
        const auto field = known - std::begin(injection::counts_labels);
        EXPECT_FALSE(found[field]) << label << " twice in " << path << ": " << line;
        found[field] = true;
        fields[field] = value;
    }
    for (int field = 0; field < injection::counts_fields; ++field) {
        EXPECT_TRUE(found[field]) << "no " << injection::counts_labels[field] << " in " << path
                                  << ": " << line;
    }
    const auto number = [&](injection::CountsField field) {
        return std::strtoul(fields[field].c_str(), nullptr, 10);
    };
    Counts c;
    c.read = number(injection::read_field);
    c.write = number(injection::write_field);
    c.poll = number(injection::poll_field);
    c.alloc = number(injection::alloc_field);
    c.runtime = number(injection::runtime_field);
    c.write_fds = fields[injection::fds_field] == "-" ? "" : fields[injection::fds_field];
    return c;
}

// Each of the `n` calls of `kind` that a whole run made, failed in turn with each of the
// failures of its kind, one run each, checked by `check`. The first run that fails the test ends
// it: it tells the fault, and the rest would repeat it.
template <class Check>
void fail_each_in_turn(Kind kind, unsigned long n, const Check& check) {
    ASSERT_GT(n, 0U) << "the run made no " << name_of(kind);
    for (const std::string& failed : failures_of(kind)) {
        for (unsigned long k = 1; k <= n; ++k) {
            const Injection injection{kind, k, failed};
            SCOPED_TRACE(failed + " at " + name_of(kind) + " " + std::to_string(k) + " of " +
                         std::to_string(n));
            check(injection);
            if (testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// What a run must end with.

struct Outcome {
    int status = -1;  // as a shell reports it; -1 if it did not end in time
    std::string out;
    std::string err;
};

bool starts_with(std::string_view s, std::string_view start) {
    return s.substr(0, start.size()) == start;
}

// The lines of `text`, each with its line end.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(from, next - from));
        from = next;
    }
    return lines;
}

// The message that ends a run failed by `injection`, and its status; or none (status 0) where
// the run must go on as if nothing had failed.
struct Ending {
    int status = 0;
    std::vector<std::string> messages;  // any one of them
};

Ending ending_of(const Injection& injection, char write_fd) {
    const std::string& failed = injection.failure;
    if (injection.kind == Kind::poll || passing(failed)) {
        return {};
    }
    if (injection.kind == Kind::alloc) {
        return {3,
                {messages::line(messages::no_memory_to_start),
                 messages::line(messages::no_memory_for_coefficients)}};
    }
    const std::string reason = std::strerror(failed == failure::eio ? EIO : ENOSPC);
    if (injection.kind == Kind::read) {
        return {1, {messages::line(messages::cannot_read, reason)}};
    }
    if (write_fd == '2') {
        return {};  // a message lost: nothing more to be done
    }
    return {2, {messages::line(messages::cannot_write, reason)}};
}

// A run from a pipe or a file: `whole` is the run that nothing failed.
void expect_outcome(const Outcome& r, const Outcome& whole, const Injection& injection,
                    const Counts& counts) {
    ASSERT_NE(r.status, -1) << "the run did not end";
    const char write_fd = injection.kind == Kind::write && injection.at <= counts.write_fds.size()
                              ? counts.write_fds[injection.at - 1]
                              : '1';
    const Ending ending = ending_of(injection, write_fd);
    if (ending.status == 0 && write_fd == '2' && !passing(injection.failure)) {
        // The message whose write failed is lost, and only that one.
        EXPECT_EQ(r.status, whole.status) << r.err;
        EXPECT_TRUE(r.out == whole.out) << "the output differs from the whole run's";
        std::vector<std::string> kept = lines_of(whole.err);
        const auto lost =
            std::count(counts.write_fds.begin(),
                       counts.write_fds.begin() + static_cast<long>(injection.at - 1), '2');
        kept.erase(kept.begin() + lost);
        std::string expected;
        for (const std::string& line : kept) {
            expected += line;
        }
        EXPECT_EQ(r.err, expected);
        return;
    }
    // Allocation: the memory given back by the program may let the run go on to its end.
    const bool whole_run = r.status == 0 && injection.kind == Kind::alloc;
    if (ending.status == 0 || whole_run) {
        EXPECT_EQ(r.status, whole.status) << r.err;
        EXPECT_TRUE(r.out == whole.out)
            << "the output differs from the whole run's: " << r.out.size() << " bytes, not "
            << whole.out.size();
        EXPECT_EQ(r.err, whole.err);
        return;
    }
    EXPECT_EQ(r.status, ending.status) << r.err;
    EXPECT_TRUE(starts_with(whole.out, r.out)) << "the output is not a part of the whole run's";
    const std::vector<std::string> got = lines_of(r.err);
    ASSERT_FALSE(got.empty()) << "no message";
    EXPECT_NE(std::find(ending.messages.begin(), ending.messages.end(), got.back()),
              ending.messages.end())
        << got.back();
    EXPECT_TRUE(starts_with(whole.err, r.err.substr(0, r.err.size() - got.back().size()))) << r.err;
    if (got.back() == messages::line(messages::no_memory_to_start)) {
        EXPECT_EQ(r.out, "");
    }
}

// ---------------------------------------------------------------------------------------------
// Runs from a file or a pipe.

enum class Feed { file, pipe };

// The program on `input`, given through `feed`, with the library's `injection`; its counts into
// `counts` where that is not empty. Killed, and reported so, after `timeout_ms`.
Outcome run_injected(ScratchDirectory& dir, const std::string& input, Feed feed,
                     const Injection& injection, const std::string& counts,
                     int timeout_ms = safety_net_ms) {
    static int runs = 0;
    const std::string base = std::to_string(++runs);
    const std::string in_path = dir.file(base + ".in");
    const std::string out_path = dir.file(base + ".out");
    const std::string err_path = dir.file(base + ".err");
    int input_pipe[2] = {-1, -1};
    // A program that ends before it has read all of its input leaves the writer a failed write,
    // not SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    if (feed == Feed::file) {
        std::ofstream(in_path, std::ios::binary) << input;
    } else if (pipe2(input_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << std::strerror(errno);
        return {};
    }
    const auto vars = environment(injection, counts);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        set_environment(vars);
        const int in = feed == Feed::file ? open(in_path.c_str(), O_RDONLY) : input_pipe[0];
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        exec_program(POLYNOM_EXE);
    }
    if (child < 0) {
        ADD_FAILURE() << std::strerror(errno);
        return {};
    }
    ChildEnd run(child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    if (feed == Feed::pipe) {
        close(input_pipe[0]);
        const int writer = input_pipe[1];
        fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) | O_NONBLOCK);
        std::size_t sent = 0;
        while (sent < input.size() && ms_until(deadline) > 0) {
            pollfd ready{writer, POLLOUT, 0};
            const int polled = poll(&ready, 1, std::min(ms_until(deadline), 100));
            if (polled < 0 && errno != EINTR) {
                ADD_FAILURE() << "cannot wait to write the input: " << std::strerror(errno);
                break;
            }
            if (polled <= 0) {
                continue;
            }
            const ssize_t put = write(writer, input.data() + sent, input.size() - sent);
            if (put < 0 && errno != EAGAIN && errno != EINTR) {
                break;  // the program has ended, and its input with it
            }
            sent += static_cast<std::size_t>(std::max<ssize_t>(put, 0));
        }
        close(writer);
    }
    const std::optional<int> status = run.within(
        ms_until(deadline), "the run, given " + std::to_string(timeout_ms) + " ms in all,");
    if (!status) {
        return {-1, read_file(out_path), read_file(err_path)};
    }
    Outcome outcome{exit_status(*status), read_file(out_path), read_file(err_path)};
    for (const std::string& path : {in_path, out_path, err_path}) {
        std::remove(path.c_str());
    }
    return outcome;
}

// The worked example, after a word refused at the first prompt, so that one write goes to
// standard error; and order 10^5, with both polynomials' coefficients, megabytes out.
std::string refused_word_input() {
    return "two\n" + example_input;
}
std::string order_100000_input() {
    std::string typed = "100000\n";
    for (int i = 0; i <= 100000; ++i) {
        typed += i % 2 == 0 ? "1.5\n" : "-2\n";
    }
    typed += "99999\n";
    for (int i = 0; i < 100000; ++i) {
        typed += "3 ";
    }
    return complete_run(typed);
}

struct Piped {
    const char* name;
    std::string (*input)();
    Feed feed;
};

const Piped piped[] = {
    {"WorkedExample", [] { return example_input; }, Feed::file},
    {"RefusedWord", refused_word_input, Feed::file},
    {"Order100000FromAFile", order_100000_input, Feed::file},
    {"Order100000FromAPipe", order_100000_input, Feed::pipe},
};

struct PipedCase {
    Piped run;
    Kind kind;
};

void PrintTo(const PipedCase& c, std::ostream* out) {
    *out << c.run.name << ", " << name_of(c.kind);
}

std::vector<PipedCase> piped_cases() {
    std::vector<PipedCase> cases;
    for (const Piped& run : piped) {
        for (const Kind kind : {Kind::read, Kind::write, Kind::alloc}) {
            cases.push_back({run, kind});
        }
    }
    return cases;
}

std::string piped_case_name(const testing::TestParamInfo<PipedCase>& info) {
    return std::string(info.param.run.name) + "_" + name_of(info.param.kind);
}

// The counts of the run that nothing fails, and its outcome.
struct Whole {
    Outcome outcome;
    Counts counts;
};

Whole whole_run(ScratchDirectory& dir, const std::string& input, Feed feed) {
    const std::string counts = dir.file("counts");
    Whole whole{run_injected(dir, input, feed, {}, counts), {}};
    whole.counts = read_counts(counts);
    std::remove(counts.c_str());
    return whole;
}

class EveryCallFailedInTurn : public testing::TestWithParam<PipedCase> {};

TEST_P(EveryCallFailedInTurn, EndsAsTheManualSays) {
    const PipedCase& c = GetParam();
    ScratchDirectory dir("polynom_injection");
    const std::string input = c.run.input();
    const Whole whole = whole_run(dir, input, c.run.feed);
    ASSERT_EQ(whole.outcome.status, 0) << whole.outcome.err;
    if (c.run.feed == Feed::file && c.run.input != order_100000_input) {
        EXPECT_TRUE(whole.outcome.out.size() >= example_results.size() &&
                    whole.outcome.out.substr(whole.outcome.out.size() - example_results.size()) ==
                        example_results)
            << whole.outcome.out;
    }
    fail_each_in_turn(c.kind, whole.counts.of(c.kind), [&](const Injection& injection) {
        expect_outcome(run_injected(dir, input, c.run.feed, injection, ""), whole.outcome,
                       injection, whole.counts);
    });
}

INSTANTIATE_TEST_SUITE_P(Injection, EveryCallFailedInTurn, testing::ValuesIn(piped_cases()),
                         piped_case_name);

// A number longer than the input's buffer (a megabyte) grows it to twice its size, as often as
// it needs, and each read then fills the room gained: a number of three megabytes, the worked
// example's first coefficient 3 written with as many zeros after its point, takes a few reads
// where a buffer grown a little at a time would take one read for each little.
TEST(Injection, ANumberLongerThanTheBufferTakesFewReads) {
    ScratchDirectory dir("polynom_injection");
    std::string input = example_input;
    const std::size_t first_coefficient = input.find("\n3\n") + 1;
    input.insert(first_coefficient + 1, "." + std::string(std::size_t{3} << 20, '0'));
    const Whole whole = whole_run(dir, input, Feed::file);
    ASSERT_EQ(whole.outcome.status, 0) << whole.outcome.err;
    EXPECT_TRUE(whole.outcome.out == example_output) << whole.outcome.out.substr(0, 200);
    EXPECT_LE(whole.counts.read, 8U);
}

// Each message is tried on its own: three words refused, then the input ends before every
// number is entered, and each message's write is failed in turn. A failure that only delays it
// leaves every message written; one that loses it (an error, a write of nothing, a descriptor
// that turns it away and then cannot be waited for) loses that one alone: every later message is
// still written, the one that explains the status among them, and the status stays 1.
TEST(Injection, EachMessageLostAloneAndEveryLaterOneWritten) {
    ScratchDirectory dir("polynom_injection");
    const std::string input = "two\nthree\nfour\n2\n3 2\n";
    const Whole whole = whole_run(dir, input, Feed::file);
    ASSERT_EQ(whole.outcome.status, 1) << whole.outcome.err;
    ASSERT_EQ(whole.outcome.err, messages::line(messages::not_whole, "two") +
                                     messages::line(messages::not_whole, "three") +
                                     messages::line(messages::not_whole, "four") +
                                     messages::line(messages::input_ended));
    const std::string& fds = whole.counts.write_fds;
    ASSERT_EQ(std::count(fds.begin(), fds.end(), '2'), 4) << fds;
    for (const char* failed :
         {failure::eintr, failure::eagain, failure::busy, failure::short_count, failure::eio,
          failure::enospc, failure::zero_count, failure::stuck}) {
        for (unsigned long k = 1; k <= fds.size(); ++k) {
            if (fds[k - 1] != '2') {
                continue;
            }
            const Injection injection{Kind::write, k, failed};
            SCOPED_TRACE(std::string(failed) + " at write " + std::to_string(k));
            const Outcome r = run_injected(dir, input, Feed::file, injection, "");
            expect_outcome(r, whole.outcome, injection, whole.counts);
            if (HasFailure()) {
                return;
            }
        }
    }
}

// The memory held back for reporting a lack of it (process_streams.cpp), shown needed: memory
// runs out at each allocation in turn, and the C++ runtime has not had its own memory for
// throwing either, as at a start with barely the memory to load. Only what the program gives
// back then lets the failure be thrown and told; without it the run aborts.
// Registered with libstdc++, whose memory for throwing is taken from the heap at start; libc++
// keeps it in the program's own data, which no allocation can take away.
#if defined(__GLIBCXX__)
void PrintTo(const Piped& run, std::ostream* out) {
    *out << run.name;
}

class MemoryThatRunsOutWithTheRuntimesOwnGone : public testing::TestWithParam<Piped> {};

TEST_P(MemoryThatRunsOutWithTheRuntimesOwnGone, IsStillToldWithStatusThree) {
    const Piped& c = GetParam();
    ScratchDirectory dir("polynom_injection");
    const std::string input = c.input();
    const std::string counts_path = dir.file("counts");
    Injection injection;
    injection.runtime_short = true;
    const Outcome whole = run_injected(dir, input, c.feed, injection, counts_path);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const Counts counts = read_counts(counts_path);
    if (counts.runtime == 0) {
        GTEST_SKIP() << "this C++ runtime takes no memory of its own for throwing";
    }
    injection.kind = Kind::alloc;
    injection.failure = failure::exhausted;
    for (unsigned long k = 1; k <= counts.alloc; ++k) {
        SCOPED_TRACE("memory gone from allocation " + std::to_string(k) + " of " +
                     std::to_string(counts.alloc));
        injection.at = k;
        const Outcome r = run_injected(dir, input, c.feed, injection, "");
        expect_outcome(r, whole, injection, counts);
        if (HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Injection, MemoryThatRunsOutWithTheRuntimesOwnGone,
                         testing::Values(piped[0], piped[2]),
                         [](const testing::TestParamInfo<Piped>& info) {
                             return std::string(info.param.name);
                         });
#endif  // __GLIBCXX__

// ---------------------------------------------------------------------------------------------
// The wait on a terminal: the worked example typed at the first prompt, a key at the wait text,
// with each call of the run failed in turn, the key's read and the wait text's write among them;
// once without the line editor (TERM=dumb), every read the program's own, and once with it
// (TERM=xterm), its reads, writes, polls and allocations the program's too, and failed as the
// others: nothing is spared. A read or a poll that a handler's wake-up shares with the terminal
// is one of them.
// ---------------------------------------------------------------------------------------------

struct AtTerminal {
    Kind kind;
    bool editor;
};

void PrintTo(const AtTerminal& c, std::ostream* out) {
    *out << name_of(c.kind) << (c.editor ? ", line editor" : "");
}

class WaitWithACallFailed : public PseudoTerminal, public testing::WithParamInterface<AtTerminal> {
  protected:
    // A run on a new terminal whose echo is off, so that the screen is the program's own
    // whenever the typing comes. The screen is the outcome's `out`.
    Outcome run(const Injection& injection, const std::string& counts) {
        auto vars = environment(injection, counts);
        const bool editor = GetParam().editor;
        vars.emplace_back("TERM", editor ? "xterm" : "dumb");
        restart([&vars] {
            termios quiet{};
            tcgetattr(STDIN_FILENO, &quiet);
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
            set_environment(vars);
            exec_program(POLYNOM_EXE);
        });
        if (HasFatalFailure()) {
            return {};
        }
        // The typing comes once the program waits for it after the prompt, asleep in its read, or
        // once the run has ended without it.
        await([this] { return shown().find(order_prompt) != std::string::npos && asleep(pid()); });
        if (!reaped()) {
            type(example_input);
            // The key once the program waits for it, asleep: a wait that fails ends the run
            // without it.
            if (await_text(wait_text) && await([this] { return asleep(pid()); }) && !reaped()) {
                type("k");
            }
        }
        const int status = ended_within(safety_net_ms);
        if (status == -1) {
            ADD_FAILURE() << "the run did not end; the screen: " << shown();
            return {};
        }
        // Neither the wait's key mode nor the editor's left behind.
        const termios left = settings();
        EXPECT_NE(left.c_lflag & static_cast<tcflag_t>(ICANON), 0U)
            << "the terminal was left in the key mode";
        EXPECT_NE(left.c_lflag & static_cast<tcflag_t>(ISIG), 0U)
            << "the terminal was left without its signals";
        EXPECT_NE(left.c_iflag & static_cast<tcflag_t>(ICRNL), 0U)
            << "the terminal was left without Enter as a line end";
        return {exit_status(status), shown(), ""};
    }
};

// The screen of a run failed by `injection`, beside the whole run's. A key that cannot be read
// (the run's last read) ends the wait, after a complete run.
void expect_screen(const Outcome& run, const Outcome& whole_run, const Injection& injection,
                   const Counts& counts, bool editor) {
    ASSERT_NE(run.status, -1);
    const Outcome r{run.status, without_paste_switches(run.out), run.err};
    const Outcome whole{whole_run.status, without_paste_switches(whole_run.out), whole_run.err};
    const bool key = injection.kind == Kind::read && injection.at == counts.read;
    Ending ending = key ? Ending{} : ending_of(injection, '1');
    if (editor && injection.kind == Kind::alloc) {
        // The line being typed, that memory cannot hold, is refused as a number too long.
        ending.messages.push_back(messages::line(messages::no_memory_for_a_long_number));
    }
    if (ending.status == 0 || (r.status == 0 && injection.kind == Kind::alloc)) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, whole.out);
        return;
    }
    EXPECT_EQ(r.status, ending.status) << r.out;
    const std::size_t at = r.out.rfind("polynom: ");
    ASSERT_NE(at, std::string::npos) << "no message: " << r.out;
    const std::size_t message_end = r.out.find("\r\n", at);
    ASSERT_NE(message_end, std::string::npos) << "no line end after the message: " << r.out;
    const std::string message = r.out.substr(at, message_end + 2 - at);
    EXPECT_EQ(r.out.substr(message_end + 2), "") << "after the message";
    std::string before = r.out.substr(0, at);
    bool told = false;
    for (const std::string& line : ending.messages) {
        told = told || message == with_crlf(line);
    }
    EXPECT_TRUE(told) << message;
    // A message after a prompt starts a line of its own.
    if (!starts_with(whole.out, before) && before.size() >= 2 &&
        before.compare(before.size() - 2, 2, "\r\n") == 0) {
        before.resize(before.size() - 2);
    }
    EXPECT_TRUE(starts_with(whole.out, before))
        << "not a part of the whole run's screen: " << before;
}

TEST_P(WaitWithACallFailed, EndsAsTheManualSays) {
    const AtTerminal& c = GetParam();
    ScratchDirectory dir("polynom_injection");
    const std::string counts_path = dir.file("counts");
    const Outcome whole = run({}, counts_path);
    ASSERT_EQ(whole.status, 0) << whole.out;
    ASSERT_GE(whole.out.size(), wait_text.size() + 2);
    EXPECT_EQ(whole.out.substr(whole.out.size() - wait_text.size() - 2),
              std::string(wait_text) + "\r\n");
    if (c.editor) {
        EXPECT_EQ(without_paste_switches(whole.out),
                  example_screen("\r\n") + std::string(wait_text) + "\r\n");
    }
    const Counts counts = read_counts(counts_path);
    fail_each_in_turn(c.kind, counts.of(c.kind), [&](const Injection& injection) {
        expect_screen(run(injection, ""), whole, injection, counts, c.editor);
    });
}

std::vector<AtTerminal> terminal_cases() {
    std::vector<AtTerminal> cases;
    for (const bool editor : {false, true}) {
        for (const Kind kind : {Kind::read, Kind::write, Kind::poll, Kind::alloc}) {
            cases.push_back({kind, editor});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Injection, WaitWithACallFailed, testing::ValuesIn(terminal_cases()),
                         [](const testing::TestParamInfo<AtTerminal>& info) {
                             return std::string(name_of(info.param.kind)) +
                                    (info.param.editor ? "_editor" : "");
                         });

}  // namespace
