// The process log: console and debugger lines, the segmented log file and the callback.
#include "base/hlog.h"

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hmutex.h"
#include "host/sys/Console.h"
#include "host/sys/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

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
    // Set by a failed write to the log file, so the console tells of it once, not once per line.
    bool fileFailing = false;
    Log::Callback callback = nullptr;
};

// Never destroyed: threads and globals may still log while the process exits.
LogState& state()
{
    static LogState* instance = new LogState;
    return *instance;
}

// The line is flushed before the file closes, so that a full disk fails this line instead of passing unnoticed.
void appendLine(const String& path, const String& line)
{
    const String text = line + "\n";
    std::unique_ptr<host::sys::File> file = host::sys::File::open(path, "ab");
    if (!file)
    {
        throw _FileCouldNotOpenException(path, false, __FILE__, __LINE__);
    }
    errno = 0;
    if (file->write(text.data(), text.size()) != text.size() || !file->flush())
    {
        const int error = errno;
        throw _Exception("'" + path + "' could not be written! System error: " + std::strerror(error), __FILE__,
                         __LINE__);
    }
}

_Exception cannotBeMade(const String& path, int error)
{
    return _Exception("'" + path + "' cannot be made! System error: " + std::strerror(error), __FILE__, __LINE__);
}

// Makes the folder with its parents; the first level that cannot be made is refused with the system's reason.
void makeFolders(const String& path)
{
    String current;
    for (const String& segment : Path::splitSegments(Path::normalise(path)))
    {
        current = current.empty() ? segment : Path::join(current, segment);
        if (!host::sys::makeFolder(current) && errno != EEXIST)
        {
            throw cannotBeMade(current, errno);
        }
    }
}

bool writeFormattedLine(const String& tag, const char* prefix, int level, const char* format, va_list args)
{
    return Log::write(tag, String(prefix) + vformat(format, args), level);
}

// The log and its segments hold this run's own lines, not outside input: read whole without the bound on files
// read whole, so a run that logged much still gets its file.
String readOwnLines(const String& name)
{
    File file;
    file.open(name, File::READ);
    return file.readUntil("");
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
            appendLine(currentSegmentFilename(), tag.empty() ? text : "[" + tag + "] " + text);
            log.fileFailing = false;
        }
        catch (_Exception& e)
        {
            if (!log.fileFailing)
            {
                log.fileFailing = true;
                printToConsole("FATAL", "The log file cannot be written; lines go to the console only until it "
                                        "can: " + e.getMessage(), ERROR);
            }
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
    int leftoverError = 0;
    {
        Mutex::ScopeLock lock(&log.logMutex);
        log.logFilename = "";
        log.fileFailing = false;
        if (normalised.empty())
        {
            return;
        }
        // A file or folder that cannot be made leaves the log on the console only; the caller learns why. The folders
        // come first, so that a user folder that cannot be written keeps the last run's log.
        Directory::remove(filename + ".hlog");
        // A run killed while its stop merged the segments left the merge's new file beside the log.
        if (!host::sys::removeUnfinishedReplacements(Path::directoryOf(normalised), {Path::fileNameOf(normalised)}) &&
            errno != ENOENT)
        {
            leftoverError = errno;
        }
        makeFolders(normalised + ".hlog");
        if (host::sys::File::open(normalised, "wb") == nullptr)
        {
            throw cannotBeMade(normalised, errno);
        }
        log.logFilename = normalised;
        log.logExtension = Path::extensionOf(filename);
    }
    if (leftoverError != 0)
    {
        warning("", "What an interrupted merge left beside '" + normalised + "' cannot be deleted: " +
                        std::strerror(leftoverError));
    }
}

void Log::mergeSegments()
{
    LogState& log = state();
    Mutex::ScopeLock lock(&log.logMutex);
    // Nothing logged since the last merge leaves the file as it is; lines logged after one are added to it.
    if (log.logFilename.empty() || !File::exists(log.logFilename) ||
        !Directory::exists(log.logFilename + ".hlog", true))
    {
        return;
    }
    const String folder = log.logFilename + ".hlog";
    try
    {
        // The file is replaced as one step: a full disk leaves it as it was, and the segments keep the lines.
        String text = readOwnLines(log.logFilename);
        for (int index = 0; index <= log.segmentIndex; ++index)
        {
            String segment = segmentFilename(index);
            text += File::exists(segment)
                        ? readOwnLines(segment)
                        : "\n[ERROR]\n\nLog segment file '" + segment + "' not found!!\n\n[-----]\n\n";
        }
        File::writeReplacing(log.logFilename, text);
    }
    catch (_Exception& e)
    {
        // A full disk has no room for a second copy of the lines: the only segment of a run becomes the file.
        const bool moved = log.segmentIndex == 0 && File::getInfo(log.logFilename).size == 0 &&
                           host::sys::moveFile(segmentFilename(0), log.logFilename);
        if (!moved)
        {
            printToConsole("FATAL", "The log file could not be completed; its lines stay in '" + folder + "': " +
                                        e.getMessage(), ERROR);
            return;
        }
    }
    Directory::remove(folder);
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
        makeFolders(folder);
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
