// The platform's part of the console: the standard descriptors and the wait for a key.
#ifndef POLYNOM_CONSOLE_H
#define POLYNOM_CONSOLE_H

class TextOut;

// Sets the process up for a run; called once, first thing.
void prepare_process();

// When standard input is an interactive terminal or console: writes
// "Press any key to continue . . . " to `out` and waits for one key press, which is not echoed
// and needs no Enter. Keys typed before the prompt do not count. Does nothing for a pipe or file.
void wait_for_key(TextOut& out);

#endif  // POLYNOM_CONSOLE_H
