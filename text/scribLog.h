// Log lines of the text library, written through one replaceable sink so tests can read them.
#pragma once

#include <functional>

#include "base/hstring.h"

namespace scrib
{

enum class LogLevel
{
    Debug = 1,
    Plain = 2,
    Warning = 3,
    Error = 4
};

using LogSink = std::function<void(LogLevel level, const stratum::String& tag, const stratum::String& text)>;

// Replaces the sink; an empty sink restores the default output. Returns the previous sink.
LogSink setLogSink(LogSink sink);

void logPlain(const stratum::String& tag, const stratum::String& text);
void logWarning(const stratum::String& tag, const stratum::String& text);
void logError(const stratum::String& tag, const stratum::String& text);
void logDebug(const stratum::String& tag, const stratum::String& text);

} // namespace scrib
