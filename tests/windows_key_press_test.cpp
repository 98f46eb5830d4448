// One key press from the values that a Windows console's _getch gives, and from those that Wine
// gives: a special key's two values are taken together, a letter's one alone, and nothing is
// ever waited for that is not already there.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "windows_key_press.h"

namespace {

// The values already typed; asking for more than there are would wait for another key press.
class TypedKeys : public KeySource {
  public:
    explicit TypedKeys(std::vector<int> values) : values_(std::move(values)) {}

    int next() override {
        if (at_ == values_.size()) {
            ADD_FAILURE() << "waited for a key press that nobody made";
            return -1;
        }
        return values_[at_++];
    }
    bool ready() override { return at_ < values_.size(); }

    [[nodiscard]] std::size_t left() const { return values_.size() - at_; }

  private:
    std::vector<int> values_;
    std::size_t at_ = 0;
};

TEST(KeyPress, SpecialKeysAreTwoValuesAndLettersOne) {
    const struct {
        const char* what;
        std::vector<int> typed;
        int taken;
    } cases[] = {
        {"up arrow: 224, then its scan code", {224, 72}, 2},
        {"F5: 0, then its scan code", {0, 63}, 2},
        {"up arrow, then a letter typed ahead", {224, 72, 'q'}, 2},
        {"a letter coded 0xE0 in the code page, alone", {224}, 1},
        {"a letter coded 0xE0 as Wine gives it", {-32}, 1},
        {"Wine's 0xE0 letter, then another typed ahead", {-32, 'q'}, 1},
        {"a plain letter, then another typed ahead", {'q', 'w'}, 1},
        {"a letter coded 0x85 as Wine gives it", {-123}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TypedKeys keys(c.typed);
        EXPECT_EQ(read_key_press(keys), c.taken);
        EXPECT_EQ(keys.left(), c.typed.size() - static_cast<std::size_t>(c.taken));
    }
}

}  // namespace
