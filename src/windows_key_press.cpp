#include "windows_key_press.h"

namespace {

// The first value of an arrow or function key: 0, or 224 for the keys of the extended keyboard.
// A value read as a signed char (-32, as Wine gives a letter coded 0xE0) is a letter.
bool may_start_two_part_key(int value) {
    return value == 0 || value == 0xE0;
}

}  // namespace

int read_key_press(KeySource& keys) {
    if (may_start_two_part_key(keys.next()) && keys.ready()) {
        keys.next();
        return 2;
    }
    return 1;
}
