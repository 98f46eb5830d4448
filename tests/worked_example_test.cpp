// The worked example, typed once in worked_example.h: the data files that the scripts run the
// packaged programs on hold its input and output, and every document that shows the session
// shows this one, screen line for screen line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "man_text.h"
#include "read_file.h"
#include "worked_example.h"

namespace {

std::string slurp(const std::string& path) {
    EXPECT_TRUE(file_exists(path)) << "cannot read " << path;
    return read_file(path);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(WorkedExampleFiles, HoldTheExamplesInputAndOutput) {
    EXPECT_EQ(slurp(POLYNOM_SOURCE_DIR "/tests/data/worked_example.in"), example_input);
    EXPECT_EQ(slurp(POLYNOM_SOURCE_DIR "/tests/data/worked_example.out"), example_output);
}

// The session as a terminal shows it, line by line: each prompt with its answer, the results and
// the wait's text, whose last blank no document can show.
std::vector<std::string> session_screen() {
    std::vector<std::string> screen = lines_of(example_screen("\n") + std::string(wait_text));
    while (screen.back().back() == ' ') {
        screen.back().pop_back();
    }
    return screen;
}

// The lines after the first line that is `heading`, or none.
std::vector<std::string> after(const std::vector<std::string>& lines, std::string_view heading) {
    for (auto at = lines.begin(); at != lines.end(); ++at) {
        if (*at == heading) {
            return {at + 1, lines.end()};
        }
    }
    ADD_FAILURE() << "no heading " << heading;
    return {};
}

// README.md: the fenced block under "## A session".
std::vector<std::string> markdown_session(const std::vector<std::string>& lines) {
    std::vector<std::string> block;
    bool inside = false;
    for (const std::string& line : after(lines, "## A session")) {
        if (line.rfind("```", 0) == 0) {
            if (inside) {
                return block;
            }
            inside = true;
        } else if (inside) {
            block.push_back(line);
        }
    }
    ADD_FAILURE() << "no fenced block ends the session";
    return block;
}

// The zip's README.txt: the lines under "A session" indented by four blanks, and the empty lines
// among them.
std::vector<std::string> indented_session(const std::vector<std::string>& lines) {
    const std::string indent = "    ";
    std::vector<std::string> block;
    for (const std::string& line : after(lines, "A session")) {
        if (line.rfind(indent, 0) == 0) {
            block.push_back(line.substr(indent.size()));
        } else if (!line.empty() && !block.empty()) {
            break;
        } else if (!block.empty()) {
            block.push_back(line);
        }
    }
    while (!block.empty() && block.back().empty()) {
        block.pop_back();
    }
    return block;
}

// The manual page: the unfilled block (.nf to .fi) after the line that announces the session.
std::vector<std::string> manual_session(const std::vector<std::string>& lines) {
    std::vector<std::string> block;
    bool announced = false;
    bool inside = false;
    for (const std::string& line : lines) {
        if (!announced) {
            announced = line.rfind("A session", 0) == 0;
        } else if (!inside) {
            inside = line == ".nf";
        } else if (line == ".fi") {
            return block;
        } else {
            block.push_back(man_text(line));
        }
    }
    ADD_FAILURE() << "no session between .nf and .fi";
    return block;
}

struct Document {
    const char* name;
    const char* path;
    std::vector<std::string> (*session)(const std::vector<std::string>& lines);
};

// A document by its name, in the test's name and its failures.
void PrintTo(const Document& d, std::ostream* out) {
    *out << d.name;
}

class WorkedExampleShown : public testing::TestWithParam<Document> {};

TEST_P(WorkedExampleShown, IsTheSessionOnATerminal) {
    const Document& d = GetParam();
    EXPECT_EQ(d.session(lines_of(slurp(d.path))), session_screen()) << d.path;
}

const Document documents[] = {
    {"Readme", POLYNOM_SOURCE_DIR "/README.md", markdown_session},
    {"WindowsReadme", POLYNOM_SOURCE_DIR "/packaging/windows/README.txt", indented_session},
    {"Manual", POLYNOM_MANUAL, manual_session},
};

INSTANTIATE_TEST_SUITE_P(Documents, WorkedExampleShown, testing::ValuesIn(documents),
                         [](const testing::TestParamInfo<Document>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
