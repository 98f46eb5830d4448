// The process's own console: the standard descriptors as byte source and sink, through the
// platform, and the memory held back for reporting a lack of it.
#include "process_streams.h"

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

#include "byte_stream.h"
#include "console.h"
#include "message.h"
#include "platform.h"
#include "stream_errors.h"
#include "text_in.h"
#include "text_out.h"

#include "line_editor.h"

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

// A read of standard input has failed, as errno tells.
input_failed input_failure() {
    return input_failed{failure("cannot read standard input")};
}

// The one owner of the terminal's open line, standard input and output both: the output's
// bytes go through it, and the input's. Where the line editor is wanted (decided once), the text
// written after the last line end, the open line, is held back: the editor draws it as its
// prompt. Anything else that is shown first, a message on standard error, the wait or the end of
// the process, calls show(), which writes it and gives the terminal back. Where the editor cannot
// take the terminal, nothing is held from then on, and the input is read as it comes.
class StandardStreams : public ByteSource, public ByteSink {
  public:
    StandardStreams() : editing_(line_editor::wanted()) {}
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;
    StandardStreams(StandardStreams&&) = delete;
    StandardStreams& operator=(StandardStreams&&) = delete;
    // What is held at the end of the process is shown then.
    ~StandardStreams() override {
        try {
            show();
        } catch (const output_failed&) {  // nobody left to tell
        }
    }

    void write(const char* data, std::size_t size) override {
        if (editing_) {
            hold(std::string_view(data, size));
        } else {
            write_all(data, size);
        }
    }

    std::size_t read(char* data, std::size_t size) override {
        if (editing_ && next_ == line_.size() && !read_edited()) {
            return 0;
        }
        if (!editing_) {
            show();
            const long got = platform::read_some(data, size);
            if (got < 0) {
                throw input_failure();
            }
            return static_cast<std::size_t>(got);
        }
        // The line handed on in as many reads as the room that they offer takes.
        const std::size_t given = std::min(size, line_.size() - next_);
        std::memcpy(data, line_.data() + next_, given);
        next_ += given;
        return given;
    }

    // Gives the terminal back if the editor has it, and writes what is held of the open line.
    void show() {
        if (!line_editor::give_back()) {
            open_line_.clear();
            throw output_failure();
        }
        show_held();
    }

  private:
    // A prompt is short: an open line longer than any (the output of a large polynomial, long
    // before its line ends) is written as it comes, so that what is held stays small, and the
    // editor's prompt is then only what follows it.
    void hold(std::string_view text) {
        const std::size_t line_end = text.rfind('\n');
        if (line_end != std::string_view::npos) {
            show_held();
            write_all(text.data(), line_end + 1);
            text.remove_prefix(line_end + 1);
        }
        if (open_line_.size() + text.size() > most_held) {
            show_held();
            write_all(text.data(), text.size());
        } else {
            open_line_.append(text);
        }
    }
    static constexpr std::size_t most_held = 4096;

    // Writes the open line held, the terminal kept.
    void show_held() {
        if (!open_line_.empty()) {
            std::string text;
            text.swap(open_line_);
            write_all(text.data(), text.size());
        }
    }

    // The next line from the editor, with the open line as its prompt: false at the end of the
    // input. The open line is the editor's once it has been asked to draw it.
    bool read_edited() {
        line_editor::Read got = line_editor::Read::unavailable;
        try {
            got = line_editor::read_line(open_line_, line_);
        } catch (...) {
            open_line_.clear();
            throw;
        }
        if (got == line_editor::Read::unavailable) {
            editing_ = false;
            return true;
        }
        open_line_.clear();
        switch (got) {
            case line_editor::Read::line:
                next_ = 0;
                return true;
            case line_editor::Read::ended:
                return false;
            case line_editor::Read::failed:
                throw input_failure();
            default:
                throw output_failure();
        }
    }

    static void write_all(const char* data, std::size_t size) {
        if (!platform::write_all(data, size)) {
            throw output_failure();
        }
    }

    bool editing_;  // whether lines are read through the editor: false is the one "no editor"
    std::string open_line_;
    std::string line_;
    std::size_t next_ = 0;  // in line_, the first byte not handed on
};

// Standard error for the messages, which shows the output's open line first and gives the
// terminal back, so that a message follows it as it would where nothing is held. A failure to
// write it is not told here, in the middle of a message: the output's next write finds it.
class ErrorsAfterOutput : public std::streambuf {
  public:
    ErrorsAfterOutput(std::streambuf* errors, StandardStreams& streams)
        : errors_(errors), streams_(streams) {}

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
            streams_.show();
        } catch (const output_failed&) {
        }
    }

    std::streambuf* errors_;
    StandardStreams& streams_;
};

StandardStreams& standard_streams() {
    static StandardStreams streams;
    return streams;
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
    standard_streams().show();  // the terminal given back to the wait
    const platform::Wait wait = platform::wait_for_key([&out](std::string_view text) {
        out << text;
        out.flush();
        standard_streams().show();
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
    StandardStreams& streams = standard_streams();
    // Reads and writes of a megabyte: a file of coefficients costs few system calls, and the
    // output is flushed before each read only as often.
    static TextOut out(streams, std::size_t{1} << 20);
    static TextIn in(streams, std::size_t{1} << 20);
    static Console console = [&streams] {
        in.tie(&out);
        static ErrorsAfterOutput errors_buffer(platform::error_stream().rdbuf(), streams);
        static std::ostream errors(&errors_buffer);
        return Console{in, out, errors, platform::one_terminal(),
                       platform::input_can_end_on_a_prompt_line()};
    }();
    return console;
}
