// The process's own console: the standard descriptors as byte source and sink, through the
// platform, and the memory held back for reporting a lack of it.
#include "standard_console.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "console.h"
#include "message.h"
#include "platform.h"
#include "text_stream.h"

#if defined(POLYNOM_LINE_EDITING)
#include "line_editor.h"
#endif

namespace {

constexpr const char* reader_quit = "cannot write standard output: the program reading it has quit";

std::string failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A write of standard output has failed, as errno and the platform tell.
output_failed output_failure() {
    return output_failed{platform::reader_has_quit() ? reader_quit
                                                     : failure("cannot write standard output")};
}

class StandardOutput : public ByteSink {
  public:
    StandardOutput() = default;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;
    StandardOutput(StandardOutput&&) = delete;
    StandardOutput& operator=(StandardOutput&&) = delete;
    // What is held at the end of the process is shown then.
    ~StandardOutput() override {
        try {
            show_open_line();
        } catch (const output_failed&) {  // nobody left to tell
        }
    }

    void write(const char* data, std::size_t size) override {
#if defined(POLYNOM_LINE_EDITING)
        if (holding()) {
            hold(data, size);
            return;
        }
#endif
        write_all(data, size);
    }

    // Whether the open line is held for the line editor: it is wanted, and not found lacking.
    [[nodiscard]] bool holding() const {
#if defined(POLYNOM_LINE_EDITING)
        return held_ && line_editor::wanted();
#else
        return false;
#endif
    }

    // The text written on the open line and not yet shown, where the line editor is wanted.
    [[nodiscard]] std::string_view open_line() const {
        return open_line_;
    }
    // The line editor has shown the open line.
    void open_line_shown() {
        open_line_.clear();
    }
    // Writes the open line, if it is held.
    void show_open_line() {
        if (!open_line_.empty()) {
            std::string text;
            text.swap(open_line_);
            write_all(text.data(), text.size());
        }
    }
    // The line editor cannot be set up: nothing is held from now on, and the input is read as it
    // comes.
    void stop_holding() {
        held_ = false;
        show_open_line();
    }

  private:
#if defined(POLYNOM_LINE_EDITING)
    // For the line editor, the text after the last line end is held back: the editor shows it as
    // its prompt, and anything else written first shows it.
    // A prompt is short: an open line longer than any (the output of a large polynomial, long
    // before its line ends) is written as it comes, so that what is held stays small, and the
    // editor's prompt is then only what follows it.
    void hold(const char* data, std::size_t size) {
        const std::string_view text(data, size);
        const std::size_t line_end = text.rfind('\n');
        if (line_end != std::string_view::npos) {
            show_open_line();
            write_all(data, line_end + 1);
            hold(data + line_end + 1, size - line_end - 1);
        } else if (open_line_.size() + size > most_held) {
            show_open_line();
            write_all(data, size);
        } else {
            open_line_.append(text);
        }
    }
    static constexpr std::size_t most_held = 4096;
#endif

    static void write_all(const char* data, std::size_t size) {
        while (size != 0) {
            const long put = platform::write_some(data, size);
            if (put <= 0) {
                throw output_failure();
            }
            data += put;
            size -= static_cast<std::size_t>(put);
        }
    }

    std::string open_line_;
    bool held_ = true;
};

class StandardInput : public ByteSource {
  public:
    explicit StandardInput(StandardOutput& out) : out_(out) {}

    std::size_t read(char* data, std::size_t size) override {
#if defined(POLYNOM_LINE_EDITING)
        if (out_.holding()) {
            return read_edited(data, size);
        }
#endif
        out_.show_open_line();
        const long got = platform::read_some(data, size);
        if (got < 0) {
            throw input_failed(failure("cannot read standard input"));
        }
        return static_cast<std::size_t>(got);
    }

  private:
#if defined(POLYNOM_LINE_EDITING)
    // A line at a time from the line editor, with the open line as its prompt; the line is
    // handed on in as many reads as the room that they offer takes.
    std::size_t read_edited(char* data, std::size_t size) {
        if (next_ == line_.size()) {
            switch (line_editor::read_line(out_.open_line(), line_, platform::write_some)) {
                case line_editor::Read::line:
                    out_.open_line_shown();
                    next_ = 0;
                    break;
                case line_editor::Read::ended:
                    out_.open_line_shown();
                    return 0;
                case line_editor::Read::failed:
                    out_.open_line_shown();
                    throw input_failed(failure("cannot read standard input"));
                case line_editor::Read::not_shown:
                    out_.open_line_shown();
                    throw output_failure();
                case line_editor::Read::unavailable:
                    out_.stop_holding();
                    return read(data, size);
            }
        }
        const std::size_t given = std::min(size, line_.size() - next_);
        std::memcpy(data, line_.data() + next_, given);
        next_ += given;
        return given;
    }

    std::string line_;
    std::size_t next_ = 0;  // in line_, the first byte not handed on
#endif
    StandardOutput& out_;
};

#if defined(POLYNOM_LINE_EDITING)
// Standard error for the messages, which shows the output's open line first, so that a message
// follows it as it would where nothing is held. A failure to write it is not told here, in the
// middle of a message: the output's next write finds it.
class ErrorsAfterOutput : public std::streambuf {
  public:
    ErrorsAfterOutput(std::streambuf* errors, StandardOutput& out) : errors_(errors), out_(out) {}

  protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        show_output();
        return errors_->sputn(data, size);
    }
    int_type overflow(int_type c) override {
        show_output();
        return traits_type::eq_int_type(c, traits_type::eof())
                   ? traits_type::not_eof(c)
                   : errors_->sputc(traits_type::to_char_type(c));
    }
    int sync() override { return errors_->pubsync(); }

  private:
    void show_output() {
        try {
            out_.show_open_line();
        } catch (const output_failed&) {
        }
    }

    std::streambuf* errors_;
    StandardOutput& out_;
};
#endif

StandardOutput& standard_output() {
    static StandardOutput sink;
    return sink;
}

// Memory held back for the moment when memory runs out: given back then, so that the failure
// can still be thrown (the exception object needs memory too) and reported. It is what keeps a
// run that starts with barely the memory to load (ulimit -v a little above that) from aborting:
// there the C++ runtime has not had the memory that it keeps for throwing, and the first failed
// allocation, a console buffer's, could not be thrown. The end-to-end test of a start short of
// memory goes red without it, and so does the injection test that runs out of memory at each
// allocation in turn with the runtime's own memory for throwing gone.
// It comes from malloc: a nothrow new that fails throws inside, which with no memory for the
// exception ends the process.
struct Free {
    void operator()(void* block) const {
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
        std::free(block);
    }
};
std::unique_ptr<void, Free> memory_reserve;

void release_memory_reserve() {
    memory_reserve.reset();
    std::set_new_handler(nullptr);  // the request is tried once more, then fails as usual
}

}  // namespace

bool prepare_process() {
    platform::set_up_process();
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    memory_reserve.reset(std::malloc(std::size_t{64} << 10));
    if (!memory_reserve) {
        return false;
    }
    std::set_new_handler(release_memory_reserve);
    return true;
}

void wait_for_key(TextOut& out) {
    out.flush();
    const platform::Wait wait = platform::wait_for_key([&out](std::string_view text) {
        out << text;
        out.flush();
        standard_output().show_open_line();
    });
    if (wait.waited) {
        out.endl();
    }
    if (wait.restore_error != 0) {
        errno = wait.restore_error;
        const std::string what = failure("cannot set the terminal back");
        report(standard_console(), Message{what});
    }
}

Console& standard_console() {
    StandardOutput& sink = standard_output();
    static StandardInput source(sink);
    // Reads and writes of a megabyte: a file of coefficients costs few system calls, and the
    // output is flushed before each read only as often.
    static TextOut out(sink, std::size_t{1} << 20);
    static TextIn in(source, std::size_t{1} << 20);
    static Console console = [&sink] {
        in.tie(&out);
#if defined(POLYNOM_LINE_EDITING)
        static ErrorsAfterOutput errors_buffer(platform::error_stream().rdbuf(), sink);
        static std::ostream errors(&errors_buffer);
#else
        std::ostream& errors = platform::error_stream();
#endif
        return Console{in, out, errors, platform::one_terminal(),
                       platform::input_can_end_on_a_prompt_line()};
    }();
    return console;
}
