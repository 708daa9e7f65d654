// Collects the log lines written while a test runs, through the log's callback.
#pragma once

#include <cstring>
#include <vector>

#include "base/hlog.h"

// While an object lives, the log's callback points at a static function that stores each tag and
// text in order of arrival. That function has no object of its own, so it finds the capture
// through one shared static pointer, and only one capture can be active at a time. Texts keep
// their level prefix and are sorted into levels only when asked for.
class LogCapture
{
public:
    enum Level
    {
        Plain,
        Warning,
        Error
    };

    struct Line
    {
        stratum::String tag;
        stratum::String text;
    };
    std::vector<Line> lines;

    LogCapture()
    {
        // The pointer is set before the callback, so that the first line to arrive already finds
        // its capture.
        current() = this;
        stratum::Log::setCallback(&LogCapture::receive);
    }
    ~LogCapture()
    {
        stratum::Log::setCallback(nullptr);
        current() = nullptr;
    }

    // The texts of one level without their level prefix.
    std::vector<stratum::String> texts(Level level) const
    {
        const char* prefix = level == Warning ? "WARNING: " : level == Error ? "ERROR: " : nullptr;
        std::vector<stratum::String> result;
        for (const Line& line : lines)
        {
            const bool warning = line.text.startsWith("WARNING: ");
            const bool error = line.text.startsWith("ERROR: ");
            // Plain has no prefix to look for: it takes the lines that start with neither of the
            // other two.
            if (prefix == nullptr ? !warning && !error : line.text.startsWith(prefix))
            {
                result.push_back(prefix == nullptr ? line.text : line.text.substring(std::strlen(prefix), -1));
            }
        }
        return result;
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void receive(const stratum::String& tag, const stratum::String& text)
    {
        if (current() != nullptr)
        {
            current()->lines.push_back({tag, text});
        }
    }
};
