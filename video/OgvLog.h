// The video library's log hook: every line of the library passes through ogvLogFunction.
#pragma once

#include "base/hstring.h"

#include <atomic>

using OgvLogFunction = void (*)(const stratum::String& text);

// Workers log while the main thread may replace the hook, hence atomic. The default writes the line to the
// process log under the tag "lumenvideo".
extern std::atomic<OgvLogFunction> ogvLogFunction;

void ogvDefaultLogFunction(const stratum::String& text);
void ogvLogMessage(const stratum::String& text);
