#include "line_cells.h"

#include <algorithm>
#include <iterator>

#include "number_read.h"
#include "unicode_lookup.h"
#include "utf8.h"

namespace edit {

namespace {

using Byte = unsigned char;

Byte byte(char c) {
    return static_cast<Byte>(c);
}

using unicode::in;
using utf8::Character;
using utf8::character_at;

enum class Kind {
    shown,     // a character shown as itself, which marks after it sit on
    mark,      // a combining mark
    question,  // shown as '?'
    tab,       // shown as a space
};

Kind kind_of(const Character& c) {
    if (!c.valid) {
        return Kind::question;
    }
    if (c.code == '\t') {
        return Kind::tab;
    }
    if (utf8::control(c.code) || in(unicode::hidden, c.code)) {
        return Kind::question;
    }
    if (in(unicode::combining, c.code)) {
        return Kind::mark;
    }
    return Kind::shown;
}

}  // namespace

Unit unit_at(std::string_view text, std::size_t at) {
    const Character base = character_at(text, at);
    switch (kind_of(base)) {
        case Kind::question:
        case Kind::mark:  // with nothing before it to sit on
            return {base.length, 1, Shown::question};
        case Kind::tab:
            return {1, 1, Shown::space};
        case Kind::shown:
            break;
    }
    std::size_t length = base.length;
    while (at + length < text.size()) {
        const Character next = character_at(text, at + length);
        if (kind_of(next) != Kind::mark) {
            break;
        }
        length += next.length;
    }
    return {length, in(unicode::wide, base.code) ? 2 : 1, Shown::itself};
}

namespace {

// A place where a unit surely starts, at or before `at`: where a character starts (at any byte
// but a continuation byte: no valid character holds it after its first) that is not a
// combining mark, which could sit on the one before it.
std::size_t sure_start(std::string_view text, std::size_t at) {
    for (; at > 0; --at) {
        const Byte b = byte(text[at]);
        if (b < 0x80 || (!utf8::continuation(b) && kind_of(character_at(text, at)) != Kind::mark)) {
            return at;
        }
    }
    return 0;
}

}  // namespace

std::size_t unit_before(std::string_view text, std::size_t at) {
    std::size_t start = sure_start(text, at - 1);
    for (;;) {
        const std::size_t end = start + unit_at(text, start).length;
        if (end >= at) {
            return start;
        }
        start = end;
    }
}

std::size_t unit_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    std::size_t start = sure_start(text, at);
    while (start < at) {
        start += unit_at(text, start).length;
    }
    return start;
}

void append_shown(std::string& out, std::string_view text, std::size_t at, const Unit& unit) {
    switch (unit.shown) {
        case Shown::itself:
            out.append(text.substr(at, unit.length));
            break;
        case Shown::question:
            out += '?';
            break;
        case Shown::space:
            out += ' ';
            break;
    }
}

bool is_space_unit(std::string_view text, std::size_t at) {
    return text::is_space(text[at]);
}

bool is_word_unit(std::string_view text, std::size_t at) {
    const Byte lead = byte(text[at]);
    if (lead < 0x80) {
        return (lead >= '0' && lead <= '9') || ((lead | 0x20U) >= 'a' && (lead | 0x20U) <= 'z');
    }
    return unit_at(text, at).shown == Shown::itself;
}

}  // namespace edit
