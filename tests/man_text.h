// The manual page's source as it renders: the escapes that its messages and its session use.
#ifndef POLYNOM_TESTS_MAN_TEXT_H
#define POLYNOM_TESTS_MAN_TEXT_H

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

// `text` of man(7) source with its escapes replaced by what they render as. An escape that the
// page has no business using in its messages or its session fails the test rather than match by
// accident.
inline std::string man_text(std::string_view text) {
    static const std::pair<std::string_view, std::string_view> escapes[] = {
        {"\\*[polynom-empty]", ""},
        {"\\(dq", "\""},
        {"\\(aq", "'"},
        {"\\(ha", "^"},
        {"\\-", "-"},
        {"\\&", ""},
        {"\\e", "\\"},
        {"\\ ", " "},
    };
    std::string plain;
    while (!text.empty()) {
        if (text[0] != '\\') {
            plain += text[0];
            text.remove_prefix(1);
            continue;
        }
        bool known = false;
        for (const auto& [escape, meaning] : escapes) {
            if (text.substr(0, escape.size()) == escape) {
                plain += meaning;
                text.remove_prefix(escape.size());
                known = true;
                break;
            }
        }
        if (!known) {
            ADD_FAILURE() << "an escape this test does not know: " << text;
            return plain + std::string(text);
        }
    }
    return plain;
}

#endif
