// stratum::Log: the process log (console, debugger, segmented log file, callback).
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace stratum
{

// Every line goes, under one mutex and in this order, to the console and the debugger output,
// to the current segment of the log file, and to the callback. The log file is written as
// numbered segments in the folder "<log file>.hlog", each opened and closed per line so that a
// crash loses nothing, and joined into the log file by mergeSegments at shut-down.
class Log
{
public:
    enum Level
    {
        DEBUG = 1,
        WARNING = 2,
        ERROR = 3,
        PLAIN = 4,
    };

    // Called after each written line with the tag and the text as written. It runs under the
    // log mutex and must not log.
    using Callback = void (*)(const String& tag, const String& text);

    // False when the line was filtered out (a DEBUG line outside debug mode, or a tag not in the filter).
    static bool write(const String& tag, const String& text, int level);
    static bool writePlain(const String& tag, const String& text);
    static bool error(const String& tag, const String& text);
    static bool warning(const String& tag, const String& text);
    static bool debug(const String& tag, const String& text);
    static bool writeFormatted(const String& tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static bool errorFormatted(const String& tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static bool warningFormatted(const String& tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static bool debugFormatted(const String& tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Starts file output to filename: removes the segments of a previous run and empties the
    // log file. The empty name stops file output and touches no file.
    static void setFilename(const String& filename);
    // Joins the segments into the log file and removes the segment folder.
    static void mergeSegments();
    static String segmentFilename(int index);
    // The segment to append to, moving on to the next one past 0x20000 bytes. Called under the log mutex.
    static String currentSegmentFilename();

    // Console and debugger output of one line, without the mutex, the file or the callback.
    static void printToConsole(const String& tag, const String& text, int level);
    static void setConsoleColour(int level);

    static void setCallback(Callback callback);
    // Only these tags (and the empty tag) are written while the list is not empty. Lines are
    // filtered without the mutex: change the filter only while no other thread logs.
    static void setTagFilter(const harray<String>& tags);
    static void setDebugMode(bool enabled);
    static bool isDebugMode();
};

} // namespace stratum
