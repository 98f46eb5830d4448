// One key press as the Windows console's key read (_getch) gives it: most keys as one value, the
// arrow and function keys as two, a prefix of 0 or 224 and then the key's code. Kept apart from
// the console itself, so that the decision is tested with the values a console gives.
#ifndef POLYNOM_WINDOWS_KEY_PRESS_H
#define POLYNOM_WINDOWS_KEY_PRESS_H

// Where the values of the key presses come from.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // The next value, waiting for a key press if none is there.
    virtual int next() = 0;
    // Whether a value is there to be read without waiting.
    virtual bool ready() = 0;
};

// Takes one key press from `keys` and returns how many values it took: one for most keys, two
// for an arrow or function key. A first value of 224 is ambiguous: it starts an extended key, but
// it is also the whole of a letter coded 0xE0 in the console's code page (`р` in 866, `а` in
// 1251, `à` in 1252). The two are told apart by what follows: an extended key's second value is
// there as soon as the first has been read, and after such a letter nothing is, so a letter is
// never left waiting for a second key.
int read_key_press(KeySource& keys);

#endif  // POLYNOM_WINDOWS_KEY_PRESS_H
