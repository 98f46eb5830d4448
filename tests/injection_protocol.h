// What the failure library preloaded into the program (inject_failures.cpp) and the test that
// drives it (injection_test.cpp) agree on: the environment that tells the library what to fail,
// the names of the failures, and the counts line that the library writes as the program exits.
// Plain constants alone: the library includes this too, and takes nothing from the C++ runtime
// before main.
//
// The environment:
//   POLYNOM_INJECT_CALL           a kind of call (call_names): read, write or poll on standard
//                                 input, output or error (descriptors 0 to 2), or alloc (malloc
//                                 and its kin: operator new and the runtime's exceptions take
//                                 their memory from these)
//   POLYNOM_INJECT_AT             k: the k-th such call of the run fails, counted from 1
//   POLYNOM_INJECT_FAILURE        how it fails (the failure namespace below)
//   POLYNOM_INJECT_COUNTS         a file that gets the counts line as the program exits
//   POLYNOM_INJECT_RUNTIME_SHORT  when set, the allocations that the C++ runtime makes before the
//                                 program starts fail
//
// The counts line: one line of labelled fields, each a label, a space and its value, the fields
// separated by spaces; a reader finds a field by its label, not by its place.
//   read R       the reads on descriptors 0 to 2 that the run made
//   write W      the writes on descriptors 0 to 2
//   poll P       the polls that watched one of them
//   alloc A      the allocations from the library's constructor on
//   before B     the allocations before it (the C++ runtime's set-up among them)
//   runtime R    of those, the ones that the C++ runtime made for itself
//   fds D        the descriptor of each write in turn, a digit each, or "-" for no write
#ifndef POLYNOM_TESTS_INJECTION_PROTOCOL_H
#define POLYNOM_TESTS_INJECTION_PROTOCOL_H

namespace injection {

constexpr const char call_variable[] = "POLYNOM_INJECT_CALL";
constexpr const char at_variable[] = "POLYNOM_INJECT_AT";
constexpr const char failure_variable[] = "POLYNOM_INJECT_FAILURE";
constexpr const char counts_variable[] = "POLYNOM_INJECT_COUNTS";
constexpr const char runtime_short_variable[] = "POLYNOM_INJECT_RUNTIME_SHORT";

// The kinds of call, in the order of call_names; the first four fields of the counts line.
enum Call { read_call, write_call, poll_call, alloc_call, call_kinds };
constexpr const char* call_names[call_kinds] = {"read", "write", "poll", "alloc"};

// The failures, as POLYNOM_INJECT_FAILURE names them.
namespace failure {
// For a read or a write: -1 with that errno, nothing read or written.
constexpr const char eintr[] = "EINTR";
constexpr const char eagain[] = "EAGAIN";
constexpr const char eio[] = "EIO";
constexpr const char enospc[] = "ENOSPC";
// For a poll (EINTR too) or an allocation: the k-th alone fails.
constexpr const char enomem[] = "ENOMEM";
// For a read or a write: one byte read or written of those asked.
constexpr const char short_count[] = "short";
// For a read or a write: none of them, the call returns 0.
constexpr const char zero_count[] = "zero";
// For a read or a write: EAGAIN, and the next poll on a standard descriptor (the one that waits
// for it to be ready) fails with ENOMEM ("stuck") or with EAGAIN, as POSIX allows ("busy").
constexpr const char stuck[] = "stuck";
constexpr const char busy[] = "busy";
// For an allocation: memory runs out at the k-th; from there on an allocation is had only out of
// what the program has freed since, as when the address space is full.
constexpr const char exhausted[] = "exhausted";
}  // namespace failure

// The fields of the counts line, in the order that the library writes them.
enum CountsField {
    read_field,
    write_field,
    poll_field,
    alloc_field,
    before_field,
    runtime_field,
    fds_field,
    counts_fields
};
constexpr const char* counts_labels[counts_fields] = {"read",   "write",   "poll", "alloc",
                                                      "before", "runtime", "fds"};

}  // namespace injection

#endif
