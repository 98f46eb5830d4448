// The platform: what each system supplies under the console, declared once and defined in one
// file for each, of which the build takes the one that fits: platform_posix.cpp for a POSIX
// terminal, platform_windows.cpp for a Windows console. It needs nothing of the program. Besides
// them, only the line editor's drivers (line_editor_posix.cpp, through posix_io.h as the POSIX
// platform, and line_editor_windows.cpp) and --help's pointer to the manual in main.cpp know
// which system they run on; what the portable code assumes of the systems, the sizes of their
// memory pages, is stated here.
#ifndef POLYNOM_PLATFORM_H
#define POLYNOM_PLATFORM_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The page that the console streams place their buffers in, so that the kernel copies them to and
// from a file at its fastest: 4 KiB, the least page of the systems the program runs on (x86-64 and
// arm64, Linux and Windows), whose larger pages are multiples of it. On a system whose least page
// is larger, a buffer may be copied more slowly; never wrongly.
inline constexpr std::size_t page_size = 4096;

// The huge page that large coefficient arrays are aligned to and offered for: 2 MiB, that of
// x86-64 and of arm64 with 4 KiB pages. Where the system's is another, or it has none, the offer
// backs fewer pages or none with huge ones, and a block costs no more memory than its size.
inline constexpr std::size_t huge_page_size = std::size_t{2} << 20;

// Reads at most `size` bytes of standard input, waiting as a blocking read waits: the count, 0 at
// the end of the input, or -1 with errno telling the failure. An interrupted read, or one that a
// non-blocking descriptor turned away, has been tried again. A Windows console is read as the
// text typed, handed on as UTF-8.
long read_some(char* data, std::size_t size);

// Writes all of `size` bytes to standard output, each write retried as read_some's read is:
// true, or false with errno telling the failure (what was written before it stays written).
bool write_all(const char* data, std::size_t size);

// Whether standard input, output and error are one terminal, which echoes what is typed.
bool one_terminal();

// Whether the end of the input can be typed on a prompt's line and leave it open there (Ctrl-D
// on a terminal), so that a message after it needs a line of its own.
bool input_can_end_on_a_prompt_line();

// Whether the write that has just failed found the program reading the output gone, where the
// system lets a write fail so rather than end the process.
bool reader_has_quit();

// The process's own set-up for a run, called once, first thing.
void set_up_process();

// Asks the system to back [block, block + bytes), whole huge pages aligned to one, with huge
// pages where it has them (Linux's transparent huge pages); elsewhere it does nothing.
void offer_huge_pages(void* block, std::size_t bytes);

// The program's arguments after its name, as UTF-8 text: on Windows taken from the wide command
// line, so that text the code page cannot show arrives as typed.
std::vector<std::string> arguments(int argc, char* argv[]);

// Standard error for the messages: the bytes as they are (on POSIX each write retried as
// write_all's are), or on a Windows console the characters that their UTF-8 spells, whatever
// the console's code page.
std::ostream& error_stream();

// What the wait shows, on every platform.
inline constexpr std::string_view wait_text = "Press any key to continue . . . ";

// What the wait did: whether it waited (not for a pipe or a file), and, where the terminal's
// settings could not be put back after it, the errno of that failure (0 otherwise).
struct Wait {
    bool waited = false;
    int restore_error = 0;
};

// When standard input is an interactive terminal or console: sets it to take single keys unechoed
// (no Enter needed), drops the keys typed so far, calls `show` with wait_text to put the text on
// the screen, and waits for one key press; the terminal's settings come back however the wait
// ends, `show` throwing included. Keys typed before the text shows do not count. For a pipe or a
// file it does nothing.
Wait wait_for_key(const std::function<void(std::string_view)>& show);

}  // namespace platform

#endif  // POLYNOM_PLATFORM_H
