// The line editor on Windows: never wanted, since a console edits its lines itself before the
// program reads them; the rest is never called.
#include "line_editor.h"

namespace line_editor {

bool wanted() {
    return false;
}

Read read_line(std::string_view /*prompt*/, std::string& /*line*/) {
    return Read::unavailable;
}

bool give_back() {
    return true;
}

}  // namespace line_editor
