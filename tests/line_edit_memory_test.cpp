// The line editor's core where memory runs out: every allocation of a session failed in turn
// (this program's own operator new, armed around the editor's calls alone). A call that fails
// changes nothing, so that the same call made again gives the session that no failure gives,
// byte for byte on the screen and line for line.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "line_edit.h"

namespace {

std::size_t allocations = 0;  // counted while armed
std::size_t failing = 0;      // the allocation that fails, counting from 1; 0: none
bool armed = false;

}  // namespace

void* operator new(std::size_t size) {
    if (armed && ++allocations == failing) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}

namespace {

using edit::Editor;
using edit::Event;

struct Step {
    enum { begin, take, resize, redraw } call;
    std::string_view bytes;  // the prompt, or what is typed
    int columns;
};

// A session that calls on every part: typing, keys, the history, the cut buffer, a paste with
// its line ends, bytes typed ahead, a line wider than the row, a resize and a redraw.
const std::vector<Step> session = {
    {Step::begin, " -> Vvedit poryadok [n>=2]: ", 40},
    {Step::take, "12", 0},
    {Step::take, "3\x1B[D", 0},
    {Step::take, "\x7F\r4", 0},
    {Step::begin, "Enter [ 2 ] = ", 40},
    {Step::take, "\x1B[A\x1B[A\x17 5,6\x01\x19\x0B\x19", 0},
    {Step::take, "\x1B[200~7 8\r9\x1B", 0},
    {Step::begin, "Enter [ 1 ] = ", 40},
    {Step::take, "[201~0123456789012345678901234567890123456789", 0},
    {Step::resize, "", 20},
    {Step::take,
     "\x01\x1B[C\x1B"
     "d\x14",
     0},
    {Step::redraw, "", 0},
    {Step::take, "e\xCC\x81\xE4\xB8\xAD\xFF\r", 0},
    {Step::begin, "Enter [ 0 ] = ", 20},
    {Step::take, "\x04", 0},
};

struct Outcome {
    std::string screen;
    std::string lines;
    bool failed = false;  // a call failed (and was made again)
};

// Makes the step's call, the allocations armed for the editor's own alone.
void call(Editor& editor, const Step& step, Outcome& out) {
    struct Armed {
        Armed() { armed = true; }
        ~Armed() { armed = false; }
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;
    };
    Event event = Event::editing;
    {
        const Armed during;
        switch (step.call) {
            case Step::begin:
                editor.begin(step.bytes, step.columns, out.screen);
                break;
            case Step::take:
                event = editor.take(step.bytes, out.screen);
                break;
            case Step::resize:
                editor.resize(step.columns, out.screen);
                break;
            case Step::redraw:
                editor.redraw(out.screen);
                break;
        }
    }
    // Each step ends one line at most; what is typed after it is taken after the next prompt.
    if (event == Event::line) {
        out.lines += editor.line();
    } else if (event == Event::end_of_input) {
        out.lines += "<end>";
    }
}

Outcome run(std::size_t fail_at) {
    Outcome out;
    allocations = 0;
    failing = fail_at;
    Editor editor;
    for (const Step& step : session) {
        for (;;) {
            const std::string screen = out.screen;
            try {
                call(editor, step, out);
                break;
            } catch (const std::bad_alloc&) {
                out.failed = true;
                EXPECT_EQ(out.screen, screen) << "a failed call wrote on the screen";
                out.screen = screen;
                failing = 0;  // made again, with memory
            }
        }
    }
    return out;
}

TEST(LineEditMemory, EachAllocationFailedLeavesTheEditorAsItWas) {
    const Outcome expected = run(0);
    ASSERT_EQ(expected.lines, "13\n13 5,67 8\n9e\xCC\x81\xE4\xB8\xAD\xFF\n<end>");
    std::size_t failures = 0;
    for (std::size_t at = 1;; ++at) {
        SCOPED_TRACE("allocation " + std::to_string(at) + " failed");
        const Outcome outcome = run(at);
        if (!outcome.failed) {
            break;  // the session made fewer allocations than that
        }
        ++failures;
        EXPECT_EQ(outcome.lines, expected.lines);
        EXPECT_EQ(outcome.screen, expected.screen);
    }
    EXPECT_GT(failures, 20U);
}

}  // namespace
