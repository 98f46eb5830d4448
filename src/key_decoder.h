// The line editor's key decoder: a state machine over the bytes that a terminal sends, which
// turns them into keys and text whatever the reads that split them. A sequence cut short waits
// for the rest in the next bytes (there is no timeout): an ESC alone does nothing, the byte after
// it is taken as itself unless it makes a key with it.
//
// Text: a valid UTF-8 character is one input, any byte that is not part of one is one input of
// its own. CR, LF or CR LF is Enter. A control character that no key binds does nothing, as
// does an escape sequence (CSI or SS3) that no key binds, taken whole; a malformed CSI ends at
// the byte that does not belong, dropped with it. Between the bracketed paste's CSI 200~ and
// CSI 201~ every byte is text (line ends still end lines). Allocates nothing.
#ifndef POLYNOM_KEY_DECODER_H
#define POLYNOM_KEY_DECODER_H

#include <array>
#include <cstddef>
#include <string_view>

#include "utf8.h"

namespace edit {

enum class Key {
    text,             // a character or a byte, to put in the line
    enter,            // CR, LF or CR LF
    left,             // Left, Ctrl-B
    right,            // Right, Ctrl-F
    home,             // Home, Ctrl-A
    end,              // End, Ctrl-E
    erase_under,      // Delete
    erase_before,     // Backspace (DEL or Ctrl-H)
    ctrl_d,           // erase under the cursor, or end the input on an empty line
    cut_to_end,       // Ctrl-K
    cut_to_start,     // Ctrl-U
    cut_to_space,     // Ctrl-W: back to white space
    put_back,         // Ctrl-Y
    transpose,        // Ctrl-T
    redraw,           // Ctrl-L
    older,            // Up, Ctrl-P
    newer,            // Down, Ctrl-N
    word_left,        // Ctrl/Alt + Left, Alt-B
    word_right,       // Ctrl/Alt + Right, Alt-F
    cut_word_after,   // Alt-D
    cut_word_before,  // Alt-Backspace
};

struct Input {
    Key key;
    std::array<char, 4> text;  // Key::text: its bytes
    std::size_t length;

    [[nodiscard]] std::string_view bytes() const { return {text.data(), length}; }
};

class KeyDecoder {
  public:
    // Takes bytes from the front of `typed` until one input is complete: true with it in `input`,
    // or false once `typed` is used up with none (what was taken kept for the next bytes).
    bool next(std::string_view& typed, Input& input);

    // Whether bytes taken are held to be taken again (they do not belong to what they seemed to
    // start): the next call gives inputs from them even with nothing more typed.
    [[nodiscard]] bool holding() const { return replay_start_ != replay_end_; }

  private:
    enum class State {
        ground,
        character,  // inside a UTF-8 character
        escape,     // after ESC
        csi,        // after ESC [
        ss3,        // after ESC O
    };
    // One byte: true where it completes an input.
    bool step(unsigned char b, Input& input);
    bool ground(unsigned char b, bool after_cr, Input& input);
    bool pasted(unsigned char b, bool after_cr, Input& input);
    // CR, LF and CR LF each end a line, as Enter, typed or pasted.
    bool line_end(unsigned char b, bool after_cr, Input& input);
    bool lead(unsigned char b, Input& input);
    bool in_character(unsigned char b, Input& input);
    bool csi_final(unsigned char final, Input& input);
    void replay(const unsigned char* bytes, std::size_t count, unsigned char last);

    State state_ = State::ground;
    bool paste_ = false;
    bool after_cr_ = false;  // the last byte was a CR: an LF now is part of its Enter

    // The UTF-8 character being taken (State::character).
    std::array<unsigned char, 4> character_ = {};
    std::size_t character_length_ = 0;
    utf8::Lead character_form_ = {};  // what its first byte says of it

    // The CSI being taken: its parameter and intermediate bytes, as many as fit (a longer one is
    // bound to no key).
    std::array<char, 16> csi_ = {};
    std::size_t csi_length_ = 0;
    bool csi_long_ = false;
    bool csi_intermediate_ = false;

    // Inside a paste, how much of ESC [ 2 0 1 ~ has come.
    std::size_t paste_end_matched_ = 0;

    // Bytes taken that turned out not to belong to what they seemed to start, to be taken again
    // before the next of `typed`.
    std::array<unsigned char, 8> replay_ = {};
    std::size_t replay_start_ = 0;
    std::size_t replay_end_ = 0;
};

}  // namespace edit

#endif  // POLYNOM_KEY_DECODER_H
