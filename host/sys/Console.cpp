// ANSI console colours on a terminal, and the debugger output sink.
#include "host/sys/Console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace host::sys
{

namespace
{

// Writes colour sequences to standard output when it is a terminal, registering an exit handler
// with the first one, and passes debug text to a replaceable sink.
const char* const resetSequence = "\x1b[0m";
std::atomic<DebugOutputSink> debugSink{nullptr};
std::atomic<bool> resetRegistered{false};

void resetConsoleColour()
{
    std::fputs(resetSequence, stdout);
    std::fflush(stdout);
}

} // namespace

const char* consoleColourSequence(ConsoleColour colour)
{
    switch (colour)
    {
    case ConsoleColour::Red:
        return "\x1b[91m";
    case ConsoleColour::Yellow:
        return "\x1b[93m";
    case ConsoleColour::Green:
        return "\x1b[92m";
    case ConsoleColour::White:
        break;
    }
    return "\x1b[97m";
}

bool consoleIsTerminal()
{
    return isatty(fileno(stdout)) == 1;
}

void setConsoleColour(ConsoleColour colour)
{
    if (!consoleIsTerminal())
    {
        return;
    }
    // exchange() returns the old value, so a single caller registers the handler even when threads
    // race here.
    if (!resetRegistered.exchange(true))
    {
        std::atexit(resetConsoleColour);
    }
    std::fputs(consoleColourSequence(colour), stdout);
}

void debugOutput(const std::string& text)
{
    // Loaded once, so the pointer tested is the one called, even if the sink is replaced
    // meanwhile.
    if (DebugOutputSink sink = debugSink.load())
    {
        sink(text);
    }
}

void setDebugOutputSink(DebugOutputSink sink)
{
    debugSink.store(sink);
}

} // namespace host::sys
