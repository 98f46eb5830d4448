/*
 * Edits a line held as bytes and writes the terminal output that keeps one screen row in step with
 * it. take() queues the bytes, decodes them into inputs and lets apply() change the text, cursor,
 * cut and history position; it then draws the row or ends the line. Drawing has two steps:
 * layout() computes the row wanted, and draw_row() emits the difference from the row remembered as
 * being on screen. After an edit the cursor is put on a unit boundary, because the unit functions
 * count from one. Output is built in full before the remembered row changes, so a failed
 * allocation leaves them in agreement.
 */
#include "line_edit.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "line_cells.h"

namespace edit {

namespace {

constexpr std::string_view erase_to_end = "\x1b[K";

// Collects digits from the lowest and writes them back reversed: 80 is stored as '0', '8'. The do
// loop makes 0 give one digit. `n` must not be negative.
void append_number(std::string& out, int n) {
    char digits[12];
    std::size_t length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (length != 0) {
        out += digits[--length];
    }
}

// Appends what moves the cursor on its row from column `from` to column `to` (nothing for -1),
// the shorter of the two ways.
void move_cursor(std::string& out, int from, int to) {
    // The same column needs no output, and an explicit count of 0 would not serve: terminals take
    // it as 1.
    if (to < 0 || to == from) {
        return;
    }
    std::string relative = "\x1b[";
    append_number(relative, to > from ? to - from : from - to);
    relative += to > from ? 'C' : 'D';
    std::string absolute = "\r";
    if (to != 0) {
        absolute += "\x1b[";
        append_number(absolute, to);
        absolute += 'C';
    }
    // From column 10 to 2, the relative move is 4 bytes and the one by CR is 5, so the relative
    // one is used; from 10 to 0 a lone CR wins. A tie goes to the relative move.
    out += absolute.size() < relative.size() ? absolute : relative;
}

}  // namespace

Editor::Editor(std::string_view newline) : newline_(newline) {}

// Expects the terminal's cursor at the start of an empty row, since empty_line() records the row
// as known and empty. Bytes still in ahead_ are kept, for the next take() to read.
void Editor::begin(std::string_view prompt, int columns, std::string& screen) {
    prompt_.assign(prompt.data(), prompt.size());
    columns_ = columns > 0 ? columns : 80;
    typed_.clear();
    empty_line();
    draw(screen);
}

void Editor::empty_line() {
    text_.clear();
    cursor_ = 0;
    // An index equal to the history's size stands for the line being typed, not an entry.
    browsing_ = history_.size();
    row_.bytes.clear();
    row_.cells.clear();
    row_.width = 0;
    screen_cursor_ = 0;
    row_known_ = true;
    first_ = 0;
}

// Works through the input until it runs out or an input ends the line or the whole input. If
// anything throws, the editor is put back as it was and the exception goes on to the caller.
Event Editor::take(std::string_view typed, std::string& screen) {
    // What the keys change, kept to be put back where memory runs out before the end. The line,
    // the cut and the typed line are copied only before the first input that does more than add
    // text at the line's end (or end it): until then the line is what it was with text after it,
    // so that a long paste at the end costs no copy of the line for each read.
    struct Saved {
        std::string text;
        std::string cut;
        std::size_t browsing;
        std::string typed;
    };
    std::optional<Saved> saved;
    const std::size_t length = text_.size();
    const std::size_t cursor = cursor_;
    const bool row_known = row_known_;
    const KeyDecoder decoder = decoder_;
    const std::size_t held = ahead_.size();
    // Outside the try: if this append throws, nothing has been changed yet. `rest` views ahead_,
    // so ahead_ must not be modified until the loop and the drawing are over.
    ahead_.append(typed.data(), typed.size());
    std::string_view rest = ahead_;
    Done done = Done::no;
    try {
        for (;;) {
            Input input{};
            if (!decoder_.next(rest, input)) {
                break;
            }
            const bool at_the_end =
                (input.key == Key::text && cursor_ == text_.size()) || input.key == Key::enter;
            if (!saved && !at_the_end) {
                // Text added so far lies after the first `length` bytes, so cutting there gives
                // the original line. With "ab", then c, d and Left typed, the copy taken at Left
                // is "ab", not "abcd".
                saved.emplace(Saved{text_.substr(0, length), cut_, browsing_, typed_});
            }
            done = apply(input);
            if (done != Done::no) {
                break;
            }
        }
        if (done == Done::line) {
            // Everything that can throw comes first: the output, the ended line, the room in
            // `screen` and then the history entry. An exception thereby leaves no entry behind for
            // a line that was not delivered.
            const std::string out = ending();
            std::string ended;
            ended.reserve(text_.size() + 1);
            ended.append(text_).append(1, '\n');
            screen.reserve(screen.size() + out.size());
            // Empty lines are not stored, nor is a line equal to the newest entry; an equal line
            // further back does not prevent storing.
            if (!text_.empty() && (history_.empty() || history_.back() != text_)) {
                history_.push_back(text_);
                if (history_.size() > history_size) {
                    history_.pop_front();
                }
            }
            // Nothing below allocates.
            screen.append(out);
            line_.swap(ended);
            empty_line();
        } else {
            draw(screen);
        }
    } catch (...) {
        // As before the call: the same bytes can be given again.
        if (saved) {
            Saved& back = *saved;  // cppcheck sees no use of a member read through the optional
            text_.swap(back.text);
            cut_.swap(back.cut);
            browsing_ = back.browsing;
            typed_.swap(back.typed);
        } else {
            // Without a copy, the only change to the text was additions at its end, so truncating
            // it undoes them all.
            text_.resize(length);
        }
        cursor_ = cursor;
        row_known_ = row_known;
        decoder_ = decoder;
        // Drops just the bytes this call added; those left by an earlier call stay queued.
        ahead_.resize(held);
        throw;
    }
    // Removes what was decoded and keeps the rest: with 10 bytes queued and 4 unread, the first 6
    // go. Bytes remain here when an Enter came before the end of what was typed.
    ahead_.erase(0, ahead_.size() - rest.size());
    switch (done) {
        case Done::line:
            return Event::line;
        case Done::end_of_input:
            return Event::end_of_input;
        case Done::no:
            break;
    }
    return Event::editing;
}

bool Editor::typed_ahead() const {
    // Both places count: the decoder may hold bytes that have already left ahead_. A caller can
    // have them processed by calling take() with nothing new.
    return !ahead_.empty() || decoder_.holding();
}

const std::string& Editor::line() const {
    return line_;
}

void Editor::resize(int columns, std::string& screen) {
    columns_ = columns > 0 ? columns : 80;
    // The remembered row no longer tells what the terminal shows at the new width, so the next
    // drawing must write the row in full.
    row_known_ = false;
    draw(screen);
}

void Editor::redraw(std::string& screen) {
    row_known_ = false;
    draw(screen);
}

// Moves to a new row and forgets the old one, but keeps the text and cursor, so a later redraw()
// brings the line back.
void Editor::leave(std::string& screen) {
    screen.append(newline_);
    row_.bytes.clear();
    row_.cells.clear();
    row_.width = 0;
    screen_cursor_ = 0;
    row_known_ = false;
}

std::size_t Editor::next_unit(std::size_t at) const {
    return at + unit_at(text_, at).length;
}

void Editor::insert(std::string_view bytes) {
    text_.insert(cursor_, bytes.data(), bytes.size());
    // The new bytes can join their neighbours. Putting 'e' before a two-byte combining mark at the
    // line's start makes one unit of three bytes, so the cursor goes to 3 rather than to 1, inside
    // it.
    cursor_ = unit_boundary(text_, cursor_ + bytes.size());
}

void Editor::cut(std::size_t from, std::size_t to) {
    // An empty range keeps the previous cut, so Ctrl-K at the line's end does not lose what Ctrl-Y
    // would put back.
    if (from == to) {
        return;
    }
    std::string piece = text_.substr(from, to - from);
    text_.erase(from, to - from);
    cut_.swap(piece);
    cursor_ = unit_boundary(text_, from);
}

// Copies the entry, so edits to a recalled line do not alter the history and are lost on moving to
// another entry. The typed line is saved only when leaving it: with entries a and b and "c" typed,
// older shows b and saves "c", and newer brings "c" back.
void Editor::recall(std::size_t entry) {
    std::string text = entry == history_.size() ? typed_ : history_[entry];
    if (browsing_ == history_.size()) {
        typed_ = text_;
    }
    text_.swap(text);
    cursor_ = text_.size();
    browsing_ = entry;
}

// Skips what is not a word, then the word itself, looking at the unit before the position. In "foo
// bar  " with the cursor at 9, the spaces take it to 7 and the word to 4.
std::size_t Editor::word_left() const {
    std::size_t at = cursor_;
    while (at > 0 && !is_word_unit(text_, unit_before(text_, at))) {
        at = unit_before(text_, at);
    }
    while (at > 0 && is_word_unit(text_, unit_before(text_, at))) {
        at = unit_before(text_, at);
    }
    return at;
}

std::size_t Editor::word_right() const {
    std::size_t at = cursor_;
    while (at < text_.size() && !is_word_unit(text_, at)) {
        at = next_unit(at);
    }
    while (at < text_.size() && is_word_unit(text_, at)) {
        at = next_unit(at);
    }
    return at;
}

// Swaps the unit before the cursor with the one under it and steps past both: "abc" with the
// cursor at 1 becomes "bac" with it at 2. At the line's end the last two units are swapped
// instead, giving "acb".
void Editor::transpose() {
    if (cursor_ == 0) {
        return;
    }
    std::size_t first = 0;
    std::size_t middle = 0;
    std::size_t last = 0;
    if (cursor_ == text_.size()) {
        middle = unit_before(text_, cursor_);
        if (middle == 0) {
            return;
        }
        first = unit_before(text_, middle);
        last = cursor_;
    } else {
        first = unit_before(text_, cursor_);
        middle = cursor_;
        last = next_unit(cursor_);
    }
    // A rotation exchanges two neighbouring ranges of different byte lengths, so a one-byte letter
    // and a three-byte character can trade places without being split.
    std::rotate(text_.begin() + static_cast<std::ptrdiff_t>(first),
                text_.begin() + static_cast<std::ptrdiff_t>(middle),
                text_.begin() + static_cast<std::ptrdiff_t>(last));
    cursor_ = unit_boundary(text_, last);
}

Editor::Done Editor::apply(const Input& input) {
    switch (input.key) {
        case Key::text:
            insert(input.bytes());
            break;
        case Key::enter:
            // The text is left untouched here, because take() still needs it for the ending and
            // the history.
            return Done::line;
        case Key::left:
            if (cursor_ > 0) {
                cursor_ = unit_before(text_, cursor_);
            }
            break;
        case Key::right:
            if (cursor_ < text_.size()) {
                cursor_ = next_unit(cursor_);
            }
            break;
        case Key::home:
            cursor_ = 0;
            break;
        case Key::end:
            cursor_ = text_.size();
            break;
        case Key::ctrl_d:
            if (text_.empty()) {
                return Done::end_of_input;
            }
            [[fallthrough]];
        case Key::erase_under:
            if (cursor_ < text_.size()) {
                // Erasing does not touch cut_, unlike the cuts below. The boundary is taken again
                // because marks after the erased unit may now sit on the one before it.
                text_.erase(cursor_, next_unit(cursor_) - cursor_);
                cursor_ = unit_boundary(text_, cursor_);
            }
            break;
        case Key::erase_before:
            if (cursor_ > 0) {
                const std::size_t start = unit_before(text_, cursor_);
                text_.erase(start, cursor_ - start);
                cursor_ = unit_boundary(text_, start);
            }
            break;
        case Key::cut_to_end:
            cut(cursor_, text_.size());
            break;
        case Key::cut_to_start:
            cut(0, cursor_);
            break;
        // Stops at white space only, where cut_word_before stops at punctuation too: before the
        // cursor at the end of "a foo-bar", this takes "foo-bar" and the other takes "bar".
        case Key::cut_to_space: {
            std::size_t at = cursor_;
            while (at > 0 && is_space_unit(text_, unit_before(text_, at))) {
                at = unit_before(text_, at);
            }
            while (at > 0 && !is_space_unit(text_, unit_before(text_, at))) {
                at = unit_before(text_, at);
            }
            cut(at, cursor_);
            break;
        }
        case Key::cut_word_before:
            cut(word_left(), cursor_);
            break;
        case Key::cut_word_after:
            cut(cursor_, word_right());
            break;
        case Key::put_back:
            insert(cut_);
            break;
        case Key::transpose:
            transpose();
            break;
        case Key::redraw:
            row_known_ = false;
            break;
        case Key::older:
            if (browsing_ > 0) {
                recall(browsing_ - 1);
            }
            break;
        case Key::newer:
            if (browsing_ < history_.size()) {
                recall(browsing_ + 1);
            }
            break;
        case Key::word_left:
            cursor_ = word_left();
            break;
        case Key::word_right:
            cursor_ = word_right();
            break;
    }
    return Done::no;
}

// A place counts bytes through the prompt and then the line: with a prompt of 2 bytes, place 5 is
// offset 3 of the text. The two are measured apart, so no unit spans them.
Unit Editor::unit_at_place(std::size_t place) const {
    return place < prompt_.size() ? unit_at(prompt_, place)
                                  : unit_at(text_, place - prompt_.size());
}

void Editor::append_shown_place(std::string& out, std::size_t place, const Unit& unit) const {
    if (place < prompt_.size()) {
        append_shown(out, prompt_, place, unit);
    } else {
        append_shown(out, text_, place - prompt_.size(), unit);
    }
}

std::size_t Editor::place_before(std::size_t place) const {
    return place > prompt_.size() ? prompt_.size() + unit_before(text_, place - prompt_.size())
                                  : unit_before(prompt_, place);
}

// Stops once the sum passes `most`, so a long line costs no full walk. A result above `most` means
// only that it does not fit, not how wide the range is.
int Editor::columns_between(std::size_t from, std::size_t to, int most) const {
    int columns = 0;
    while (from < to && columns <= most) {
        const Unit unit = unit_at_place(from);
        columns += unit.columns;
        from += unit.length;
    }
    return columns;
}

Editor::Layout Editor::layout(Row& row) const {
    // The last column stays free where there is more than one, so that a full row does not set off
    // the terminal's wrapping: 80 columns give 79 usable.
    const int usable = std::max(columns_ - 1, 1);
    const std::size_t end = prompt_.size() + text_.size();
    const std::size_t cursor = prompt_.size() + cursor_;
    const int under = cursor_ < text_.size() ? unit_at(text_, cursor_).columns : 0;
    // Where the row starts: at the prompt's start where the cursor's character fits so; else
    // where it started, while the cursor's character is still on the row; else so that the
    // cursor is at the row's start, coming from the right, or its character at the row's end.
    std::size_t first = 0;
    if (columns_between(0, cursor, usable) + under > usable) {
        first = first_;
        // An edit since the last drawing may have left first_ inside a unit or beyond the text;
        // unit_boundary() corrects both.
        if (first > prompt_.size()) {
            first = prompt_.size() + unit_boundary(text_, first - prompt_.size());
        }
        if (first > cursor) {
            first = cursor;
        } else if (columns_between(first, cursor, usable) + under > usable) {
            first = cursor;
            // Starts with the width of the cursor's own character, then takes units to the left
            // while they fit. With 10 usable columns and narrow characters, nine go before it.
            int columns = under;
            while (first > 0) {
                const std::size_t before = place_before(first);
                columns += unit_at_place(before).columns;
                if (columns > usable) {
                    break;
                }
                first = before;
            }
        }
    }
    row.bytes.clear();
    row.cells.clear();
    row.width = 0;
    int cursor_column = 0;
    std::size_t place = first;
    while (place < end) {
        if (place == cursor) {
            cursor_column = row.width;
        }
        const Unit unit = unit_at_place(place);
        if (row.width + unit.columns > usable) {
            break;  // beyond the row, or a wide character at its edge
        }
        const std::size_t offset = row.bytes.size();
        append_shown_place(row.bytes, place, unit);
        // Cells hold offsets into row.bytes, since the string may move as it grows.
        row.cells.push_back({offset, row.bytes.size() - offset, row.width, unit.columns});
        row.width += unit.columns;
        place += unit.length;
    }
    // With the cursor after the last character, the loop ends without reaching the check at its
    // top.
    if (place == cursor) {
        cursor_column = row.width;
    }
    return {first, cursor_column, first == 0 && place == end};
}

// Only appends output; draw() records the new row afterwards. A `cursor` of -1 leaves the
// terminal's cursor wherever the writing ends.
void Editor::draw_row(std::string& out, const Row& row, int cursor) const {
    if (!row_known_) {
        out += '\r';
        out += row.bytes;
        out += erase_to_end;
        move_cursor(out, row.width, cursor);
        return;
    }
    // Typed at the end: what the row had, and more after it.
    if (screen_cursor_ == row_.width && (cursor < 0 || cursor == row.width) &&
        row.bytes.size() >= row_.bytes.size() &&
        row.bytes.compare(0, row_.bytes.size(), row_.bytes) == 0) {
        // A combining mark typed after the last character also comes this way: the width is
        // unchanged and only the mark's bytes are sent.
        out.append(row.bytes, row_.bytes.size(), std::string::npos);
        return;
    }
    const auto same = [&](std::size_t k) {
        const Cell& was = row_.cells[k];
        const Cell& is = row.cells[k];
        return was.width == is.width &&
               row_.bytes.compare(was.offset, was.length, row.bytes, is.offset, is.length) == 0;
    };
    // Finds the first cell that differs. All cells before it have equal widths, so it starts at
    // the same column in both rows.
    std::size_t k = 0;
    while (k < row_.cells.size() && k < row.cells.size() && same(k)) {
        ++k;
    }
    if (k == row_.cells.size() && k == row.cells.size()) {
        move_cursor(out, screen_cursor_, cursor);
        return;
    }
    const bool more = k < row.cells.size();
    move_cursor(out, screen_cursor_, more ? row.cells[k].column : row.width);
    if (more) {
        out.append(row.bytes, row.cells[k].offset, std::string::npos);
    }
    // From "abcd" to "abd", two cells match, "d" is written over the "c", and this erases the old
    // "d". Where the old row matched entirely, nothing of it is left to erase.
    if (k < row_.cells.size()) {
        out += erase_to_end;
    }
    move_cursor(out, row.width, cursor);
}

void Editor::draw(std::string& screen) {
    Row row;
    const Layout where = layout(row);
    std::string out;
    draw_row(out, row, where.cursor);
    screen.append(out);
    // Nothing below allocates.
    row_ = std::move(row);
    screen_cursor_ = where.cursor;
    row_known_ = true;
    first_ = where.first;
}

// Leaves the complete line on screen before the newline, even where editing showed only a part: it
// is then written again from the prompt's start and may run over several rows.
std::string Editor::ending() const {
    Row row;
    const Layout where = layout(row);
    std::string out;
    if (where.whole) {
        draw_row(out, row, -1);
    } else {
        out += '\r';
        const std::size_t end = prompt_.size() + text_.size();
        for (std::size_t place = 0; place < end;) {
            const Unit unit = unit_at_place(place);
            append_shown_place(out, place, unit);
            place += unit.length;
        }
    }
    out += newline_;
    return out;
}

}  // namespace edit
