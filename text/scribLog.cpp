// Log lines of the text library.
#include "text/scribLog.h"

#include <cstdio>

namespace scrib
{

namespace
{

// The four level functions hand their tag and text to write, which passes them to the one shared
// sink if it is set and otherwise prints to stderr.
LogSink& sink()
{
    // Built on the first call, so a line logged during another file's static initialization still
    // finds a constructed, empty sink.
    static LogSink current;
    return current;
}

void write(LogLevel level, const stratum::String& tag, const stratum::String& text)
{
    if (sink())
    {
        sink()(level, tag, text);
        return;
    }
    // Debug lines are dropped: nothing turns the log's debug switch on.
    if (level == LogLevel::Debug)
    {
        return;
    }
    const char* prefix = level == LogLevel::Warning ? "WARNING: " : level == LogLevel::Error ? "ERROR: " : "";
    std::fprintf(stderr, "[%s] %s%s\n", tag.c_str(), prefix, text.c_str());
}

} // namespace

LogSink setLogSink(LogSink newSink)
{
    // The old sink is moved out before the slot is overwritten, so the caller can put it back
    // later.
    LogSink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

void logPlain(const stratum::String& tag, const stratum::String& text)
{
    write(LogLevel::Plain, tag, text);
}

void logWarning(const stratum::String& tag, const stratum::String& text)
{
    write(LogLevel::Warning, tag, text);
}

void logError(const stratum::String& tag, const stratum::String& text)
{
    write(LogLevel::Error, tag, text);
}

void logDebug(const stratum::String& tag, const stratum::String& text)
{
    write(LogLevel::Debug, tag, text);
}

} // namespace scrib
