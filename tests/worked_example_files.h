// The files that hold the worked example, each as it follows from worked_example.h: the data
// files that the scripts run the packaged programs on, and each document's session, written in
// that document's own form. worked_example_test.cpp checks that every file is already what it
// follows to; the program write_worked_example (the target `worked_example_files`) writes it so.
#ifndef POLYNOM_TESTS_WORKED_EXAMPLE_FILES_H
#define POLYNOM_TESTS_WORKED_EXAMPLE_FILES_H

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "worked_example.h"

namespace worked_example_files {

// A file whose place of the session cannot be found: its form has changed around it.
struct no_session : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text file's lines, and how they were ended, so that it is written back as it was.
struct Lines {
    std::vector<std::string> lines;
    std::string line_end = "\n";  // CR LF where the first line ends so
    bool ended = true;            // whether the last line has its line end

    explicit Lines(const std::string& text) {
        const std::size_t first = text.find('\n');
        if (first != std::string::npos && first > 0 && text[first - 1] == '\r') {
            line_end = "\r\n";
        }
        ended = text.empty() || text.back() == '\n';
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            std::string line = text.substr(from, end - from);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(std::move(line));
            from = end + 1;
        }
    }

    [[nodiscard]] std::string text() const {
        std::string all;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            all += lines[i];
            if (i + 1 < lines.size() || ended) {
                all += line_end;
            }
        }
        return all;
    }

    // The index of the first line that is `heading`.
    [[nodiscard]] std::size_t line_after(std::string_view heading) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == heading) {
                return i + 1;
            }
        }
        throw no_session("no line " + std::string(heading));
    }
};

// The session as a terminal shows it, line by line: each prompt with its answer, the results and
// the wait's text, whose last blank no document can show.
inline std::vector<std::string> screen_lines() {
    std::vector<std::string> lines = Lines(example_screen("\n") + std::string(wait_text)).lines;
    while (!lines.back().empty() && lines.back().back() == ' ') {
        lines.back().pop_back();
    }
    return lines;
}

// The lines [begin, end) of a document that show the session.
struct Block {
    std::size_t begin;
    std::size_t end;
};

// README.md: the fenced block under "## A session", a screen line as it is.
inline Block markdown_block(const Lines& doc) {
    std::size_t begin = 0;
    for (std::size_t i = doc.line_after("## A session"); i < doc.lines.size(); ++i) {
        if (doc.lines[i].rfind("```", 0) != 0) {
            continue;
        }
        if (begin != 0) {
            return {begin, i};
        }
        begin = i + 1;
    }
    throw no_session("no fenced block under \"## A session\"");
}
inline std::string markdown_line(std::string_view line) {
    return std::string(line);
}

// The zip's README.txt: the lines under "A session" indented by four blanks and the empty lines
// among them.
constexpr std::string_view indent = "    ";
inline Block indented_block(const Lines& doc) {
    const auto indented = [&](std::size_t i) { return doc.lines[i].rfind(indent, 0) == 0; };
    std::size_t i = doc.line_after("A session");
    while (i < doc.lines.size() && !indented(i)) {
        ++i;
    }
    Block found{i, i};
    for (; i < doc.lines.size() && (indented(i) || doc.lines[i].empty()); ++i) {
        if (indented(i)) {
            found.end = i + 1;
        }
    }
    if (found.end == found.begin) {
        throw no_session("no indented lines under \"A session\"");
    }
    return found;
}
inline std::string indented_line(std::string_view line) {
    return line.empty() ? std::string() : std::string(indent) + std::string(line);
}

// The manual page: the unfilled block (.nf to .fi) after the line that announces the session, a
// screen line with man(7)'s escapes for what roff would otherwise take as its own: a backslash,
// a hyphen, a circumflex, quotes, an empty line, and a blank or a dot at the start.
inline Block manual_block(const Lines& doc) {
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].rfind("A session", 0) != 0) {
            continue;
        }
        for (std::size_t begin = i + 1; begin < doc.lines.size(); ++begin) {
            if (doc.lines[begin] != ".nf") {
                continue;
            }
            for (std::size_t end = begin + 1; end < doc.lines.size(); ++end) {
                if (doc.lines[end] == ".fi") {
                    return {begin + 1, end};
                }
            }
        }
    }
    throw no_session("no session between .nf and .fi");
}
inline std::string man_escaped(std::string_view text) {
    std::string source;
    for (const char c : text) {
        switch (c) {
            case '\\':
                source += "\\e";
                break;
            case '-':
                source += "\\-";
                break;
            case '^':
                source += "\\(ha";
                break;
            case '\'':
                source += "\\(aq";
                break;
            case '"':
                source += "\\(dq";
                break;
            default:
                source += c;
        }
    }
    return source;
}
inline std::string manual_line(std::string_view line) {
    if (line.empty()) {
        return "\\*[polynom-empty]";
    }
    const bool taken_by_roff = line[0] == ' ' || line[0] == '.' || line[0] == '\'';
    return (taken_by_roff ? "\\&" : "") + man_escaped(line);
}

// `text`, a document's, with its session written as `line` writes each screen line, in the
// block that `block` finds.
inline std::string with_session(const std::string& text, Block (*block)(const Lines&),
                                std::string (*line)(std::string_view)) {
    Lines doc(text);
    const Block at = block(doc);
    std::vector<std::string> session;
    for (const std::string& screen_line : screen_lines()) {
        session.push_back(line(screen_line));
    }
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(at.begin),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(at.end));
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at.begin), session.begin(),
                     session.end());
    return doc.text();
}

// The whole typing on one line, as `printf '...' | polynom` types it: the answers one blank
// apart, and two before each new question, a polynomial's order or what comes after both.
inline std::string one_line_input() {
    std::string line;
    std::string_view prompt;
    const auto add = [&](const SessionPart& part, bool after_entry) {
        if (part.side == SessionPart::writes) {
            prompt = part.text;
        } else if (line.empty()) {
            line.append(part.text);
        } else {
            line.append(prompt == order_prompt || after_entry ? "  " : " ").append(part.text);
        }
    };
    for (const SessionPart& part : example_entry) {
        add(part, false);
    }
    for (const SessionPart& part : example_after_entry) {
        add(part, true);
    }
    return line;
}

// `text` with the one-line example written between `before` and `after` on the line that has
// both, in the document's form by `escaped`.
inline std::string with_one_line(const std::string& text, std::string_view before,
                                 std::string_view after, std::string (*escaped)(std::string_view)) {
    Lines doc(text);
    for (std::string& line : doc.lines) {
        const std::size_t begin = line.find(before);
        const std::size_t end =
            begin == std::string::npos ? begin : line.find(after, begin + before.size());
        if (end != std::string::npos) {
            line.replace(begin + before.size(), end - begin - before.size(),
                         escaped(one_line_input()));
            return doc.text();
        }
    }
    throw no_session("no line with " + std::string(before) + "..." + std::string(after));
}

// A file that holds the worked example, by its path in the source tree, and what it follows to
// from its present text.
struct File {
    const char* name;  // in the tests' names
    const char* path;
    std::string (*follows)(const std::string& text);
};

inline const File files[] = {
    {"InputData", "tests/data/worked_example.in", [](const std::string&) { return example_input; }},
    {"OutputData", "tests/data/worked_example.out",
     [](const std::string&) { return example_output; }},
    {"Readme", "README.md",
     [](const std::string& text) {
         return with_one_line(with_session(text, markdown_block, markdown_line), "`printf '",
                              "' | polynom`", markdown_line);
     }},
    {"WindowsReadme", "packaging/windows/README.txt",
     [](const std::string& text) { return with_session(text, indented_block, indented_line); }},
    {"Manual", "doc/polynom.1.in",
     [](const std::string& text) {
         return with_one_line(with_session(text, manual_block, manual_line), "printf \\(aq",
                              "\\(aq | polynom", man_escaped);
     }},
};

}  // namespace worked_example_files

#endif
