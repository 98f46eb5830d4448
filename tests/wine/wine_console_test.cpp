// polynom.exe on a console, as a Windows user meets it. When its standard input is a terminal,
// Wine gives a program a console and draws that console on the terminal. So the test starts
// Wine on a pseudo-terminal, types as a user would, and reads the screen the console draws: each
// prompt before its answer, the results, the wait for one key, Ctrl-Z as the end of the input,
// and bad input asked again.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "exec_program.h"
#include "line_ends.h"
#include "messages.h"
#include "pseudo_terminal.h"
#include "read_file.h"
#include "worked_example.h"

namespace {

// The terminal's screen as Wine's console draws it: text, line ends, and the few control
// sequences it writes (cursor moves, erasing, the cursor hidden and shown). The window is made
// large enough that nothing scrolls.
class Screen {
  public:
    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (!sequence_.empty()) {
                sequence_ += c;
                if (sequence_complete()) {
                    apply(sequence_);
                    sequence_.clear();
                }
            } else if (c == '\x1b') {
                sequence_ = c;
            } else {
                put(c);
            }
        }
    }

    // The lines from `first_row` on, with '\n' between them; the line with the cursor runs up to
    // the cursor, so a prompt's last space shows.
    [[nodiscard]] std::string text(std::size_t first_row = 0) const {
        std::string all;
        for (std::size_t r = first_row; r < rows_.size(); ++r) {
            std::string line = rows_[r];
            if (r == row_ && line.size() < col_) {
                line.resize(col_, ' ');
            }
            all += line;
            if (r + 1 < rows_.size()) {
                all += '\n';
            }
        }
        return all;
    }

    [[nodiscard]] std::vector<std::string> lines(std::size_t first_row = 0) const {
        return {rows_.begin() + static_cast<std::ptrdiff_t>(std::min(first_row, rows_.size())),
                rows_.end()};
    }

  private:
    [[nodiscard]] bool sequence_complete() const {
        if (sequence_.size() < 2) {
            return false;
        }
        if (sequence_[1] == '[') {  // CSI: parameters, then a final byte
            const char last = sequence_.back();
            return sequence_.size() > 2 && last >= '@' && last <= '~';
        }
        if (sequence_[1] == ']') {  // OSC, such as the window title: to BEL or ESC backslash
            return sequence_.back() == '\a' ||
                   (sequence_.size() > 3 &&
                    sequence_.compare(sequence_.size() - 2, 2, "\x1b\\") == 0);
        }
        return true;  // ESC and one character
    }

    void apply(const std::string& s) {
        if (s[1] != '[') {
            return;
        }
        const char final_byte = s.back();
        const std::string params = s.substr(2, s.size() - 3);
        if (!params.empty() && params[0] == '?') {
            return;  // modes: the cursor shown or hidden
        }
        std::vector<int> numbers{0};
        for (const char c : params) {
            if (c == ';') {
                numbers.push_back(0);
            } else if (c >= '0' && c <= '9') {
                numbers.back() = numbers.back() * 10 + (c - '0');
            }
        }
        const auto count = static_cast<std::size_t>(std::max(numbers[0], 1));
        switch (final_byte) {
            case 'A':
                row_ -= std::min(row_, count);
                break;
            case 'B':
                move_to_row(row_ + count);
                break;
            case 'C':
                col_ += count;
                break;
            case 'D':
                col_ -= std::min(col_, count);
                break;
            case 'H':
            case 'f':
                move_to_row(count - 1);
                col_ =
                    static_cast<std::size_t>(std::max(numbers.size() > 1 ? numbers[1] : 1, 1)) - 1;
                break;
            case 'K':
                erase_in_line(numbers[0]);
                break;
            case 'J':
                if (numbers[0] == 2) {
                    rows_.assign(rows_.size(), std::string());
                } else if (numbers[0] == 0) {
                    erase_in_line(0);
                    for (std::size_t r = row_ + 1; r < rows_.size(); ++r) {
                        rows_[r].clear();
                    }
                }
                break;
            default:
                break;  // colours and the like
        }
    }

    void erase_in_line(int how) {
        std::string& line = rows_[row_];
        if (how == 0) {
            line.resize(std::min(line.size(), col_));
        } else if (how == 1) {
            std::fill_n(line.begin(), std::min(line.size(), col_ + 1), ' ');
        } else {
            line.clear();
        }
    }

    void move_to_row(std::size_t row) {
        row_ = row;
        if (rows_.size() <= row_) {
            rows_.resize(row_ + 1);
        }
    }

    void put(char c) {
        switch (c) {
            case '\r':
                col_ = 0;
                return;
            case '\n':
                move_to_row(row_ + 1);
                return;
            case '\b':
                col_ -= std::min<std::size_t>(col_, 1);
                return;
            case '\a':
                return;
            default:
                break;
        }
        std::string& line = rows_[row_];
        if (line.size() <= col_) {
            line.resize(col_ + 1, ' ');
        }
        line[col_++] = c;
    }

    std::vector<std::string> rows_{1};
    std::size_t row_ = 0;
    std::size_t col_ = 0;
    std::string sequence_;  // an escape sequence not yet complete
};

// Wine's start-up, and the console's, can take many seconds on a busy machine, and more the
// first time, when the prefix is new.
constexpr int first_start_ms = 180 * 1000;
constexpr int appear_ms = 30 * 1000;
constexpr int end_ms = 30 * 1000;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A path of this system as a Windows program under Wine names it, on the drive of the root.
std::string windows_path(const std::string& path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

class WineConsole : public PseudoTerminal {
  protected:
    // Starts polynom.exe under Wine on a new terminal, large enough that the console never
    // scrolls; its standard error the file `errors`, where one is named, and `typed_ahead` put
    // into the console's input before it starts, where that is given (by the typist,
    // console_keys.exe: each UTF-16 unit one key press, CR as Enter).
    void start_polynom(const std::vector<std::string>& arguments = {},
                       const std::string& errors = {}, const std::string& typed_ahead = {}) {
        Start how;
        how.arguments = arguments;
        how.errors = errors;
        how.typed_ahead = typed_ahead;
        start_polynom(how);
    }

    // How a run starts, beyond the terminal: the arguments, standard error's file, standard input
    // or output on a descriptor of the test's (a file or a pipe) instead of the terminal, and the
    // keys that the typist puts into the console's input, before the program starts or, where a
    // directory with its FIFO "go" is named, when told (see console_keys.cpp).
    struct Start {
        std::vector<std::string> arguments;
        std::string errors;
        int input = -1;
        int output = -1;
        std::string typed_ahead;
        std::string typed_when_told;  // the typist's directory
    };

    void start_polynom(const Start& how) {
        const std::vector<std::string>& arguments = how.arguments;
        const std::string& errors = how.errors;
        const std::string& typed_ahead = how.typed_ahead;
        const std::string exe = environment("POLYNOM_EXE");
        const std::string wine = environment("POLYNOM_WINE");
        // Never the user's own prefix: the build's, which the test run names.
        ASSERT_FALSE(environment("WINEPREFIX").empty()) << "WINEPREFIX is not set";
        ASSERT_FALSE(exe.empty()) << "POLYNOM_EXE is not set";
        ASSERT_FALSE(wine.empty()) << "POLYNOM_WINE is not set";
        winsize size{};
        size.ws_row = 100;  // room for every line: the console never scrolls
        size.ws_col = 200;
        start(
            [&] {
                // Ctrl-Z must reach the console as a key, not stop Wine.
                termios settings{};
                tcgetattr(STDIN_FILENO, &settings);
                settings.c_cc[VSUSP] = _POSIX_VDISABLE;
                tcsetattr(STDIN_FILENO, TCSANOW, &settings);
                // The console's code page 437, in which 0xE0 is the letter alpha.
                setenv("LC_ALL", "C.UTF-8", 1);
                setenv("TERM", "xterm", 1);
                const int file =
                    errors.empty() ? -1 : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (!errors.empty() && (file < 0 || dup2(file, STDERR_FILENO) < 0)) {
                    _exit(126);
                }
                if ((how.input >= 0 && dup2(how.input, STDIN_FILENO) < 0) ||
                    (how.output >= 0 && dup2(how.output, STDOUT_FILENO) < 0)) {
                    _exit(126);
                }
                std::vector<std::string> all{exe};
                if (!typed_ahead.empty()) {
                    all = {environment("POLYNOM_CONSOLE_KEYS"), typed_ahead, windows_path(exe)};
                    if (!how.typed_when_told.empty()) {
                        all.push_back(windows_path(how.typed_when_told));
                    }
                }
                all.insert(all.end(), arguments.begin(), arguments.end());
                exec_program(wine, all);
            },
            size);
    }

    // A new run on a new terminal, for a test that tries several.
    void restart_polynom() {
        stop();
        screen_ = Screen();
        first_row_ = 0;
        start_polynom();
    }

    // Reads the screen until the console reads keys and shows the first prompt. Once Wine has
    // brought a console up in this run of the tests, it does so again in a moment.
    bool await_the_first_prompt() {
        static bool wine_came_up = false;
        if (!await([this] { return in_key_mode(); }, wine_came_up ? appear_ms : first_start_ms)) {
            return false;
        }
        wine_came_up = true;
        if (!await_prompt(order_prompt)) {
            return false;
        }
        // Wine's own lines may come first, on a new prefix: the dialogue starts at the prompt.
        const std::string text = screen_.text();
        first_row_ = static_cast<std::size_t>(
            std::count(text.begin(),
                       text.begin() + static_cast<std::ptrdiff_t>(text.find(order_prompt)), '\n'));
        return true;
    }

    // The screen from the program's first prompt on.
    [[nodiscard]] std::string dialogue() const { return screen_.text(first_row_); }
    [[nodiscard]] std::vector<std::string> dialogue_lines() const {
        return screen_.lines(first_row_);
    }

    // Reads the screen until `drawn` holds of its text; false after `ms` milliseconds without it.
    bool await_screen(const std::function<bool(const std::string&)>& drawn, int ms = appear_ms) {
        return await([&] { return drawn(screen_.text()); }, ms);
    }
    bool await_on_screen(std::string_view what, int ms = appear_ms) {
        return await_screen(
            [&](const std::string& text) { return text.find(what) != std::string::npos; }, ms);
    }

    // Reads the screen until it shows `what` and the console reads keys. The console takes the
    // terminal for its key input once the program first reads, a moment after the first prompt
    // shows. What is typed before that, the terminal echoes itself and hands on with Enter
    // turned into a line feed, which the console does not take for Enter: a user sees it go
    // wrong, so the test waits as a user would.
    bool await_prompt(std::string_view what, int ms = appear_ms) {
        return await_screen(
            [&](const std::string& text) {
                return text.find(what) != std::string::npos && in_key_mode();
            },
            ms);
    }

    // Answers each prompt of the worked example once the screen shows it and nothing more,
    // typing key by key; `last_enter` is what the last answer's Enter is typed as.
    void answer_each_prompt_key_by_key(std::string_view last_enter = "\r") {
        std::string transcript;  // the screen as it should be: prompts, and the answers echoed
        const std::size_t steps = std::size(example_steps);
        for (std::size_t step = 0; step < steps; ++step) {
            const auto& [written, prompt, answer] = example_steps[step];
            transcript += written;
            ASSERT_TRUE(step == 0 ? await_the_first_prompt() : await_prompt(transcript))
                << "no prompt " << prompt << " in\n"
                << screen_.text();
            EXPECT_EQ(ended_within(50), -1);
            EXPECT_EQ(dialogue(), transcript) << "more than the prompt before the answer";
            for (const char key : answer) {
                type(std::string_view(&key, 1));
            }
            type(step + 1 == steps ? last_enter : "\r");
            transcript += std::string(answer) + "\n";
        }
    }

    // Types the whole worked example at once, once the first prompt shows, and reads the screen
    // up to the wait.
    void type_ahead_to_the_wait() {
        ASSERT_TRUE(await_the_first_prompt()) << screen_.text();
        std::string keys;
        for (const ExampleStep& step : example_steps) {
            keys.append(step.answer).append("\r");
        }
        type(keys);
        ASSERT_TRUE(await_on_screen(wait_text)) << screen_.text();
    }

    Screen screen_;
    std::size_t first_row_ = 0;  // where the program's first prompt is on the screen

  private:
    void on_shown(std::string_view piece) override { screen_.feed(piece); }
};

TEST_F(WineConsole, PromptsShowBeforeTheirAnswersAndTheResultsStayUntilAKey) {
    // The last Enter comes with one more in the same write: typed ahead, it must not end the wait.
    ASSERT_NO_FATAL_FAILURE(start_polynom());
    ASSERT_NO_FATAL_FAILURE(answer_each_prompt_key_by_key("\r\r"));
    ASSERT_TRUE(await_on_screen(wait_text)) << screen_.text();
    const std::string typed_and_results = example_screen("\n");
    EXPECT_EQ(dialogue(), typed_and_results + std::string(wait_text));
    EXPECT_EQ(ended_within(2000), -1) << "the Enter typed ahead, or the passing of time, ended "
                                         "the wait";
    type("q");
    const int status = ended_within(end_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The key is not echoed: the wait's line ends (its last space was only the cursor's place),
    // and nothing follows.
    EXPECT_EQ(dialogue(),
              typed_and_results + std::string(wait_text.substr(0, wait_text.size() - 1)) + "\n");
}

TEST_F(WineConsole, AnArrowOrALetterEndsTheWaitWithOneKeyPress) {
    // The up arrow, three bytes on the terminal and two values from the console's key read; the
    // letter alpha, whose code in the console's code page 437 is 0xE0, as is an arrow's first
    // value on Windows.
    const char* const keys[] = {"\x1b[A", "\xce\xb1", "q"};
    for (const char* key : keys) {
        SCOPED_TRACE(testing::PrintToString(std::string(key)));
        ASSERT_NO_FATAL_FAILURE(restart_polynom());
        ASSERT_NO_FATAL_FAILURE(type_ahead_to_the_wait());
        type(key);
        const int status = ended_within(end_ms);
        ASSERT_TRUE(WIFEXITED(status)) << "one key press did not end the wait: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(left_behind(), "");
    }
}

TEST_F(WineConsole, KeyPressedTheMomentTheWaitTextShowsEndsTheWait) {
    // The keys typed before must be dropped before the text is shown: a key answered at once
    // must never be dropped with them. The window is short, so try several times.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(restart_polynom());
        ASSERT_NO_FATAL_FAILURE(type_ahead_to_the_wait());
        type("k");
        const int status = ended_within(end_ms);
        ASSERT_TRUE(WIFEXITED(status)) << "the key was dropped: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST_F(WineConsole, CtrlZThenEnterAtAPromptEndsTheInput) {
    ASSERT_NO_FATAL_FAILURE(start_polynom());
    ASSERT_TRUE(await_the_first_prompt()) << screen_.text();
    type("2\r3\r");
    ASSERT_TRUE(await_prompt("Enter [ 1 ] = ")) << screen_.text();
    type("\x1a");
    type("\r");
    const int status = ended_within(end_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The prompt's line (with the echo of Ctrl-Z), then one line of message, and nothing more.
    const std::vector<std::string> lines = dialogue_lines();
    ASSERT_GE(lines.size(), 3U) << screen_.text();
    EXPECT_EQ(lines.back(), "") << screen_.text();
    EXPECT_EQ(lines[lines.size() - 2].rfind("polynom: ", 0), 0U) << screen_.text();
    EXPECT_EQ(lines[lines.size() - 3].rfind("Enter [ 1 ] = ", 0), 0U) << screen_.text();
    EXPECT_EQ(dialogue().find(wait_text), std::string::npos) << screen_.text();
}

TEST_F(WineConsole, AWordAtAPromptIsReportedAndTheSamePromptAskedAgain) {
    ASSERT_NO_FATAL_FAILURE(start_polynom());
    ASSERT_TRUE(await_the_first_prompt()) << screen_.text();
    type("two\r");
    const auto asked_again = [](const std::string& text) {
        return text.size() > order_prompt.size() &&
               text.compare(text.size() - order_prompt.size(), order_prompt.size(), order_prompt) ==
                   0 &&
               text.find(order_prompt) != text.rfind(order_prompt);
    };
    ASSERT_TRUE(await_screen(asked_again)) << screen_.text();
    EXPECT_EQ(ended_within(50), -1);
    // The word echoed, one line of message, and the prompt again with nothing after it.
    const std::vector<std::string> lines = dialogue_lines();
    ASSERT_EQ(lines.size(), 3U) << screen_.text();
    EXPECT_EQ(lines[1].rfind("polynom: ", 0), 0U) << lines[1];
    EXPECT_EQ(dialogue(),
              std::string(order_prompt) + "two\n" + lines[1] + "\n" + std::string(order_prompt));
}

}  // namespace

namespace {

// Where the console is read through its code page, these are turned into the digits, the minus
// and the blank that they look like ("best fit"), and would be stored as numbers; read as the
// text typed, each is refused whole, as it is from a file.
TEST_F(WineConsole, LookAlikesOfNumbersAreRefusedWholeAndNothingIsStored) {
    const char* const look_alikes[] = {
        "\xef\xbc\x95",  // U+FF15, a full-width 5
        "\xe2\x88\x92"
        "1",                                     // U+2212, the minus sign
        "\xe2\x81\xb5",                          // U+2075, a superscript 5
        "1e\xef\xbc\x91",                        // 1e and a full-width 1
        "\xef\xbc\x91\xef\xbc\x8e\xef\xbc\x95",  // a full-width 1.5
        "3\xe3\x80\x80"
        "4",            // U+3000, the ideographic space, between
        "caf\xc3\xa9",  // text the code page cannot all show
    };
    ASSERT_NO_FATAL_FAILURE(start_polynom());
    ASSERT_TRUE(await_the_first_prompt()) << screen_.text();
    type("2\r");
    const std::string prompt = "Enter [ 2 ] = ";
    ASSERT_TRUE(await_prompt(prompt)) << screen_.text();
    for (const char* typed : look_alikes) {
        SCOPED_TRACE(typed);
        std::string message = messages::line(messages::not_a_number, typed);
        message.pop_back();  // its line end
        type(std::string(typed) + "\r");
        ASSERT_TRUE(await_on_screen(message)) << screen_.text();
        ASSERT_TRUE(await_screen([&](const std::string& text) {
            return text.size() >= prompt.size() &&
                   text.compare(text.size() - prompt.size(), prompt.size(), prompt) == 0 &&
                   text.find(message) < text.rfind(prompt);
        })) << "the same prompt not asked again: "
            << screen_.text();
    }
    // Only what follows is stored.
    type(complete_run("3 2 1\r2 1 1 1\r", "\r"));
    ASSERT_TRUE(await_on_screen(wait_text)) << screen_.text();
    EXPECT_NE(dialogue().find("= (3)*x^2 + (2)*x^1 + (1)\n(1)*x^2 + (1)*x^1 + (1)\n"),
              std::string::npos)
        << dialogue();
    type("q");
    const int status = ended_within(end_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An argument that the code page cannot show is quoted as typed, from the wide command line.
TEST_F(WineConsole, AnArgumentIsQuotedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(start_polynom({"caf\xc3\xa9"}));
    std::string message = messages::line(messages::unexpected_argument, "caf\xc3\xa9");
    message.pop_back();  // its line end
    EXPECT_TRUE(await_on_screen(message, first_start_ms)) << screen_.text();
    const int status = ended_within(end_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

}  // namespace

namespace {

// The console is read 4096 UTF-16 units at a time. A character outside the Basic Multilingual
// Plane is two of them, and where a line is longer than a read, one may have its first half
// last in one read and its second first in the next: it is carried over, and handed on whole.
// Blanks before the token put its emoji at units 4096 and 4097 of the line (a read starts with
// the line, the answer before it read to its end), the token short, so that the message quotes
// all of it. Wine's console takes such a character neither from the terminal (each of its four
// bytes becomes a replacement character) nor to it (each half is drawn as one): the keys are
// put into the console's input by the typist, and the message is read from standard error, a
// file. Wine's console takes lines of more than 10000 units whole.
TEST_F(WineConsole, ACharacterAcrossTwoReadsOfALongLineIsQuotedWhole) {
    ASSERT_FALSE(environment("POLYNOM_CONSOLE_KEYS").empty()) << "POLYNOM_CONSOLE_KEYS is not set";
    constexpr std::size_t read_units = 4096;
    const std::string emoji = "\xf0\x9f\x98\x80";  // U+1F600, two UTF-16 units
    const std::string token = "a" + emoji + "b";
    // The blanks, then 'a', then the emoji's first half as unit 4096 of the line.
    std::string typed = "2\r" + std::string(read_units - 2, ' ') + token + "\r";
    for (std::size_t step = 1; step < std::size(example_steps); ++step) {
        typed.append(example_steps[step].answer).append("\r");
    }
    std::string directory = testing::TempDir() + "polynom_wine_XXXXXX";
    ASSERT_NE(mkdtemp(directory.data()), nullptr) << std::strerror(errno);
    const std::string errors = directory + "/errors";
    ASSERT_NO_FATAL_FAILURE(start_polynom({}, errors, typed));
    const bool waiting = await_the_first_prompt() && await_on_screen(wait_text);
    const std::string written = read_file(errors);
    unlink(errors.c_str());
    rmdir(directory.c_str());
    ASSERT_TRUE(waiting) << screen_.text();
    // The message quotes the token whole, and the same prompt is asked again: the next answer
    // is the coefficient, and the results are the worked example's.
    std::string message = messages::line(messages::not_a_number, token);
    message.insert(message.size() - 1, "\r");  // a line end of the C runtime's text mode
    EXPECT_EQ(written, message);
    const std::string prompt = "Enter [ 2 ] = ";
    const std::string text = dialogue();
    EXPECT_NE(text.find(prompt), text.rfind(prompt)) << "the same prompt not asked again";
    EXPECT_NE(text.find(std::string(example_results) + std::string(wait_text)), std::string::npos)
        << text.substr(text.rfind(prompt));
    type("q");
    const int status = ended_within(end_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

// The worked example's answers, each with the console's Enter.
std::string example_keys() {
    std::string keys;
    for (const ExampleStep& step : example_steps) {
        keys.append(step.answer).append("\r");
    }
    return keys;
}

// A directory of the test's own, removed with what it holds.
class Directory {
  public:
    Directory() {
        path_ = testing::TempDir() + "polynom_wine_XXXXXX";
        if (mkdtemp(path_.data()) == nullptr) {
            path_.clear();
        }
    }
    ~Directory() {
        for (const char* name : {"go", "typed", "input", "output"}) {
            unlink(file(name).c_str());
        }
        rmdir(path_.c_str());
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    Directory(Directory&&) = delete;
    Directory& operator=(Directory&&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string file(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A descriptor closed however the test ends.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;

    void reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }
    [[nodiscard]] int get() const { return fd_; }

  private:
    int fd_;
};

// Whether a process whose standard output is the pipe `pipe_inode` has a thread waiting in a
// write to a pipe: there, the one that cannot go on until the pipe is read.
bool writer_waits(ino_t pipe_inode) {
    const std::string pipe = "pipe:[" + std::to_string(pipe_inode) + "]";
    DIR* const processes = opendir("/proc");
    if (processes == nullptr) {
        return false;
    }
    bool waits = false;
    while (const dirent* process = readdir(processes)) {
        const std::string dir = std::string("/proc/") + process->d_name;
        char target[64] = {};
        const ssize_t size = readlink((dir + "/fd/1").c_str(), target, sizeof target - 1);
        if (size <= 0 || pipe != std::string(target, static_cast<std::size_t>(size))) {
            continue;
        }
        DIR* const threads = opendir((dir + "/task").c_str());
        while (threads != nullptr && !waits) {
            const dirent* thread = readdir(threads);
            if (thread == nullptr) {
                break;
            }
            std::ifstream wchan(dir + "/task/" + thread->d_name + "/wchan");
            std::string where;
            waits = std::getline(wchan, where) && where.find("pipe_write") != std::string::npos;
        }
        if (threads != nullptr) {
            closedir(threads);
        }
    }
    closedir(processes);
    return waits;
}

// The bytes waiting in the pipe whose reading end is `fd`.
int waiting_in(int fd) {
    int bytes = 0;
    return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// A key pressed while the wait text is being shown counts: the keys typed before are dropped
// first, and only then is the text shown. Standard output is a pipe that the test fills up to
// the worked example's dialogue, so that the wait text's write waits there until the test reads
// it; meanwhile the typist puts a key into the console's input, and then the pipe is read.
TEST_F(WineConsole, KeyPressedWhileTheWaitTextIsBeingShownEndsTheWait) {
    ASSERT_FALSE(environment("POLYNOM_CONSOLE_KEYS").empty()) << "POLYNOM_CONSOLE_KEYS is not set";
    const Directory dir;
    ASSERT_FALSE(dir.path().empty()) << std::strerror(errno);
    ASSERT_EQ(mkfifo(dir.file("go").c_str(), 0600), 0) << std::strerror(errno);
    // Held open for reading too, so that the typist's open never waits for a writer.
    const Descriptor go(open(dir.file("go").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_GE(go.get(), 0) << std::strerror(errno);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
    const Descriptor reader(ends[0]);
    Descriptor writer(ends[1]);
    fcntl(writer.get(), F_SETPIPE_SZ, 4096);
    const int capacity = fcntl(writer.get(), F_GETPIPE_SZ);
    const std::string dialogue = with_crlf(example_output);
    ASSERT_GT(capacity, static_cast<int>(dialogue.size())) << std::strerror(errno);
    const std::string filler(static_cast<std::size_t>(capacity) - dialogue.size(), '#');
    ASSERT_EQ(write(writer.get(), filler.data(), filler.size()),
              static_cast<ssize_t>(filler.size()));
    struct stat pipe_status {};
    ASSERT_EQ(fstat(reader.get(), &pipe_status), 0) << std::strerror(errno);

    Start how;
    how.output = writer.get();
    how.typed_ahead = "k";
    how.typed_when_told = dir.path();
    ASSERT_NO_FATAL_FAILURE(start_polynom(how));
    writer.reset();
    ASSERT_TRUE(await([this] { return in_key_mode(); }, first_start_ms)) << screen_.text();
    type(example_keys());
    // The dialogue has filled the pipe, and the wait text's write waits for room.
    ASSERT_TRUE(await([&] {
        return waiting_in(reader.get()) == capacity && writer_waits(pipe_status.st_ino);
    })) << "the wait text's write never waited: "
        << waiting_in(reader.get()) << " bytes in the pipe";
    ASSERT_EQ(write(go.get(), "t", 1), 1) << std::strerror(errno);
    ASSERT_TRUE(await([&] { return access(dir.file("typed").c_str(), F_OK) == 0; }))
        << "the typist did not type";
    // The pipe read to the end of the wait text, and the key is read.
    std::string out;
    const std::size_t all = filler.size() + dialogue.size() + wait_text.size();
    ASSERT_TRUE(await([&] {
        char buffer[8192];
        pollfd ready{reader.get(), POLLIN, 0};
        if (poll(&ready, 1, 10) > 0) {
            const ssize_t got = read(reader.get(), buffer, sizeof buffer);
            out.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        }
        return out.size() >= all;
    })) << out.substr(std::min(out.size(), filler.size()));
    EXPECT_EQ(out.substr(filler.size(), all - filler.size()), dialogue + std::string(wait_text));
    const int status = ended_within(end_ms);
    ASSERT_TRUE(WIFEXITED(status)) << "the key was dropped: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Whether to wait is asked of standard input: from a file, with the console as the output, there
// is nobody to press a key and the run ends; from the console, with the output to a file, the run
// waits for one, the wait text in the file.
TEST_F(WineConsole, InputFromAFileToTheConsoleDoesNotWait) {
    const Directory dir;
    ASSERT_FALSE(dir.path().empty()) << std::strerror(errno);
    { std::ofstream(dir.file("input"), std::ios::binary) << example_input; }
    const Descriptor input(open(dir.file("input").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(input.get(), 0) << std::strerror(errno);
    Start how;
    how.input = input.get();
    ASSERT_NO_FATAL_FAILURE(start_polynom(how));
    const int status = ended_within(first_start_ms);
    ASSERT_TRUE(WIFEXITED(status)) << "the run waited: " << screen_.text();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = screen_.text();
    EXPECT_NE(text.find("p3 = (p1-p2) = (-1)*x^3 + (3)*x^2 + (3)*x^1 + (-3)"), std::string::npos)
        << text;
    EXPECT_EQ(text.find(wait_text.substr(0, wait_text.size() - 1)), std::string::npos) << text;
}

TEST_F(WineConsole, InputFromTheConsoleToAFileWaitsForAKey) {
    const Directory dir;
    ASSERT_FALSE(dir.path().empty()) << std::strerror(errno);
    const std::string output_path = dir.file("output");
    const Descriptor output(
        open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_GE(output.get(), 0) << std::strerror(errno);
    Start how;
    how.output = output.get();
    ASSERT_NO_FATAL_FAILURE(start_polynom(how));
    ASSERT_TRUE(await([this] { return in_key_mode(); }, first_start_ms)) << screen_.text();
    type(example_keys());
    const std::string expected = with_crlf(example_output) + std::string(wait_text);
    const auto written = [&] { return read_file(output_path); };
    ASSERT_TRUE(await([&] { return written() == expected; })) << written();
    EXPECT_FALSE(reaped()) << "the run did not wait for a key";
    type("q");
    const int status = ended_within(end_ms);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
