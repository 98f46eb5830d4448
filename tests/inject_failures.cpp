// Preloaded into the program by the injection test: fails one call of the program's own, chosen
// by the environment, as the system would fail it, and counts the calls of each kind.
//
// What it is told and what it tells, the environment's names, the failures' and the counts
// line's fields, are in injection_protocol.h.
//
// Where counting starts: at this library's constructor. The library is C++ and needs the C++
// runtime, and the loader sets up a library's needs before the library itself: what the runtime
// takes for itself before the program starts (with libstdc++ its memory for throwing an
// exception where malloc fails) comes before, and is noted apart as "before B runtime R" in the
// counts. The program's own objects with storage are made when first used, in main, so that its
// first allocation is the first counted.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "injection_protocol.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

using injection::alloc_call;
using injection::poll_call;
using injection::read_call;
using injection::write_call;
using Kind = injection::Call;
constexpr int kinds = injection::call_kinds;

enum class Failure { none, error, short_count, zero_count, turned_away, exhausted };

struct Plan {
    Kind kind = injection::call_kinds;  // none
    unsigned long at = 0;
    Failure failure = Failure::none;
    int error = 0;
    int poll_error = 0;  // for a call turned away: the failure of the poll that waits for it
    const char* counts = nullptr;
};

Plan plan;
bool counting = false;  // from the constructor on
unsigned long calls[kinds] = {};
unsigned long before = 0;   // allocations before counting started
unsigned long runtime = 0;  // of those, the C++ runtime's
// After a read or a write turned away: the poll that waits for its descriptor fails.
bool poll_fails = false;
// Once memory is exhausted: the bytes that the program has freed since, which it may have again.
bool exhausted = false;
std::size_t freed = 0;

// Whether this call of `kind` is the one to fail; counts it.
bool fails(Kind kind) {
    if (!counting) {
        return false;
    }
    const unsigned long n = ++calls[kind];
    return kind == plan.kind && n == plan.at;
}

// The descriptor of each write, in turn, as digits: of the first ones, which a test's runs do not
// outnumber.
char write_fds[1024];

bool standard(int fd) {
    return fd >= 0 && fd <= 2;
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using ReadCall = ssize_t (*)(int, void*, std::size_t);
using WriteCall = ssize_t (*)(int, const void*, std::size_t);
using PollCall = int (*)(pollfd*, nfds_t, int);

ReadCall real_read() {
    static const auto real = next<ReadCall>("read");
    return real;
}
WriteCall real_write() {
    static const auto real = next<WriteCall>("write");
    return real;
}
PollCall real_poll() {
    static const auto real = next<PollCall>("poll");
    return real;
}

// -1 with the planned errno, or the size to pass on for a short count.
bool injected(Kind kind, std::size_t& size) {
    if (!fails(kind)) {
        return false;
    }
    if (plan.failure == Failure::short_count && size > 1) {
        size = 1;
        return false;
    }
    if (plan.failure == Failure::zero_count) {
        size = 0;
        return false;
    }
    if (plan.failure == Failure::turned_away) {
        poll_fails = true;
        errno = EAGAIN;
        return true;
    }
    if (plan.failure != Failure::error) {
        return false;
    }
    errno = plan.error;
    return true;
}

// Counted allocations: whether this one fails, out of memory.
bool out_of_memory(std::size_t size, void* caller) {
    if (!counting) {
        ++before;
        Dl_info where{};
        if (dladdr(caller, &where) != 0 && where.dli_fname != nullptr &&
            std::strstr(where.dli_fname, "libstdc++") != nullptr) {
            ++runtime;
            // Before this library's constructor: the plan is not read yet.
            return std::getenv(injection::runtime_short_variable) != nullptr;
        }
        return false;
    }
    if (fails(alloc_call)) {
        exhausted = plan.failure == Failure::exhausted;
        return plan.failure == Failure::exhausted || plan.failure == Failure::error;
    }
    if (exhausted) {
        if (size > freed) {
            return true;
        }
        freed -= size;
    }
    return false;
}

template <class Block>
Block* failed() {
    errno = ENOMEM;
    return nullptr;
}

void note_freed(void* block) {
    if (exhausted && block != nullptr) {
        freed += malloc_usable_size(block);
    }
}

unsigned long number(const char* text) {
    return text != nullptr ? std::strtoul(text, nullptr, 10) : 0;
}

__attribute__((constructor)) void start_counting() {
    static_cast<void>(real_read());
    static_cast<void>(real_write());
    static_cast<void>(real_poll());
    if (const char* kind = std::getenv(injection::call_variable)) {
        for (int k = 0; k < kinds; ++k) {
            if (std::strcmp(kind, injection::call_names[k]) == 0) {
                plan.kind = static_cast<Kind>(k);
            }
        }
    }
    plan.at = number(std::getenv(injection::at_variable));
    const struct {
        const char* name;
        Failure failure;
        int error;
        int poll_error;
    } failures[] = {
        {injection::failure::eintr, Failure::error, EINTR, 0},
        {injection::failure::eagain, Failure::error, EAGAIN, 0},
        {injection::failure::eio, Failure::error, EIO, 0},
        {injection::failure::enospc, Failure::error, ENOSPC, 0},
        {injection::failure::enomem, Failure::error, ENOMEM, 0},
        {injection::failure::short_count, Failure::short_count, 0, 0},
        {injection::failure::zero_count, Failure::zero_count, 0, 0},
        {injection::failure::stuck, Failure::turned_away, EAGAIN, ENOMEM},
        {injection::failure::busy, Failure::turned_away, EAGAIN, EAGAIN},
        {injection::failure::exhausted, Failure::exhausted, ENOMEM, 0},
    };
    if (const char* failure = std::getenv(injection::failure_variable)) {
        for (const auto& f : failures) {
            if (std::strcmp(failure, f.name) == 0) {
                plan.failure = f.failure;
                plan.error = f.error;
                plan.poll_error = f.poll_error;
            }
        }
    }
    plan.counts = std::getenv(injection::counts_variable);
    counting = true;
}

__attribute__((destructor)) void tell_counts() {
    if (plan.counts == nullptr) {
        return;
    }
    counting = false;
    char numbers[injection::fds_field][24];
    const unsigned long values[injection::fds_field] = {
        calls[read_call], calls[write_call], calls[poll_call], calls[alloc_call], before, runtime};
    for (int f = 0; f < injection::fds_field; ++f) {
        std::snprintf(numbers[f], sizeof numbers[f], "%lu", values[f]);
    }
    const char* fields[injection::counts_fields] = {numbers[0],
                                                    numbers[1],
                                                    numbers[2],
                                                    numbers[3],
                                                    numbers[4],
                                                    numbers[5],
                                                    calls[write_call] != 0 ? write_fds : "-"};
    char text[sizeof write_fds + 200];
    int size = 0;
    for (int f = 0; f < injection::counts_fields && size >= 0; ++f) {
        const int room = static_cast<int>(sizeof text) - size;
        const int written =
            std::snprintf(text + size, static_cast<std::size_t>(room), "%s%s %s", f == 0 ? "" : " ",
                          injection::counts_labels[f], fields[f]);
        size = written >= 0 && written < room ? size + written : -1;
    }
    if (size >= 0 && size + 1 < static_cast<int>(sizeof text)) {
        text[size++] = '\n';
    }
    const int file = open(plan.counts, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0 && size > 0) {
        static_cast<void>(real_write()(file, text, static_cast<std::size_t>(size)));
        close(file);
    }
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* data, std::size_t size) {
    if (standard(fd) && injected(read_call, size)) {
        return -1;
    }
    return real_read()(fd, data, size);
}

ssize_t __read_chk(int fd, void* data, std::size_t size, std::size_t room) {
    if (size > room) {
        std::abort();
    }
    return read(fd, data, size);
}

ssize_t write(int fd, const void* data, std::size_t size) {
    if (standard(fd) && counting && calls[write_call] < sizeof write_fds - 1) {
        write_fds[calls[write_call]] = static_cast<char>('0' + fd);
    }
    if (standard(fd) && injected(write_call, size)) {
        return -1;
    }
    return real_write()(fd, data, size);
}

int poll(pollfd* fds, nfds_t count, int timeout) {
    bool ours = false;
    for (nfds_t i = 0; i < count; ++i) {
        ours = ours || standard(fds[i].fd);
    }
    std::size_t unused = 0;
    if (ours && injected(poll_call, unused)) {
        return -1;
    }
    if (ours && poll_fails) {
        poll_fails = false;
        errno = plan.poll_error;
        return -1;
    }
    return real_poll()(fds, count, timeout);
}

int __poll_chk(pollfd* fds, nfds_t count, int timeout, std::size_t room) {
    if (count > room / sizeof(pollfd)) {
        std::abort();
    }
    return poll(fds, count, timeout);
}

void* malloc(std::size_t size) {
    if (out_of_memory(size, __builtin_return_address(0))) {
        return failed<void>();
    }
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    if (out_of_memory(count * size, __builtin_return_address(0))) {
        return failed<void>();
    }
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    if (out_of_memory(size, __builtin_return_address(0))) {
        return failed<void>();
    }
    const std::size_t had = block != nullptr ? malloc_usable_size(block) : 0;
    void* const moved = __libc_realloc(block, size);
    if (exhausted && moved != nullptr) {
        freed += had;
    }
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
    if (out_of_memory(size, __builtin_return_address(0))) {
        return failed<void>();
    }
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    if (out_of_memory(size, __builtin_return_address(0))) {
        return failed<void>();
    }
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    if (out_of_memory(size, __builtin_return_address(0))) {
        return ENOMEM;
    }
    void* const got = __libc_memalign(alignment, size);
    if (got == nullptr) {
        return ENOMEM;
    }
    *block = got;
    return 0;
}

void free(void* block) {
    note_freed(block);
    __libc_free(block);
}

}  // extern "C"
