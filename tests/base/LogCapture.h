// Collects the lines stratum::Log writes while a capture exists, for the tests of every layer.
#pragma once

#include <cstring>
#include <mutex>
#include <vector>

#include "base/hcontainer.h"
#include "base/hlog.h"
#include "base/hstring.h"

namespace tarn::test
{

// Installs itself as the log callback for its lifetime and starts with no lines. Worker threads log too (texture
// decoding, sound streams, video), so the callback appends and every read copies the lines under one lock: a test
// may read while a worker still writes. A read only sees what was written before it; a test counting a worker's
// lines waits for that work first. The log has one callback: a capture made inside another starts the lines
// again, and the outer one stays installed when it ends.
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

    LogCapture()
    {
        {
            const std::lock_guard<std::mutex> lock(state().mutex);
            state().lines.clear();
            ++state().depth;
        }
        stratum::Log::setCallback(&LogCapture::record);
    }
    ~LogCapture()
    {
        bool last = false;
        {
            const std::lock_guard<std::mutex> lock(state().mutex);
            last = --state().depth == 0;
        }
        if (last)
        {
            stratum::Log::setCallback(nullptr);
        }
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines so far with their tags.
    static std::vector<Line> entries()
    {
        const std::lock_guard<std::mutex> lock(state().mutex);
        return state().lines;
    }
    // The lines so far as "[tag] text".
    static harray<stratum::String> lines()
    {
        harray<stratum::String> result;
        for (const Line& line : entries())
        {
            result.add("[" + line.tag + "] " + line.text);
        }
        return result;
    }
    // All lines, one per line of the result, for a failure message.
    static stratum::String all()
    {
        stratum::String result;
        for (const stratum::String& line : lines())
        {
            result += line + "\n";
        }
        return result;
    }
    static bool empty() { return entries().empty(); }
    static void clear()
    {
        const std::lock_guard<std::mutex> lock(state().mutex);
        state().lines.clear();
    }

    // How many lines contain the text ("[tag] text" is searched, so the text may start with the tag).
    static int count(const char* text)
    {
        int n = 0;
        for (const stratum::String& line : lines())
        {
            n += line.contains(text) ? 1 : 0;
        }
        return n;
    }
    static bool contains(const char* text) { return count(text) > 0; }
    // How many lines under the tag contain the text.
    static int count(const char* tag, const char* text)
    {
        int n = 0;
        for (const Line& line : entries())
        {
            n += line.tag == tag && line.text.contains(text) ? 1 : 0;
        }
        return n;
    }
    static bool contains(const char* tag, const char* text) { return count(tag, text) > 0; }

    // The texts of one level, without their level prefix.
    static std::vector<stratum::String> texts(Level level)
    {
        const char* prefix = level == Warning ? "WARNING: " : level == Error ? "ERROR: " : nullptr;
        std::vector<stratum::String> result;
        for (const Line& line : entries())
        {
            const bool warning = line.text.startsWith("WARNING: ");
            const bool error = line.text.startsWith("ERROR: ");
            if (prefix == nullptr ? !warning && !error : line.text.startsWith(prefix))
            {
                result.push_back(prefix == nullptr ? line.text : line.text.substring(std::strlen(prefix), -1));
            }
        }
        return result;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::vector<Line> lines;
        int depth = 0;
    };
    static State& state()
    {
        static State captured;
        return captured;
    }
    // Runs under the log's mutex, on whichever thread logged.
    static void record(const stratum::String& tag, const stratum::String& text)
    {
        const std::lock_guard<std::mutex> lock(state().mutex);
        state().lines.push_back({tag, text});
    }
};

} // namespace tarn::test
