/*
 * Turns terminal bytes into keys and text, one byte at a time. next() feeds step(), which
 * dispatches on the current state; a handler either fills the input and returns true, or records
 * its progress in members and returns false, so a sequence may be split between calls at any byte.
 * Where a UTF-8 character or a paste's end proves not to be one, its first byte becomes text and
 * replay() queues the others, which next() takes before new bytes. Being inside a paste is a flag
 * beside the state, so the same code assembles UTF-8 characters there.
 */
#include "key_decoder.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace edit {

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char del = 0x7F;

// Keeps the low five bits, as a terminal does for Ctrl with a letter: 'H' is 0x48 and gives 0x08.
// The case labels below need it to be constexpr.
constexpr unsigned char ctrl(char letter) {
    return static_cast<unsigned char>(letter & 0x1F);
}

// The end of a bracketed paste: ESC [ 2 0 1 ~.
constexpr std::array<unsigned char, 6> paste_end = {esc, '[', '2', '0', '1', '~'};

// Returns true so that a handler can end with it directly. The text bytes are left as they were;
// length 0 is what makes bytes() empty.
bool key(Key k, Input& input) {
    input.key = k;
    input.length = 0;
    return true;
}

bool text(const unsigned char* bytes, std::size_t count, Input& input) {
    input.key = Key::text;
    count = std::min(count, input.text.size());  // a character has four bytes at most
    for (std::size_t i = 0; i < count; ++i) {
        input.text[i] = static_cast<char>(bytes[i]);
    }
    input.length = count;
    return true;
}

bool text(unsigned char b, Input& input) {
    return text(&b, 1, input);
}

}  // namespace

bool KeyDecoder::next(std::string_view& typed, Input& input) {
    for (;;) {
        unsigned char b = 0;
        // Queued bytes came before those in `typed`, so they must go first to keep the order in
        // which they arrived.
        if (replay_start_ != replay_end_) {
            b = replay_[replay_start_++];
        } else if (!typed.empty()) {
            b = static_cast<unsigned char>(typed.front());
            typed.remove_prefix(1);
        } else {
            return false;
        }
        if (step(b, input)) {
            return true;
        }
    }
}

// Queues `count` bytes and then `last`, the byte that broke the match. The longest case is a paste
// end that fails at its '~': four matched bytes after the ESC plus `last` make five, which fit in
// the eight.
void KeyDecoder::replay(const unsigned char* bytes, std::size_t count, unsigned char last) {
    // Those still to be taken again (none, as the inputs fall) go after these.
    std::array<unsigned char, std::tuple_size_v<decltype(replay_)>> held = {};
    // The new queue is built apart because replay_ may still hold unread bytes, which the loop
    // below reads from it.
    std::size_t length = 0;
    for (std::size_t i = 0; i < count && length + 1 < held.size(); ++i) {
        held[length++] = bytes[i];
    }
    held[length++] = last;
    while (replay_start_ != replay_end_ && length < held.size()) {
        held[length++] = replay_[replay_start_++];
    }
    replay_ = held;
    replay_start_ = 0;
    replay_end_ = length;
}

bool KeyDecoder::step(unsigned char b, Input& input) {
    // Cleared before dispatch, so the flag reaches just the byte right after a CR: in CR LF LF the
    // first LF is swallowed and the second is an Enter.
    const bool after_cr = after_cr_;
    after_cr_ = false;
    switch (state_) {
        case State::ground:
            return paste_ ? pasted(b, after_cr, input) : ground(b, after_cr, input);
        case State::character:
            return in_character(b, input);
        case State::escape:
            // Set before the byte is looked at, since ground() may choose another state: in ESC
            // ESC [ A the second ESC enters State::escape again and the Up key is still
            // recognised.
            state_ = State::ground;
            if (b == '[') {
                state_ = State::csi;
                csi_length_ = 0;
                csi_long_ = false;
                csi_intermediate_ = false;
                return false;
            }
            if (b == 'O') {
                state_ = State::ss3;
                return false;
            }
            if (b == del || b == ctrl('H')) {
                return key(Key::cut_word_before, input);
            }
            // '[' and 'O' have been handled above, so an 'O' here cannot be taken for an unbound
            // Alt letter.
            if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
                switch (b) {
                    case 'b':
                        return key(Key::word_left, input);
                    case 'f':
                        return key(Key::word_right, input);
                    case 'd':
                        return key(Key::cut_word_after, input);
                    default:
                        return false;  // Alt and a letter that no key binds
                }
            }
            // The ESC alone does nothing; the byte after it is itself.
            return ground(b, false, input);
        case State::csi:
            // 0x30 to 0x3F are parameter bytes and 0x20 to 0x2F intermediate ones, which may only
            // follow the parameters. Both are stored, and csi_final() runs when the final byte
            // comes.
            if (b >= 0x20 && b <= 0x3F) {
                const bool parameter = b >= 0x30;
                if (parameter && csi_intermediate_) {
                    state_ = State::ground;  // a parameter after an intermediate byte: malformed
                    return false;
                }
                csi_intermediate_ = csi_intermediate_ || !parameter;
                if (csi_length_ < csi_.size()) {
                    csi_[csi_length_++] = static_cast<char>(b);
                } else {
                    // The bytes that do not fit are still consumed up to the final byte; stopping
                    // here would let the rest of the sequence show up as typed text.
                    csi_long_ = true;
                }
                return false;
            }
            state_ = State::ground;
            if (b >= 0x40 && b <= 0x7E) {
                return csi_final(b, input);
            }
            return false;  // malformed: dropped with the sequence
        case State::ss3:
            state_ = State::ground;
            switch (b) {
                case 'A':
                    return key(Key::older, input);
                case 'B':
                    return key(Key::newer, input);
                case 'C':
                    return key(Key::right, input);
                case 'D':
                    return key(Key::left, input);
                case 'H':
                    return key(Key::home, input);
                case 'F':
                    return key(Key::end, input);
                default:
                    return false;
            }
    }
    return false;
}

bool KeyDecoder::ground(unsigned char b, bool after_cr, Input& input) {
    if (b >= 0x20 && b < del) {
        return text(b, input);
    }
    // Must come before the switch: bytes from 0x80 up are not controls but may open a UTF-8
    // character.
    if (b >= 0x80) {
        return lead(b, input);
    }
    switch (b) {
        case '\r':
        case '\n':
            return line_end(b, after_cr, input);
        case '\t':
            return text(b, input);
        case esc:
            state_ = State::escape;
            return false;
        case del:
        case ctrl('H'):
            return key(Key::erase_before, input);
        case ctrl('A'):
            return key(Key::home, input);
        case ctrl('B'):
            return key(Key::left, input);
        case ctrl('D'):
            return key(Key::ctrl_d, input);
        case ctrl('E'):
            return key(Key::end, input);
        case ctrl('F'):
            return key(Key::right, input);
        case ctrl('K'):
            return key(Key::cut_to_end, input);
        case ctrl('L'):
            return key(Key::redraw, input);
        case ctrl('N'):
            return key(Key::newer, input);
        case ctrl('P'):
            return key(Key::older, input);
        case ctrl('T'):
            return key(Key::transpose, input);
        case ctrl('U'):
            return key(Key::cut_to_start, input);
        case ctrl('W'):
            return key(Key::cut_to_space, input);
        case ctrl('Y'):
            return key(Key::put_back, input);
        default:
            return false;  // a control that no key binds (Ctrl-R among them)
    }
}

// Matches the end marker byte by byte while holding back what has matched. With ESC [ 2 x, three
// bytes have matched when x fails: ESC is given as text now, and [, 2 and x are queued to come out
// as text after it.
bool KeyDecoder::pasted(unsigned char b, bool after_cr, Input& input) {
    if (paste_end_matched_ != 0) {
        if (b == paste_end[paste_end_matched_]) {
            if (++paste_end_matched_ == paste_end.size()) {
                paste_end_matched_ = 0;
                paste_ = false;
            }
            return false;
        }
        // Not the end after all: the ESC is text, what came after it is taken again.
        const std::size_t matched = paste_end_matched_;
        // Reset before the queued bytes are taken, so that they are judged afresh. If `b` is
        // itself an ESC, it can then start the real end marker.
        paste_end_matched_ = 0;
        replay(paste_end.data() + 1, matched - 1, b);
        return text(esc, input);
    }
    if (b >= 0x80) {
        return lead(b, input);
    }
    switch (b) {
        case '\r':
        case '\n':
            return line_end(b, after_cr, input);
        case esc:
            paste_end_matched_ = 1;
            return false;
        default:
            return text(b, input);  // every other byte as typed, controls too
    }
}

bool KeyDecoder::line_end(unsigned char b, bool after_cr, Input& input) {
    if (b == '\r') {
        after_cr_ = true;
        return key(Key::enter, input);
    }
    // The && leaves `input` unwritten when the LF is swallowed.
    return !after_cr && key(Key::enter, input);  // the LF of a CR LF is that CR's Enter
}

bool KeyDecoder::lead(unsigned char b, Input& input) {
    const utf8::Lead form = utf8::lead(b);
    if (form.length == 0) {
        return text(b, input);  // a byte that starts no valid character
    }
    // From here step() sends bytes to in_character() until the character is complete or broken.
    // character_length_ starts at 1 because the lead byte is already stored.
    state_ = State::character;
    character_form_ = form;
    character_[0] = b;
    character_length_ = 1;
    return false;
}

bool KeyDecoder::in_character(unsigned char b, Input& input) {
    // Checked for each byte against its position, so a sequence that cannot become valid is given
    // up at once. For E2 82 A, the A does not fit: E2 is returned as text, and 82 and A are
    // queued, to be decoded from the ground state.
    if (utf8::fits(character_form_, character_length_, b)) {
        character_[character_length_++] = b;
        if (character_length_ < character_form_.length) {
            return false;
        }
        state_ = State::ground;
        return text(character_.data(), character_length_, input);
    }
    // Cut short or malformed: its first byte is a byte of its own, the others are taken again.
    state_ = State::ground;
    replay(character_.data() + 1, character_length_ - 1, b);
    return text(character_[0], input);
}

bool KeyDecoder::csi_final(unsigned char final, Input& input) {
    // Neither kind can match a binding: a long sequence was stored only in part, and comparing
    // that part could give a false match.
    if (csi_long_ || csi_intermediate_) {
        return false;
    }
    const std::string_view parameters(csi_.data(), csi_length_);
    if (final == '~') {
        if (parameters == "1" || parameters == "7") {
            return key(Key::home, input);
        }
        if (parameters == "4" || parameters == "8") {
            return key(Key::end, input);
        }
        if (parameters == "3") {
            return key(Key::erase_under, input);
        }
        // Only the flag changes, with no input to report; from the next byte on, step() goes to
        // pasted() in the ground state.
        if (parameters == "200") {
            paste_ = true;
        }
        return false;
    }
    // A missing parameter counts as 1, so ESC [ C and ESC [ 1 C are both Right. ESC [ 1 ; 5 C has
    // the parameters "1;5", is modified, and moves by a word; the modifier's value is not looked
    // at. The two conditions cannot both hold, so at most one key is written.
    const bool plain = parameters.empty() || parameters == "1";
    // A modifier: 1;m (Shift 2, Alt 3, Ctrl 5, ...).
    const bool modified = parameters.size() > 2 && parameters.substr(0, 2) == "1;" &&
                          parameters.find_first_not_of("0123456789", 2) == std::string_view::npos;
    switch (final) {
        case 'A':
            return plain && key(Key::older, input);
        case 'B':
            return plain && key(Key::newer, input);
        case 'C':
            return (plain && key(Key::right, input)) || (modified && key(Key::word_right, input));
        case 'D':
            return (plain && key(Key::left, input)) || (modified && key(Key::word_left, input));
        case 'H':
            return plain && key(Key::home, input);
        case 'F':
            return plain && key(Key::end, input);
        default:
            return false;
    }
}

}  // namespace edit
