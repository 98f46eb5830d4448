// The process's own console: standard input, output and error as the streams that the dialogue
// runs on, whichever system it runs on.
#ifndef POLYNOM_STANDARD_CONSOLE_H
#define POLYNOM_STANDARD_CONSOLE_H

struct Console;

// Sets the process up for a run; called once, first thing. False when there is not even the
// memory to start.
bool prepare_process();

// The process's own console: standard input, output and error.
Console& standard_console();

#endif  // POLYNOM_STANDARD_CONSOLE_H
