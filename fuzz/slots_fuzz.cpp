// An entry of the variable save slots' folder: the first line of the input is the entry's name, the rest its
// content. A name the slots accept must make the same name again and stay inside the folder; its file is then
// listed under its slot and loaded as a variables diff, as a click on "Load" does.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/hexception.h"
#include "debug/VariableSlots.h"
#include "engine/VariableDictionary.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const stratum::String name = input.substr(0, lineEnd);
    VariableSlots::Entry entry;
    if (!VariableSlots::parseFileName(name, entry))
    {
        return 0;
    }
    if (VariableSlots::makeFileName(entry.slot, entry.sceneName) != name || name.contains("/"))
    {
        std::abort();
    }
    const std::string body = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    const std::filesystem::path path =
        tarn::fuzz::writeInput(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), "slots/" + name);
    const std::string folder = path.parent_path().string();
    for (const VariableSlots::Entry& found : VariableSlots::list(folder, entry.slot))
    {
        VariableDictionary variables;
        variables.create("score", "0", true);
        variables.create("items", "", true);
        try
        {
            variables.loadDiff(folder + "/" + found.fileName, true, true, true, false);
            variables.makeDiff();
        }
        catch (const stratum::_Exception&)
        {
            // Unknown variables and unreadable files are refused with an exception.
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
