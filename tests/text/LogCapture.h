// Collects the text library's log lines while a test runs.
#pragma once

#include <vector>

#include "text/scribLog.h"

struct LogCapture
{
    struct Line
    {
        scrib::LogLevel level;
        stratum::String tag;
        stratum::String text;
    };
    std::vector<Line> lines;
    scrib::LogSink previous;

    LogCapture()
    {
        previous = scrib::setLogSink(
            [this](scrib::LogLevel level, const stratum::String& tag, const stratum::String& text) {
                lines.push_back({level, tag, text});
            });
    }
    ~LogCapture() { scrib::setLogSink(previous); }

    std::vector<stratum::String> texts(scrib::LogLevel level) const
    {
        std::vector<stratum::String> result;
        for (const Line& line : lines)
        {
            if (line.level == level)
            {
                result.push_back(line.text);
            }
        }
        return result;
    }
};
