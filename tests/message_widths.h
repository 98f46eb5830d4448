// A message's width as the tests expect it: how much of an outside text a message shows, computed
// from the width of a message's line (message_columns) and its words in messages.h, so that no
// test holds a length that depends on a message's words.
#ifndef POLYNOM_TESTS_MESSAGE_WIDTHS_H
#define POLYNOM_TESTS_MESSAGE_WIDTHS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "message.h"
#include "messages.h"

namespace messages {

// The mark of a cut.
inline constexpr std::string_view cut_mark = "...";

// The columns that a message quoting a text leaves for it: the line's width less "polynom: ", the
// message's words and the quotes (in `before` and `after`), a column a byte, as they are ASCII.
inline std::size_t quoted_room(const Text& text) {
    return message_columns - lead(text).size() - text.after.size();
}

// The columns of a quoted text that a cut keeps, before its mark.
inline std::size_t kept_when_cut(const Text& text) {
    return quoted_room(text) - cut_mark.size();
}

// `quoted` as the message `text` shows it, where each of its characters takes `char_bytes` bytes
// and `char_columns` columns: whole where it fits, else its first characters that fit before the
// mark of the cut, then the mark.
inline std::string shown(const Text& text, std::string_view quoted, std::size_t char_bytes = 1,
                         std::size_t char_columns = 1) {
    const std::size_t characters = quoted.size() / char_bytes;
    if (characters * char_columns <= quoted_room(text)) {
        return std::string(quoted);
    }
    const std::size_t kept = kept_when_cut(text) / char_columns;
    return std::string(quoted.substr(0, kept * char_bytes)) + std::string(cut_mark);
}

// The program's Message for `text`, a message that quotes `quoted`: its words on either side of
// the quotes.
inline Message message_of(const Text& text, std::string_view quoted) {
    return Message{text.before.substr(0, text.before.size() - 1), quoted, text.after.substr(1),
                   true};
}

}  // namespace messages

#endif
