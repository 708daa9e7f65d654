// Termination requests from outside (SIGTERM, SIGINT): the first asks the game to end cleanly, the second ends it.
#pragma once

namespace host::sys
{

// Called in the signal handler on the first request: may only do what is safe there (set flags, arm a hook).
using InterruptFunction = void (*)();

// Handles SIGTERM and SIGINT from now on (and keeps the window library from taking them over): the first signal is
// remembered and the interrupt function, when given, called; a second one ends the process at once, killed by
// that signal. The calling thread handles them: one that lands on another thread is passed on to it.
void handleTerminationSignals(InterruptFunction interrupt = nullptr);
// The first termination signal received, 0 while none came.
int terminationSignal();
// "SIGTERM", "SIGINT", else "signal".
const char* signalName(int number);

} // namespace host::sys
