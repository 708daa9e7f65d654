// Achievement set-up at engine start, script-computed progress and the import of old achievement files.
#include "engine/Achievements.h"

#include <cstdio>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hmap.h"
#include "base/hresource.h"
#include "engine/Config.h"
#include "engine/EngineLog.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"

namespace tarn
{

// Owns the delegate. kudosys::init gets it as a raw pointer, so it has to live as long as
// achievements may ask for progress.
std::unique_ptr<AchievementDelegate> achievementDelegate;

namespace
{

using tarn::LOG_TAG;
const std::size_t oldHeaderSize = 6;
// The smallest entry: an id length of 0 and the percent.
const std::size_t smallestOldEntry = 8;

// Asks "ui.getFullAchievementName" for every id; a script error ends the questions with what was gathered.
void askDisplayNames(const harray<stratum::String>& ids)
{
    stratum::Map<stratum::String, stratum::String> names;
    for (const stratum::String& id : ids)
    {
        try
        {
            harray<stratum::String> results;
            const int count = LuaInterface::executeAndGetResults(
                "return ui.getFullAchievementName(" + LuaInterface::toStringLiteral(id) + ")", "", results);
            // An id for which the script does not return exactly one value is shown under its own
            // id. After a script error, the failing id and those behind it get no entry at all.
            names[id] = count == 1 ? results[0] : id;
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::error(LOG_TAG,
                                "Failed getting full achievement name via ui.getFullAchievementName(). error text: " +
                                    e.getMessage());
            break;
        }
    }
    kudosys::setAchievementNames(names);
}

// Imports one old file into the achievements profile named after its folder; false (the file is kept) when
// the file is refused.
bool importOldFile(const stratum::String& folder, const stratum::String& path)
{
    stratum::Log::writePlain(LOG_TAG, "Found old VASK achievements file '" + path + "', importing it to kudosys.");
    std::string bytes;
    std::vector<std::pair<stratum::String, int32_t>> entries;
    stratum::String error;
    try
    {
        // Both steps report through error, so one message serves a file that cannot be read and
        // one whose bytes make no sense. Nothing in the profiles has been touched at this point.
        if (!kudosys::readFile(path, bytes, error) || !decodeOldAchievements(bytes, entries, error))
        {
            stratum::Log::error(LOG_TAG, "Old achievements file '" + path + "' refused and kept: " + error + ".");
            return false;
        }
    }
    catch (const stratum::_Exception& e)
    {
        // An exception while reading counts as a refusal too, so one bad file does not stop the
        // import of the other folders.
        stratum::Log::error(LOG_TAG, "Old achievements file '" + path + "' refused and kept: " + e.getMessage());
        return false;
    }
    stratum::Map<stratum::String, float> progress;
    stratum::String text = folder + ": Imported achievements: ";
    for (const auto& entry : entries)
    {
        // The file stores whole percents and achievements take a fraction: 75 becomes 0.75. If an
        // id occurs twice, the later entry wins here, though the log text lists both.
        progress[entry.first] = static_cast<float>(entry.second) / 100.0f;
        text += stratum::format("%s (%.0f %%) ", entry.first.c_str(), static_cast<double>(entry.second));
    }
    if (entries.empty())
    {
        text += "None";
    }
    stratum::Log::writePlain(LOG_TAG, text);
    // The profile has to be chosen before the loop below, because getAchievement takes an id and
    // no profile.
    if (kudosys::hasProfile(folder))
    {
        kudosys::selectProfile(folder);
    }
    else
    {
        kudosys::createProfile(folder);
    }
    stratum::Log::writePlain(LOG_TAG, "Porting old profile: " + folder);
    for (const auto& entry : progress)
    {
        // Looked up by the id the file stores; display names are for people, not for lookups.
        stratum::Log::writeFormatted(LOG_TAG, "Getting achievement '%s'.", entry.first.c_str());
        if (kudosys::Achievement* achievement = kudosys::getAchievement(entry.first))
        {
            achievement->setProgress(entry.second);
        }
        else
        {
            stratum::Log::writePlain(LOG_TAG, "WARNING: Could not get that achievement!");
        }
    }
    stratum::Log::writePlain(LOG_TAG, "Finished porting profile: " + folder);
    return true;
}

void importOldAchievements(const stratum::String& userFolder)
{
    harray<stratum::String> imported;
    for (const stratum::String& folder : stratum::Directory::directories(userFolder))
    {
        // The folder name is joined on directly, which is why userFolder must end in "/".
        const stratum::String path = userFolder + folder + "/achievements.bin";
        if (stratum::File::exists(path) && importOldFile(folder, path))
        {
            imported.add(path);
        }
    }
    if (imported.size() == 0)
    {
        return;
    }
    // The old files go only once what they held is safely in the new ones.
    if (kudosys::manager == nullptr || !kudosys::manager->save())
    {
        stratum::Log::error(LOG_TAG, "Imported achievements could not be saved; the old files are kept.");
        return;
    }
    for (const stratum::String& path : imported)
    {
        stratum::File::remove(path);
    }
}

} // namespace

// Walks the bytes with one offset that is checked before every read, and gathers the entries in a
// local list. The caller's list is emptied first and filled only at the very end, so a refused
// file leaves it empty, never half filled.
bool decodeOldAchievements(const std::string& bytes, std::vector<std::pair<stratum::String, int32_t>>& entries,
                           stratum::String& error)
{
    entries.clear();
    if (bytes.empty())
    {
        return true;
    }
    if (bytes.size() < oldHeaderSize)
    {
        error = stratum::format("the file holds %d bytes, less than its header", static_cast<int>(bytes.size()));
        return false;
    }
    const int32_t count = static_cast<int32_t>(kudosys::readUint32(bytes, 2));
    std::size_t offset = oldHeaderSize;
    // Checks the count before any entry is read, by dividing the space left instead of multiplying
    // the count, which could not overflow even for a huge count. A 30 byte file has 24 bytes after
    // the header, so it can hold 3 entries at most.
    if (count > 0 && static_cast<std::size_t>(count) > (bytes.size() - offset) / smallestOldEntry)
    {
        error = stratum::format("the file declares %d entries but is too short to hold them", count);
        return false;
    }
    std::vector<std::pair<stratum::String, int32_t>> read;
    // Example: a 17 byte file with one entry whose id has 3 bytes moves the offset from 6 to 10
    // past the length, to 13 past the id and to 17 past the percent, which equals the size, so the
    // file is accepted.
    for (int32_t i = 0; i < count; ++i)
    {
        if (bytes.size() - offset < 4)
        {
            error = stratum::format("entry %d is cut off", i + 1);
            return false;
        }
        const uint32_t length = kudosys::readUint32(bytes, offset);
        offset += 4;
        // The order matters: the sizes are unsigned, so the second subtraction is meaningful only
        // once the first test has shown that the id fits. The 4 bytes kept back are the percent
        // that follows the id.
        if (length > bytes.size() - offset || bytes.size() - offset - length < 4)
        {
            error = stratum::format("entry %d declares an id of %u bytes, more than the file holds", i + 1, length);
            return false;
        }
        stratum::String id(bytes.substr(offset, length));
        offset += length;
        const int32_t percent = static_cast<int32_t>(kudosys::readUint32(bytes, offset));
        offset += 4;
        read.emplace_back(id, percent);
    }
    // Leftover bytes mean the count and the content disagree, so the whole file is refused rather
    // than imported in part.
    if (offset != bytes.size())
    {
        error = stratum::format("the file holds %d bytes past its last entry", static_cast<int>(bytes.size() - offset));
        return false;
    }
    entries = std::move(read);
    return true;
}

void initAchievements(const stratum::String& userFolder)
{
    achievementDelegate = std::make_unique<AchievementDelegate>();
    // The delegate must exist before this call, which hands over its address. Every configured
    // value except "0" turns one-way sync on.
    kudosys::init(userFolder, achievementDelegate.get(), getConfigValue("achievements_one_way_sync") != "0");
    const bool haveIds = stratum::Resource::exists("cfg/achievements.cfg");
    harray<stratum::String> ids;
    if (haveIds)
    {
        for (const stratum::String& line : stratum::Resource::readText("cfg/achievements.cfg").split("\n"))
        {
            // Skips blank lines, such as the one a final line break leaves, so that no empty id is
            // registered.
            if (!line.empty())
            {
                ids.add(line);
            }
        }
        kudosys::registerAchievements(ids);
    }
    if (kudosys::manager != nullptr)
    {
        kudosys::manager->load();
    }
    // Display names need both the id list and a running script that defines the function. Without
    // the list, loading the saved achievements and importing the old files still take place.
    if (haveIds && LuaInterface::mainState != nullptr && LuaInterface::isFunction("ui.getFullAchievementName"))
    {
        askDisplayNames(ids);
    }
    try
    {
        // Comes after the load, since the import asks which profiles exist and ends by saving
        // through the same manager.
        importOldAchievements(userFolder);
    }
    catch (const stratum::_Exception& e)
    {
        // The old files go only after a successful save, so they are still there for the next start.
        stratum::Log::error(LOG_TAG,
                            "Old achievements could not be imported; the old files are kept: " + e.getMessage());
    }
}

} // namespace tarn

float AchievementDelegate::calcProgress(const stratum::String& id)
{
    if (LuaInterface::mainState == nullptr || !LuaInterface::isFunction("ui.calcAchievementProgress"))
    {
        return -1.0f;
    }
    harray<stratum::String> results;
    if (LuaInterface::executeAndGetResults(
            "return ui.calcAchievementProgress(" + LuaInterface::toStringLiteral(id) + ")", "", results) == 1)
    {
        float value = 0.0f;
        // A single result that is not a number counts as 0, not as the stored progress.
        return stratum::scanFloat(results[0].c_str(), value) ? value : 0.0f;
    }
    kudosys::Achievement* achievement = kudosys::getAchievement(id);
    // The script gave no result or several, so the stored progress stands; an id without an
    // achievement gives 0.
    return achievement != nullptr ? achievement->progress : 0.0f;
}
