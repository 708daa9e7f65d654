/*
 * Hands a message to the installed function, or to the default for null; one load serves both test
 * and call.
 */
#include "video/OgvLog.h"

#include "base/hlog.h"

std::atomic<OgvLogFunction> ogvLogFunction{ogvDefaultLogFunction};

void ogvDefaultLogFunction(const stratum::String& text)
{
    stratum::Log::writePlain("lumenvideo", text);
}

void ogvLogMessage(const stratum::String& text)
{
    OgvLogFunction function = ogvLogFunction.load();
    (function != nullptr ? function : ogvDefaultLogFunction)(text);
}
