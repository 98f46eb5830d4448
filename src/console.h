// The platform: the process's standard descriptors as the console's byte source and sink, the
// wait for a key, and the process's set-up. The only place that knows which system it runs on.
#ifndef POLYNOM_CONSOLE_H
#define POLYNOM_CONSOLE_H

struct Console;
class TextOut;

// The process's own console: standard input, output and error.
Console& standard_console();

// Sets the process up for a run; called once, first thing. False when there is not even the
// memory to start.
bool prepare_process();

// When standard input is an interactive terminal or console: writes
// "Press any key to continue . . . " to `out` and waits for one key press, which is not echoed
// and needs no Enter. Keys typed before the prompt do not count. Does nothing for a pipe or file.
void wait_for_key(TextOut& out);

#endif  // POLYNOM_CONSOLE_H
