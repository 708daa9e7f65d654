// Reading a settings text ("<key>: <value>" lines, sections, conditional and "cfg." keys), strictly as the game's
// file is read (a byte order mark before it too) and skipping bad lines as the player's is, with the player's values
// judged as at a load.
#include <cstdlib>

#include "base/hexception.h"
#include "base/hstring.h"
#include "engine/Config.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size > 1 << 20)
    {
        return 0;
    }
    const stratum::String text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // As the player's file is read: every line that is no statement is skipped, never thrown.
    harray<stratum::String> skipped;
    const stratum::Map<stratum::String, stratum::String> statements = tarn::parseConfigText(text, &skipped);
    // Every value is judged as the player's file gives it, and quoted in reports at a bounded length.
    for (const auto& statement : statements)
    {
        tarn::playerSettingFault(statement.first, statement.second);
        if (tarn::settingExcerpt(statement.second).size() > tarn::kMaxQuotedSettingBytes + 40)
        {
            std::abort();
        }
    }
    try
    {
        // As the game's file is read, a byte order mark before its first line included.
        tarn::parseConfigFileText("cfg/tarn.cfg", text);
    }
    catch (const stratum::_Exception&)
    {
        // A bad line, or a mark hiding the first key, is refused with an exception; that is the expected outcome.
    }
    return 0;
}
