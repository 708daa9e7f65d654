// Console text colours and the debugger output channel.
#pragma once

#include <string>

namespace host::sys
{

// The bright colours the log uses for its levels.
enum class ConsoleColour
{
    Red,
    Yellow,
    Green,
    White,
};

// The terminal escape sequence that selects the colour.
const char* consoleColourSequence(ConsoleColour colour);
// Whether standard output is a terminal (colour sequences are only written to one).
bool consoleIsTerminal();
// Selects the colour for the following standard-output text when it goes to a terminal; the
// terminal's own colours come back when the process exits.
void setConsoleColour(ConsoleColour colour);

// Receives the lines sent to the debugger; tests and tools install one to see them.
using DebugOutputSink = void (*)(const std::string& text);
// Sends a text to the debugger output. Linux debuggers have no such channel, so without an
// installed sink the text goes nowhere (the same line already went to the console).
void debugOutput(const std::string& text);
// nullptr removes the sink.
void setDebugOutputSink(DebugOutputSink sink);

} // namespace host::sys
