// The line editor's core on any bytes: the lines that they make are the same whatever the reads
// that split them, and what it writes on the screen is the text shown (no control, no C1) with
// CR, the line end, CSI K and CSI n C or D alone. The first byte is the terminal's width, the
// second where the bytes are split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "line_edit.h"

namespace {

// Whether `screen` holds only the shown text and the sequences that the editor may write.
bool drawn_plainly(std::string_view screen) {
    for (std::size_t at = 0; at < screen.size(); ++at) {
        const auto b = static_cast<unsigned char>(screen[at]);
        if (b == '\r' || b == '\n') {
            continue;
        }
        if (b == 0x1B) {
            if (at + 1 >= screen.size() || screen[at + 1] != '[') {
                return false;
            }
            at += 2;
            while (at < screen.size() && screen[at] >= '0' && screen[at] <= '9') {
                ++at;
            }
            if (at >= screen.size() ||
                (screen[at] != 'K' && screen[at] != 'C' && screen[at] != 'D')) {
                return false;
            }
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            return false;
        }
        if (b == 0xC2 && at + 1 < screen.size() &&
            static_cast<unsigned char>(screen[at + 1]) < 0xA0) {
            return false;  // a C1 control, U+0080 to U+009F
        }
    }
    return true;
}

std::string lines_of(const std::vector<std::string_view>& pieces, int columns) {
    edit::Editor editor;
    std::string screen;
    std::string lines;
    editor.begin("> ", columns, screen);
    for (const std::string_view piece : pieces) {
        for (edit::Event event = editor.take(piece, screen); event != edit::Event::editing;
             event = editor.take("", screen)) {
            lines += event == edit::Event::line ? editor.line() : "<end>";
            editor.begin("> ", columns, screen);
        }
    }
    if (!drawn_plainly(screen)) {
        std::abort();
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int columns = 1 + data[0] % 100;
    const std::string typed(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string_view view = typed;
    const std::size_t split = typed.empty() ? 0 : data[1] % (typed.size() + 1);
    const std::string whole = lines_of({view}, columns);
    if (lines_of({view.substr(0, split), view.substr(split)}, columns) != whole) {
        std::abort();
    }
    std::vector<std::string_view> bytes;
    for (std::size_t at = 0; at < view.size(); ++at) {
        bytes.push_back(view.substr(at, 1));
    }
    if (lines_of(bytes, columns) != whole) {
        std::abort();
    }
    return 0;
}
