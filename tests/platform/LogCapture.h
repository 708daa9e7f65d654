// Collects the lines written to stratum::Log while a test runs.
#pragma once

#include <vector>

#include "base/hlog.h"
#include "base/hstring.h"

class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        stratum::Log::setCallback(&LogCapture::onLine);
    }
    ~LogCapture() { stratum::Log::setCallback(nullptr); }

    // Whether a line under the tag contains the text.
    bool contains(const char* tag, const char* text) const
    {
        for (const stratum::String& line : lines())
        {
            if (line.startsWith((stratum::String(tag) + "|").c_str()) && line.contains(text))
            {
                return true;
            }
        }
        return false;
    }
    // How many lines under the tag contain the text.
    int count(const char* tag, const char* text) const
    {
        int n = 0;
        for (const stratum::String& line : lines())
            n += line.startsWith((stratum::String(tag) + "|").c_str()) && line.contains(text);
        return n;
    }
    bool empty() const { return lines().empty(); }
    stratum::String all() const
    {
        stratum::String result;
        for (const stratum::String& line : lines())
        {
            result += line + "\n";
        }
        return result;
    }

private:
    static std::vector<stratum::String>& lines()
    {
        static std::vector<stratum::String> collected;
        return collected;
    }
    static void onLine(const stratum::String& tag, const stratum::String& text) { lines().push_back(tag + "|" + text); }
};
