/*
 * Keeps variable save slots as files whose names carry the slot number and the scene. makeFileName
 * builds such a name and parseFileName takes it apart, refusing whatever does not fit the pattern.
 * list relies on parseFileName to pick slot files out of a folder, and save relies on both to
 * check its own name before writing and to find the slot's older files afterwards.
 */
#include "debug/VariableSlots.h"

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hresource.h"
#include "engine/VariableDictionary.h"
#include "engine/tarnUtil.h"

namespace
{

const char* const PREFIX = "_slot";
const char* const EXTENSION = ".vars";
// "_slot" + two digits + "_".
const int SCENE_START = 8;
const int EXTENSION_LENGTH = 5;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

stratum::String VariableSlots::getSlotFolder()
{
    const stratum::String base = stratum::Resource::getBasePath();
    if (base != "")
    {
        return base;
    }
    const stratum::String working = stratum::Resource::getWorkingDirectory();
    return working != "" ? working : stratum::String(".");
}

stratum::String VariableSlots::formatSlot(int number)
{
    // Two digits is a minimum width: 7 gives "07", but 100 gives "100", a slot that parseFileName
    // does not accept.
    return stratum::format("%02d", number);
}

bool VariableSlots::isSafeSceneName(const stratum::String& sceneName)
{
    return sceneName != "" && sceneName != "." && sceneName != ".." && !sceneName.contains("/") &&
           !sceneName.contains("\\") && !sceneName.contains("\n") && !sceneName.contains("\r") &&
           sceneName.find('\0') == std::string::npos;
}

bool VariableSlots::parseFileName(const stratum::String& fileName, Entry& entry)
{
    const int size = static_cast<int>(fileName.size());
    // The length test comes first: it keeps the fixed indexes in range and guarantees at least one
    // character for the scene. "_slot07_cave.intro.vars" has 23 characters, so 23 - 8 - 5 = 10 are
    // left for "cave.intro".
    if (size <= SCENE_START + EXTENSION_LENGTH || !fileName.startsWith(PREFIX) || !fileName.endsWith(EXTENSION) ||
        !isDigit(fileName[5]) || !isDigit(fileName[6]) || fileName[7] != '_')
    {
        return false;
    }
    // The whole text: String::substring would stop at a NUL, and the name checked would not be the one kept.
    const stratum::String sceneName = fileName.substr(SCENE_START, size - SCENE_START - EXTENSION_LENGTH);
    if (!isSafeSceneName(sceneName))
    {
        return false;
    }
    // The entry is written only after every check has passed, so a refused name leaves it
    // untouched.
    entry.fileName = fileName;
    entry.slot = fileName.substring(5, 2);
    entry.sceneName = sceneName;
    return true;
}

stratum::String VariableSlots::makeFileName(const stratum::String& slot, const stratum::String& sceneName)
{
    return PREFIX + slot + "_" + sceneName + EXTENSION;
}

harray<VariableSlots::Entry> VariableSlots::list(const stratum::String& folder, const stratum::String& slot)
{
    harray<Entry> result;
    for (const stratum::String& name : stratum::Directory::files(folder))
    {
        Entry entry;
        if (parseFileName(name, entry) && (slot == "" || entry.slot == slot))
        {
            result.add(entry);
        }
    }
    return result;
}

stratum::String VariableSlots::save(VariableDictionary& variables, const stratum::String& folder,
                                    const stratum::String& slot, const stratum::String& sceneName)
{
    const stratum::String fileName = makeFileName(slot, sceneName);
    Entry check;
    // Reading the name back tests slot and scene together. The slot has to be compared too: slot
    // "07_a" with scene "b" gives a valid file name, but it reads back as slot "07" with scene
    // "a_b".
    if (!parseFileName(fileName, check) || check.slot != slot)
    {
        throw stratum::_Exception("Cannot save slot " + slot + " of the scene '" + sceneName +
                                      "': the name cannot be a slot file name",
                                  __FILE__, __LINE__);
    }
    // The new file first: a failed write (full disk, killed game) leaves the slot's last save in place. Then the
    // slot keeps one file, even when the scene changed since the last save.
    variables.saveDiff(stratum::Path::join(folder, fileName));
    // The list is complete before the first removal, so deleting does not disturb the folder scan.
    // It already includes the file just written, which the name test below spares.
    for (const Entry& old : list(folder, slot))
    {
        if (old.fileName != fileName)
        {
            stratum::File::remove(stratum::Path::join(folder, old.fileName));
        }
    }
    return fileName;
}

stratum::String VariableSlots::makeCaption(const stratum::String& sceneName, std::int64_t ageSeconds)
{
    // The second part of the name is the scene without its chapter; a bare name shows whole.
    const harray<stratum::String> parts = sceneName.split(".");
    // "cave.intro" shows as "intro".
    const stratum::String shortName = parts.size() > 1 ? parts[1] : sceneName;
    return "[c:00FF00]" + shortName + "[/c]\n[c:FFCC00][x:0.8]" + tarn::formatTimeAgo(static_cast<float>(ageSeconds)) +
           "[/x][/c]";
}

stratum::String VariableSlots::makeEmptyCaption(int number)
{
    return stratum::format("Slot %d\n[c:7F7F7F][x:0.8]empty[/x][/c]", number);
}
