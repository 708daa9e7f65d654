// The process log: console and debugger lines, the segmented log file and the callback.
#include "base/hlog.h"

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hmutex.h"
#include "host/sys/Console.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace stratum
{

namespace
{

const long long segmentLimit = 0x20000;

struct LogState
{
    String logFilename;
    String logExtension;
    int segmentIndex = 0;
    harray<String> tagFilter;
    std::atomic<bool> debugMode{false};
    Mutex logMutex{""};
    Log::Callback callback = nullptr;
};

// Never destroyed: threads and globals may still log while the process exits.
LogState& state()
{
    static LogState* instance = new LogState;
    return *instance;
}

bool writeFormattedLine(const String& tag, const char* prefix, int level, const char* format, va_list args)
{
    return Log::write(tag, String(prefix) + vformat(format, args), level);
}

} // namespace

bool Log::write(const String& tag, const String& text, int level)
{
    LogState& log = state();
    if (level == DEBUG && !log.debugMode.load())
    {
        return false;
    }
    // Filtered before the mutex, so that even a callback may test a filtered line harmlessly.
    if (!tag.empty() && !log.tagFilter.empty() && !log.tagFilter.contains(tag))
    {
        return false;
    }
    Mutex::ScopeLock lock(&log.logMutex);
    printToConsole(tag, text, level);
    if (!log.logFilename.empty())
    {
        try
        {
            File file;
            file.open(currentSegmentFilename(), File::APPEND);
            file.writeLine(tag.empty() ? text : "[" + tag + "] " + text);
            file.close();
        }
        catch (_Exception& e)
        {
            printToConsole("FATAL", e.getMessage(), ERROR);
        }
    }
    if (log.callback)
    {
        try
        {
            log.callback(tag, text);
        }
        catch (_Exception& e)
        {
            printToConsole("FATAL", e.getMessage(), ERROR);
            throw _Exception(e);
        }
    }
    return true;
}

bool Log::writePlain(const String& tag, const String& text)
{
    return write(tag, text, PLAIN);
}

bool Log::error(const String& tag, const String& text)
{
    return write(tag, "ERROR: " + text, ERROR);
}

bool Log::warning(const String& tag, const String& text)
{
    return write(tag, "WARNING: " + text, WARNING);
}

bool Log::debug(const String& tag, const String& text)
{
    return write(tag, "DEBUG: " + text, DEBUG);
}

bool Log::writeFormatted(const String& tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool written = writeFormattedLine(tag, "", PLAIN, format, args);
    va_end(args);
    return written;
}

bool Log::errorFormatted(const String& tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool written = writeFormattedLine(tag, "ERROR: ", ERROR, format, args);
    va_end(args);
    return written;
}

bool Log::warningFormatted(const String& tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool written = writeFormattedLine(tag, "WARNING: ", WARNING, format, args);
    va_end(args);
    return written;
}

bool Log::debugFormatted(const String& tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool written = writeFormattedLine(tag, "DEBUG: ", DEBUG, format, args);
    va_end(args);
    return written;
}

void Log::setFilename(const String& filename)
{
    LogState& log = state();
    String normalised = filename.empty() ? String() : Path::normalise(filename);
    Mutex::ScopeLock lock(&log.logMutex);
    log.logFilename = normalised;
    if (normalised.empty())
    {
        return;
    }
    Directory::remove(filename + ".hlog");
    File::createNew(normalised);
    log.logExtension = Path::extensionOf(filename);
}

void Log::mergeSegments()
{
    LogState& log = state();
    Mutex::ScopeLock lock(&log.logMutex);
    if (log.logFilename.empty() || !File::exists(log.logFilename))
    {
        return;
    }
    File merged;
    merged.open(log.logFilename, File::WRITE);
    for (int index = 0; index <= log.segmentIndex; ++index)
    {
        String segment = segmentFilename(index);
        String text = File::exists(segment)
                          ? File::readText(segment, "")
                          : "\n[ERROR]\n\nLog segment file '" + segment + "' not found!!\n\n[-----]\n\n";
        merged.writeBytes(text.data(), static_cast<int>(text.size()));
    }
    merged.close();
    Directory::remove(log.logFilename + ".hlog");
    log.segmentIndex = 0;
}

String Log::segmentFilename(int index)
{
    LogState& log = state();
    return Path::join(log.logFilename + ".hlog", String(index) + "." + log.logExtension);
}

String Log::currentSegmentFilename()
{
    LogState& log = state();
    String folder = log.logFilename + ".hlog";
    if (!Directory::exists(folder, true))
    {
        Directory::create(folder);
    }
    String name = segmentFilename(log.segmentIndex);
    if (File::getInfo(name).size > segmentLimit)
    {
        ++log.segmentIndex;
        name = segmentFilename(log.segmentIndex);
        File::createNew(name);
    }
    return name;
}

void Log::printToConsole(const String& tag, const String& text, int level)
{
    setConsoleColour(level);
    String line = tag.empty() ? text : "[" + tag + "] " + text;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    host::sys::debugOutput(line + "\n");
}

void Log::setConsoleColour(int level)
{
    switch (level)
    {
    case ERROR:
        host::sys::setConsoleColour(host::sys::ConsoleColour::Red);
        break;
    case WARNING:
        host::sys::setConsoleColour(host::sys::ConsoleColour::Yellow);
        break;
    case DEBUG:
        host::sys::setConsoleColour(host::sys::ConsoleColour::Green);
        break;
    default:
        host::sys::setConsoleColour(host::sys::ConsoleColour::White);
        break;
    }
}

void Log::setCallback(Callback callback)
{
    LogState& log = state();
    Mutex::ScopeLock lock(&log.logMutex);
    log.callback = callback;
}

void Log::setTagFilter(const harray<String>& tags)
{
    state().tagFilter = tags;
}

void Log::setDebugMode(bool enabled)
{
    state().debugMode.store(enabled);
}

bool Log::isDebugMode()
{
    return state().debugMode.load();
}

} // namespace stratum
