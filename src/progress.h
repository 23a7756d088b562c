// The progress display: one status line on standard error while a long run
// is solving, for a user watching a terminal.
//
// The solver publishes where it is through progress_class and progress_size,
// which are plain relaxed atomic stores: no lock and no system call, so they
// may be called from anywhere in the search. The driver brackets the solving
// with progress_start and progress_stop. Between the two, a display thread
// redraws the line in place about ten times a second, once the run has been
// solving for the delay (1 second, or HUEWEAVER_PROGRESS_DELAY).
//
// Nothing at all is written to standard error unless it is a terminal, and
// standard output is never touched. The line is erased before progress_stop
// returns and when the run is interrupted (SIGINT, SIGTERM), so the terminal
// is left showing only what standard output wrote.
#ifndef HUEWEAVER_PROGRESS_H
#define HUEWEAVER_PROGRESS_H

// A new class is being searched: class_number counts from 1, and `coloured`
// nodes are in the classes already taken. Until the first call after
// progress_start the display shows class 1 with nothing coloured.
void progress_class(int class_number, long long coloured);

// The size of the class being searched for: the bound, or the size of the
// best set found so far. The display shows the last value published; 0 (the
// value after progress_start) shows none.
void progress_size(int size);

// Starts the display for a graph of node_count nodes, the time of the call
// being the start of the solving. Does nothing when standard error is not a
// terminal, when node_count < 1, or when the display can't be set up (no
// thread, no memory): the run then goes on without it. With a delay of 0 the
// first line is drawn before this returns. Must not be called again before
// progress_stop.
void progress_start(int node_count);

// Stops the display: the thread is joined, the line (if one is drawn) erased
// and the signal handlers of progress_start put back. Call it before anything
// more is printed, on every path after progress_start. Calling it without a
// display running does nothing.
void progress_stop();

// The delay before the first draw, in seconds, for the text of
// HUEWEAVER_PROGRESS_DELAY: a decimal number of seconds (digits, with an
// optional fraction: "0", "0.5", "2"). Null, or text of any other form, gives
// the default of 1 second; values above a million seconds are held at that.
double progress_delay(const char *text);

#endif
