// Loading a variables diff file ("crc: <hex>" then "<name>: <value>" lines) into a dictionary, with
// and without the checksum, and saving the result again.
#include "base/hexception.h"
#include "engine/VariableDictionary.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string path = tarn::fuzz::writeInput(data, size, "vars.diff");
    for (bool checkCrc : {true, false})
    {
        VariableDictionary dictionary;
        dictionary.create("score", "0", true);
        dictionary.create("zone", "north", true);
        try
        {
            dictionary.loadDiff(path.c_str(), false, true, checkCrc, false);
            dictionary.makeDiff();
        }
        catch (const stratum::_Exception&)
        {
            // Unknown variables and unreadable files are refused with an exception.
        }
    }
    return 0;
}
