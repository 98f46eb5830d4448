// The process's own console: the standard descriptors as byte source and sink, through the
// platform, and the memory held back for reporting a lack of it.
#include "standard_console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "console.h"
#include "platform.h"
#include "text_stream.h"

namespace {

constexpr const char* reader_quit = "cannot write standard output: the program reading it has quit";

std::string failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

class StandardInput : public ByteSource {
  public:
    std::size_t read(char* data, std::size_t size) override {
        const long got = platform::read_some(data, size);
        if (got < 0) {
            throw input_failed(failure("cannot read standard input"));
        }
        return static_cast<std::size_t>(got);
    }
};

class StandardOutput : public ByteSink {
  public:
    void write(const char* data, std::size_t size) override {
        while (size != 0) {
            const long put = platform::write_some(data, size);
            if (put <= 0) {
                throw output_failed(platform::reader_has_quit()
                                        ? reader_quit
                                        : failure("cannot write standard output"));
            }
            data += put;
            size -= static_cast<std::size_t>(put);
        }
    }
};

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
    const bool waited = platform::wait_for_key([&out](std::string_view text) {
        out << text;
        out.flush();
    });
    if (waited) {
        out.endl();
    }
}

Console& standard_console() {
    static StandardInput source;
    static StandardOutput sink;
    // Reads and writes of a megabyte: a file of coefficients costs few system calls, and the
    // output is flushed before each read only as often.
    static TextOut out(sink, std::size_t{1} << 20);
    static TextIn in(source, std::size_t{1} << 20);
    static Console console = [] {
        in.tie(&out);
        return Console{in, out, platform::error_stream(), platform::one_terminal(),
                       platform::input_can_end_on_a_prompt_line()};
    }();
    return console;
}
