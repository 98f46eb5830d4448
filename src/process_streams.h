// The process's own console: standard input, output and error as the streams that the dialogue
// runs on, whichever system it runs on.
#ifndef POLYNOM_PROCESS_STREAMS_H
#define POLYNOM_PROCESS_STREAMS_H

struct Console;
class TextOut;

// Sets the process up for a run; called once, first thing. False when there is not even the
// memory to start.
bool prepare_process();

// The process's own console: standard input, output and error.
Console& standard_console();

// When standard input is an interactive terminal or console: shows the wait's text on `out` and
// waits for one key press, then ends the line; where the terminal's settings could not be put
// back, says so in a message, the run's status unchanged. Does nothing for a pipe or a file.
void wait_for_key(TextOut& out);

#endif  // POLYNOM_PROCESS_STREAMS_H
