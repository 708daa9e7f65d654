// Records the lines the log writes while a test runs, as "[tag] text".
#pragma once

#include "base/hcontainer.h"
#include "base/hlog.h"

namespace tarn::test
{

// Installs itself as the log callback for its lifetime, starting with no lines; one at a time.
class LogRecorder
{
public:
    LogRecorder()
    {
        lines().clear();
        stratum::Log::setCallback(record);
    }
    ~LogRecorder() { stratum::Log::setCallback(nullptr); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    static harray<stratum::String>& lines()
    {
        static harray<stratum::String> recorded;
        return recorded;
    }

private:
    static void record(const stratum::String& tag, const stratum::String& text)
    {
        lines().add("[" + tag + "] " + text);
    }
};

} // namespace tarn::test
