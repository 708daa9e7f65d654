// Profiles: the snapshot of the game variables, saving with a backup, loading with the backup as fallback,
// and the management of profile folders in the user folder.
#include "engine/Profile.h"

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hutil.h"
#include "engine/Config.h"
#include "engine/EngineLog.h"
#include "engine/kudosys/kudosys.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tarnUtil.h"
#include "host/sys/Clock.h"
#include "host/sys/Files.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarn
{

std::unique_ptr<Profile> currentProfile;

namespace
{
ProfileController* profileController = nullptr;
}

ProfileController::~ProfileController() = default;

void setProfileController(ProfileController* controller)
{
    profileController = controller;
}

ProfileController* getProfileController()
{
    return profileController;
}

} // namespace tarn

namespace
{

using tarn::LOG_TAG;
const char* const diffName = "vars.diff";
const char* const backupName = "vars.diff.backup";
const int maximumFolderLetters = 10;
const int suffixAttempts = 100;

// While "ui.canSaveGame" runs, the profile that asked is on the C++ stack: the script may neither replace nor
// remove it, and a save it starts writes what was synced without asking again.
int canSaveQueries = 0;

// While the achievements are walked (ui.calcAchievementProgress, ui.OnAchievementProgressChanged and
// ui.OnAchievementUnlocked run inside the walk), the player's achievement list is on the C++ stack: the script may
// neither replace nor remove the profile that owns it.
int achievementWalks = 0;

void refuseWhileAsking(const char* what)
{
    if (canSaveQueries > 0)
    {
        throw stratum::_Exception(stratum::String("Unable to ") + what + " a profile while ui.canSaveGame() runs",
                                  __FILE__, __LINE__);
    }
    if (achievementWalks > 0)
    {
        throw stratum::_Exception(stratum::String("Unable to ") + what +
                                      " a profile while its achievements are updated (from an achievement handler)",
                                  __FILE__, __LINE__);
    }
}

// A save that could not be opened or read: an error of the system, not damage.
class ReadError : public stratum::_Exception
{
public:
    explicit ReadError(const stratum::_Exception& cause) : _Exception(cause) {}
};

// Runs a read of the save at the path: an open or a read that fails is tried once more (the error may pass), then
// thrown as ReadError.
template <typename Read> auto readRetrying(const stratum::String& path, Read read) -> decltype(read())
{
    for (int attempt = 1;; ++attempt)
    {
        const auto failed = [&](const stratum::_Exception& e)
        {
            if (attempt > 1)
            {
                throw ReadError(e);
            }
            stratum::Log::warning(LOG_TAG,
                                  "Profile '" + path + "' could not be read; trying once more: " + e.getMessage());
        };
        try
        {
            return read();
        }
        catch (const stratum::_FileCouldNotOpenException& e)
        {
            failed(e);
        }
        catch (const stratum::_FileReadException& e)
        {
            failed(e);
        }
    }
}

// Reads a save or backup into the dictionary; false, with the cause added to failures, when it cannot be. When given,
// readFailed tells whether the cause was an error opening or reading the file (no damage); with retry such an
// error is tried once more first.
bool readSaveFile(VariableDictionary& dictionary, const stratum::String& path, stratum::String& failures,
                  bool* readFailed = nullptr, bool retry = false)
{
    stratum::String cause;
    try
    {
        if (!stratum::File::exists(path))
        {
            cause = stratum::File::existsNotRegular(path) ? "not a regular file" : "not found";
        }
        else if (retry ? readRetrying(path, [&] { return dictionary.loadDiff(path, true, true, true, false); })
                       : dictionary.loadDiff(path, true, true, true, false))
        {
            return true;
        }
        else
        {
            cause = "its checksum does not match";
        }
    }
    catch (const stratum::_Exception& e)
    {
        cause = e.getMessage();
        if (readFailed != nullptr)
        {
            *readFailed = dynamic_cast<const stratum::_FileCouldNotOpenException*>(&e) != nullptr ||
                          dynamic_cast<const stratum::_FileReadException*>(&e) != nullptr ||
                          dynamic_cast<const ReadError*>(&e) != nullptr;
        }
    }
    failures += (failures.empty() ? "" : "; ") + stratum::Path::fileNameOf(path) + ": " + cause;
    return false;
}

// Loads the save into the game variables; false when it does not check. A read that fails is tried once more,
// then thrown as ReadError with the variables untouched.
bool loadSaveRetrying(const stratum::String& path)
{
    return readRetrying(path, [&] { return tarn::variables.loadDiff(path, true, false, true, false); });
}

// Whether the save at the path loads, checked on a copy of the game's variables; false with the cause added to
// failures when it does not, and readFailed set when it could not be opened or read, twice as a load tries.
bool loadsAsSave(const stratum::String& path, stratum::String& failures, bool& readFailed)
{
    VariableDictionary dictionary;
    dictionary.copyGameVariables();
    return readSaveFile(dictionary, path, failures, &readFailed, true);
}

// The profile list is read whenever a menu shows it: an unreadable profile is reported once per folder.
void reportUnreadable(const stratum::String& path, const stratum::String& failures)
{
    static std::set<std::string> reported;
    if (reported.insert(path).second)
    {
        stratum::Log::error(LOG_TAG, "Profile folder '" + path +
                                         "' cannot be read and is left out of the profile "
                                         "list; its files stay on disk. " +
                                         failures);
    }
}

bool isAsciiLetterOrDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDecimal(const stratum::String& text)
{
    for (char c : text)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
    }
    return true;
}

// A name of only decimal digits (or none) is no good folder name on its own.
stratum::String withPrefix(const stratum::String& folder)
{
    return isDecimal(folder) ? "XYZ" + folder : folder;
}

// A folder a removal left is taken too: the next start deletes the achievements file of its name.
bool folderExists(const stratum::String& folder)
{
    return stratum::Directory::exists(tarn::getUserFolder() + folder) ||
           stratum::File::exists(tarn::getUserFolder() + folder) ||
           stratum::Directory::exists(tarn::getUserFolder() + folder + Profile::kRemovalMark);
}

// Whether the achievements manager holds the folder's profile, or keeps its file unread.
bool managesAchievementsOf(const stratum::String& folder)
{
    return kudosys::hasProfile(folder) || (kudosys::manager != nullptr && kudosys::manager->keepsUnreadFile(folder));
}

// Deletes the achievements of the folder's profile, loaded or not; false with the cause when its file stays. A file
// the load could not read is deleted through the manager too, which then no longer keeps it from being written, so
// that a profile made anew under that name is saved.
bool removeAchievements(const stratum::String& folder, stratum::String& cause)
{
    const bool removed = managesAchievementsOf(folder) ? kudosys::deleteProfile(folder)
                                                       : kudosys::deleteProfileFile(tarn::getUserFolder(), folder);
    if (!removed)
    {
        cause = "its achievements file '" + kudosys::profileFile(tarn::getUserFolder(), folder) +
                "' cannot be deleted: " + std::strerror(errno);
    }
    return removed;
}

// Whether a player's folder is at the path, by a status query: a folder that exists but cannot be opened (a mode
// that keeps its owner out, no descriptor left) is there all the same. False, with the cause, when the status
// cannot be queried: then nobody can tell.
bool queryFolder(const stratum::String& path, bool& present, stratum::String& cause)
{
    errno = 0;
    const host::sys::PathKind kind = host::sys::pathKind(path);
    if (kind == host::sys::PathKind::Missing && errno != ENOENT && errno != ENOTDIR)
    {
        cause = "the status of '" + path + "' cannot be queried (" + std::strerror(errno) + ")";
        return false;
    }
    present = kind == host::sys::PathKind::Folder;
    return true;
}

// Ends what the removal of a profile left: its achievements file (unless a profile of that name is there again),
// then the moved folder.
void finishRemoval(const stratum::String& folder)
{
    const stratum::String user = tarn::getUserFolder();
    const stratum::String moved = user + folder + Profile::kRemovalMark;
    stratum::String cause;
    bool present = false;
    if (!queryFolder(user + folder, present, cause) || (!present && !removeAchievements(folder, cause)))
    {
        stratum::Log::error(LOG_TAG, "The removal of profile '" + folder + "' cannot be finished: " + cause +
                                         "; it is tried again at the next start.");
        return;
    }
    if (!stratum::Directory::remove(moved))
    {
        stratum::Log::error(LOG_TAG, "The removal of profile '" + folder + "' cannot be finished: '" + moved +
                                         "' cannot be deleted (" + std::strerror(errno) +
                                         "); it is tried again at the next start.");
        return;
    }
    stratum::Log::writePlain(LOG_TAG, "Finished removing profile '" + folder + "'");
}

// The variable of that name, made when the dictionary lacks it.
void setVariable(VariableDictionary& dictionary, const stratum::String& name, const stratum::String& value)
{
    VariableDictionary::Variable& variable = dictionary.variables[name];
    variable.name = name;
    variable.setValue(value, true);
}

stratum::String valueOf(VariableDictionary& dictionary, const stratum::String& name)
{
    auto found = dictionary.variables.find(name);
    return found == dictionary.variables.end() ? stratum::String() : found->second.value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}

kudosys::Achievement* requireAchievement(const stratum::String& id)
{
    kudosys::Achievement* achievement = kudosys::getAchievement(id);
    if (achievement == nullptr)
    {
        throw _UnknownAchievementException(id, __FILE__, __LINE__);
    }
    return achievement;
}

void notifyProgress(const stratum::String& id, float progress)
{
    if (tarn::ProfileController* controller = tarn::getProfileController())
    {
        controller->onAchievementProgressChanged(id, progress);
    }
}

void notifyUnlocked(const stratum::String& id)
{
    if (tarn::ProfileController* controller = tarn::getProfileController())
    {
        controller->onAchievementUnlocked(id);
    }
}

void saveAchievements()
{
    if (kudosys::manager != nullptr)
    {
        kudosys::manager->save();
    }
}

// Puts back the game variables and the selected achievements profile when destroyed before commit.
class ChangeRollback
{
public:
    ChangeRollback()
        : variables(tarn::variables.variables),
          achievementsProfile(kudosys::manager != nullptr ? kudosys::manager->selectedProfile : stratum::String())
    {
    }
    ~ChangeRollback()
    {
        if (committed)
        {
            return;
        }
        tarn::variables.variables = variables;
        if (kudosys::manager != nullptr)
        {
            kudosys::manager->selectedProfile = achievementsProfile;
        }
    }
    ChangeRollback(const ChangeRollback&) = delete;
    ChangeRollback& operator=(const ChangeRollback&) = delete;
    void commit() { committed = true; }

private:
    stratum::Map<stratum::String, VariableDictionary::Variable> variables;
    stratum::String achievementsProfile;
    bool committed = false;
};

// Every achievement of the selected profile with its progress, in list order.
std::vector<std::pair<kudosys::Achievement*, float>> rememberProgress()
{
    std::vector<std::pair<kudosys::Achievement*, float>> progress;
    for (kudosys::Achievement* achievement : kudosys::getAchievements())
    {
        progress.emplace_back(achievement, achievement->progress);
    }
    return progress;
}

} // namespace

_UnknownAchievementException::_UnknownAchievementException(const stratum::String& id,
                                                           const stratum::String& sourceFile, int line)
    : _GenericException("Unknown achievement '" + id + "'", "UnknownAchievementException ", sourceFile, line)
{
}

// ---- Profile ----------------------------------------------------------------------------------------------------

Profile::Profile(const stratum::String& folder) : folder(folder), dirty(false), lastSyncTick(host::sys::tickCount())
{
}

Profile::~Profile()
{
    if (!dirty)
    {
        return;
    }
    // No script runs from here: what was synced last is written.
    try
    {
        writeSnapshot();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(LOG_TAG, "Profile '" + folder + "' could not be saved: " + e.getMessage());
    }
}

stratum::String Profile::getFolderPath() const
{
    return tarn::getUserFolder() + folder + "/";
}

void Profile::periodicSync()
{
    if (tarn::ProfileController* controller = tarn::getProfileController())
    {
        if (controller->isSyncBlocked())
        {
            syncSkipReason = "the game was paused or busy (a message box, a dialog, a transition, a loading screen "
                             "or a locked scene), so the live state was not synced";
            return;
        }
    }
    if (canSaveQueries > 0)
    {
        syncSkipReason = "it was asked from inside ui.canSaveGame(), so the live state was not synced";
        return;
    }
    if (LuaInterface::mainState != nullptr && LuaInterface::isFunction("ui.canSaveGame"))
    {
        harray<stratum::String> results;
        {
            stratum::ScopeCount query(canSaveQueries);
            LuaInterface::callFunction(LuaInterface::mainState, "ui.canSaveGame", {}, &results);
        }
        if (results.size() != 1 || results[0] != "1")
        {
            syncSkipReason = "ui.canSaveGame() did not return 1, so the live state was not synced";
            return;
        }
    }
    syncSkipReason = "";
    sync();
}

float Profile::getSecondsSinceSync() const
{
    return static_cast<float>(static_cast<uint32_t>(host::sys::tickCount() - lastSyncTick)) / 1000.0f;
}

bool Profile::saveToFile()
{
    periodicSync();
    return writeSnapshot();
}

bool Profile::writeSnapshot()
{
    if (!dirty)
    {
        return false;
    }
    stratum::Log::writePlain(LOG_TAG, "Saving profile " + folder);
    const stratum::String text = snapshot.makeDiff();
    const stratum::String path = getFolderPath() + diffName;
    // A folder in place of the save can never be replaced: say so rather than copy it over the backup. One in
    // place of the backup only costs the backup.
    const stratum::String backupPath = getFolderPath() + backupName;
    stratum::String unloadable;
    bool unread = false;
    if (stratum::Directory::exists(path))
    {
        throw stratum::_Exception("Profile '" + folder + "' cannot be saved: '" + path +
                                      "' is a folder where the profile's save file belongs; move it away to save "
                                      "again",
                                  __FILE__, __LINE__);
    }
    if (stratum::Directory::exists(backupPath))
    {
        stratum::Log::error(LOG_TAG, "Profile '" + folder + "' is saved without a backup: '" + backupPath +
                                         "' is a folder where the backup belongs.");
    }
    else if (stratum::File::exists(path) && !loadsAsSave(path, unloadable, unread))
    {
        // A save that does not load (the start fell back to the backup) copied over the backup would leave no good
        // copy should the write below fail; the backup stays as it is. Nor is it written over: one that could not
        // be read may be newer than anything this run holds, and a damaged one goes aside first.
        if (unread)
        {
            throw stratum::_Exception("Profile '" + folder + "' cannot be saved: '" + path + "' could not be read (" +
                                          unloadable + "); it is kept as it is and not written over",
                                      __FILE__, __LINE__);
        }
        const stratum::String aside = stratum::File::moveAside(path);
        const int moveError = errno;
        if (aside.empty())
        {
            throw stratum::_Exception("Profile '" + folder + "' cannot be saved: '" + path + "' does not load (" +
                                          unloadable + ") and could not be moved aside (" + std::strerror(moveError) +
                                          "); it is kept as it is and not written over",
                                      __FILE__, __LINE__);
        }
        stratum::Log::warning(LOG_TAG, "Profile '" + folder + "': '" + path + "' does not load (" + unloadable +
                                           ") and is moved aside to '" + aside +
                                           "' before the save; the backup is kept.");
    }
    else if (stratum::File::exists(path))
    {
        stratum::Log::writePlain(LOG_TAG, "Backing up profile");
        // Replaced as one step too: an interrupted backup keeps the previous one.
        std::string bytes;
        stratum::String error;
        if (!readRetrying(path, [&] { return kudosys::readFile(path, bytes, error); }))
        {
            throw stratum::_Exception("Unable to back up profile '" + path + "': " + error, __FILE__, __LINE__);
        }
        stratum::File::writeReplacing(backupPath, bytes);
    }
    stratum::File::writeReplacing(path, text);
    stratum::Log::writePlain(LOG_TAG, "Profile saved!");
    dirty = false;
    return true;
}

void Profile::loadFromFile()
{
    const stratum::String path = getFolderPath() + diffName;
    bool loaded = false;
    try
    {
        loaded = stratum::File::exists(path) && loadSaveRetrying(path);
    }
    catch (const ReadError& e)
    {
        // An error reading is no damage: the save may be newer than its backup. Played on from the backup, this
        // run's saves would push it out, so the change fails and the save stays for the next try.
        throw stratum::_Exception("Unable to load profile '" + folder + "': " + e.getMessage() +
                                      " The save is kept as it is; its backup is not loaded in its place.",
                                  __FILE__, __LINE__);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::writePlain(LOG_TAG, "Profile '" + path + "' could not be read: " + e.getMessage());
    }
    if (!loaded)
    {
        stratum::Log::writePlain(LOG_TAG, "WARNING: profile '" + path + "' is corrupt, attempting to load from backup");
        const stratum::String backup = getFolderPath() + backupName;
        if (!stratum::File::exists(backup))
        {
            throw stratum::_Exception("ERROR: unable to load profile from backup file '" + folder +
                                          "', file not found!",
                                      __FILE__, __LINE__);
        }
        if (!loadSaveRetrying(backup))
        {
            throw stratum::_Exception("ERROR: unable to load profile from backup file '" + folder +
                                          "', backup file is corrupt!",
                                      __FILE__, __LINE__);
        }
        // The damaged save goes aside before the next save writes one in its place.
        if (stratum::File::exists(path))
        {
            const stratum::String aside = stratum::File::moveAside(path);
            const int moveError = errno;
            if (aside.empty())
            {
                stratum::Log::error(LOG_TAG, "Profile '" + path + "' does not load and could not be moved aside (" +
                                                 std::strerror(moveError) +
                                                 "); it is kept as it is, and the profile's saves fail until it can "
                                                 "be moved.");
            }
            else
            {
                stratum::Log::writePlain(LOG_TAG,
                                         "Profile '" + path + "' does not load; it is moved aside to '" + aside + "'.");
            }
        }
    }
    sync();
    dirty = false;
    stratum::Log::writePlain(LOG_TAG, "Instantiating achievement service");
    const stratum::String name = valueOf(snapshot, "profile_dir");
    if (kudosys::hasProfile(name))
    {
        kudosys::selectProfile(name);
    }
    else
    {
        kudosys::createProfile(name);
    }
    if (kudosys::manager != nullptr && kudosys::manager->hasOnlineSupport())
    {
        kudosys::manager->authenticate();
    }
}

void Profile::sync()
{
    if (snapshot.variables.empty())
    {
        snapshot.copyGameVariables();
        dirty = false;
    }
    else
    {
        bool changed = false;
        for (const auto& entry : tarn::variables.variables)
        {
            auto found = snapshot.variables.find(entry.first);
            if (found == snapshot.variables.end())
            {
                // A variable the game gained after the first sync (a loaded diff adds the names it holds).
                VariableDictionary::Variable& added = snapshot.variables[entry.first];
                added.name = entry.second.name;
                added.value = entry.second.value;
                added.defaultValue = entry.second.defaultValue;
                changed = true;
            }
            else if (found->second.value != entry.second.value)
            {
                found->second.setValue(entry.second.value, true);
                changed = true;
            }
        }
        if (changed)
        {
            dirty = true;
        }
    }
    lastSyncTick = host::sys::tickCount();
}

void Profile::syncVar(const stratum::String& name)
{
    if (snapshot.variables.empty())
    {
        return;
    }
    auto found = snapshot.variables.find(name);
    if (found == snapshot.variables.end())
    {
        throw stratum::_Exception(stratum::format("Profile::syncVar() failed, var %s not found.", name.c_str()),
                                  __FILE__, __LINE__);
    }
    const stratum::String& live = tarn::variables.get(name).getValue();
    if (found->second.value != live)
    {
        found->second.setValue(live, true);
        dirty = true;
    }
}

void Profile::revert()
{
    stratum::Log::writePlain(LOG_TAG, "Reverting system state variables to last profile sync.");
    for (const auto& entry : snapshot.variables)
    {
        VariableDictionary::Variable& live = tarn::variables.get(entry.first);
        if (live.value != entry.second.value)
        {
            live.setValue(entry.second.value, true);
        }
    }
}

stratum::String Profile::getName()
{
    return decodeName(valueOf(snapshot, "profile_name"));
}

stratum::String Profile::getDirName()
{
    const std::size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? folder : stratum::String(folder.substr(slash + 1));
}

int Profile::getNumUnlockedAchievements()
{
    return kudosys::getUnlockedAchievements().size();
}

// ---- DummyProfile -----------------------------------------------------------------------------------------------

DummyProfile::DummyProfile() : Profile(""), name("DummyProfile") {}

DummyProfile::~DummyProfile()
{
    dirty = false;
}

bool DummyProfile::saveToFile()
{
    periodicSync();
    stratum::Log::writePlain(LOG_TAG, "DummyProfile::saveToFile() called.");
    return true;
}

void DummyProfile::loadFromFile()
{
    if (kudosys::hasProfile(name))
    {
        kudosys::selectProfile(name);
    }
    else
    {
        kudosys::createProfile(name);
    }
    if (!kudosys::hasAchievements())
    {
        return;
    }
    harray<kudosys::Achievement*> achievements = kudosys::getAchievements();
    if (achievements.size() == 0)
    {
        return;
    }
    const bool oneWaySync = kudosys::manager != nullptr && kudosys::manager->oneWaySync;
    for (kudosys::Achievement* achievement : achievements)
    {
        if (achievement->progress < 0.0f || (oneWaySync && achievement->progress != 0.0f))
        {
            stratum::Log::writeFormatted("kudosys", "Achievement '%s': %g%% -> %g%%", achievement->id.c_str(),
                                         achievement->progress * 100.0, 0.0);
            achievement->progress = 0.0f;
            achievement->changed = true;
        }
    }
    saveAchievements();
}

stratum::String DummyProfile::getName()
{
    return name;
}

stratum::String DummyProfile::getDirName()
{
    return name;
}

// ---- Profile management -----------------------------------------------------------------------------------------

void Profile::checkFolderName(const stratum::String& folder)
{
    if (folder.empty() || folder == "." || folder == ".." || folder.find_first_of("/\\") != std::string::npos ||
        folder.find('\0') != std::string::npos || folder.find(kRemovalMark) != std::string::npos)
    {
        throw stratum::_Exception("'" + folder + "' is no profile folder name.", __FILE__, __LINE__);
    }
}

stratum::String Profile::create(const stratum::String& displayName)
{
    stratum::String folder;
    uint32_t hash = 0;
    for (std::size_t i = 0; i < displayName.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(displayName[i]);
        if (byte < 0x80 && static_cast<int>(folder.size()) < maximumFolderLetters && isAsciiLetterOrDigit(byte))
        {
            folder += static_cast<char>(byte);
        }
        // In wrapping 32-bit arithmetic, the byte taken as signed.
        const uint32_t index = static_cast<uint32_t>(i);
        const int32_t signedByte = static_cast<int8_t>(byte);
        hash += (index * index + 1) * (index + 1) * static_cast<uint32_t>(signedByte * signedByte);
    }
    stratum::String candidate = withPrefix(folder);
    if (folder.size() < displayName.size() || folderExists(candidate))
    {
        // Every candidate is checked as it would be made, prefix included; an existing folder is never reused.
        bool found = false;
        for (int attempt = 0; attempt < suffixAttempts && !found; ++attempt, ++hash)
        {
            candidate = withPrefix(folder + stratum::String(stratum::format("%06X", hash).substr(0, 6)));
            found = !folderExists(candidate);
        }
        if (!found)
        {
            throw stratum::_Exception("Unable to create profile '" + displayName + "', no free folder name is left.",
                                      __FILE__, __LINE__);
        }
    }
    const stratum::String path = tarn::getUserFolder() + candidate;
    if (!stratum::Directory::create(path))
    {
        throw stratum::_Exception("Unable to create profile folder '" + path + "'.", __FILE__, __LINE__);
    }
    try
    {
        VariableDictionary dictionary;
        dictionary.copyGameVariables();
        dictionary.reset(true);
        setVariable(dictionary, "profile_dir", candidate);
        setVariable(dictionary, "profile_name", encodeName(displayName));
        dictionary.saveDiff(path + "/" + diffName);
    }
    catch (...)
    {
        // A folder without its diff would take the name from the next create of it. The folder is new (create
        // refuses an existing one), so nothing else is lost with it.
        if (!stratum::Directory::remove(path))
        {
            stratum::Log::error(LOG_TAG,
                                "Unable to remove the folder of a profile that could not be created: '" + path + "'.");
        }
        throw;
    }
    return candidate;
}

bool Profile::holdsProfile(const stratum::String& folder)
{
    const stratum::String path = tarn::getUserFolder() + folder;
    // A save that is not a regular file (a named pipe) still marks a profile, one that cannot be read.
    return stratum::File::exists(path + "/" + diffName) || stratum::File::exists(path + "/" + backupName) ||
           stratum::File::existsNotRegular(path + "/" + diffName) ||
           stratum::File::existsNotRegular(path + "/" + backupName);
}

stratum::String Profile::readDisplayName(const stratum::String& folder)
{
    try
    {
        checkFolderName(folder);
        const stratum::String path = tarn::getUserFolder() + folder;
        if (!stratum::Directory::exists(path))
        {
            return "<" + folder + ">";
        }
        VariableDictionary dictionary;
        dictionary.copyGameVariables();
        stratum::String failures;
        if (!readSaveFile(dictionary, path + "/" + diffName, failures) &&
            !readSaveFile(dictionary, path + "/" + backupName, failures))
        {
            // A folder without either file is no profile (the achievements, a player's own folder).
            if (holdsProfile(folder))
            {
                reportUnreadable(path, failures);
            }
            return "";
        }
        if (valueOf(dictionary, "profile_dir") != folder)
        {
            return "";
        }
        return decodeName(valueOf(dictionary, "profile_name"));
    }
    catch (const stratum::_Exception&)
    {
        return "";
    }
}

stratum::Map<stratum::String, stratum::String> Profile::list()
{
    stratum::Map<stratum::String, stratum::String> profiles;
    for (const stratum::String& folder : stratum::Directory::directories(tarn::getUserFolder()))
    {
        const stratum::String name = readDisplayName(folder);
        if (!name.empty())
        {
            profiles[folder] = name;
        }
    }
    return profiles;
}

bool Profile::change(const stratum::String& folder)
{
    checkFolderName(folder);
    refuseWhileAsking("change");
    if (tarn::currentProfile != nullptr)
    {
        tarn::currentProfile->saveToFile();
    }
    // Whole or not at all: a load that fails part-way (the achievements step included) puts back the game
    // variables and the achievements profile, so that the current profile never saves another player's state.
    ChangeRollback rollback;
    auto next = std::make_unique<Profile>(folder);
    next->loadFromFile();
    rollback.commit();
    tarn::currentProfile = std::move(next);
    return true;
}

void Profile::remove(const stratum::String& folder)
{
    if (folder.trimmed().empty())
    {
        throw stratum::_Exception("Unabel to remove profile, profile name is empty!", __FILE__, __LINE__);
    }
    checkFolderName(folder);
    refuseWhileAsking("remove");
    const stratum::String path = tarn::getUserFolder() + folder;
    stratum::String cause;
    bool present = false;
    if (!queryFolder(path, present, cause))
    {
        throw stratum::_Exception("Unable to remove profile '" + folder + "': " + cause + ".", __FILE__, __LINE__);
    }
    // A folder that cannot be read cannot be told from a player's either: nothing is changed.
    if (present && !host::sys::canListFolder(path))
    {
        throw stratum::_Exception("Unable to remove profile '" + folder + "': its folder '" + path +
                                      "' cannot be read (" + std::strerror(errno) + ").",
                                  __FILE__, __LINE__);
    }
    if (!present)
    {
        // Achievements without a folder go alone.
        if (managesAchievementsOf(folder) && !removeAchievements(folder, cause))
        {
            throw stratum::_Exception("Unable to remove profile '" + folder + "': " + cause, __FILE__, __LINE__);
        }
        return;
    }
    // Only a folder that holds a profile's files is removed, never the achievements folder or another one.
    if (!holdsProfile(folder))
    {
        throw stratum::_Exception("Unable to remove profile '" + folder + "', it holds no profile.", __FILE__,
                                  __LINE__);
    }
    // All or nothing: once the folder is moved to a name the list skips, the player is gone, and a kill from there
    // on is finished by the next start; until the achievements are gone too, a failure moves the folder back.
    const stratum::String moved = path + kRemovalMark;
    if (stratum::Directory::exists(moved) && !stratum::Directory::remove(moved))
    {
        throw stratum::_Exception("Unable to remove profile '" + folder + "': what an earlier removal left in '" +
                                      moved + "' cannot be deleted (" + std::strerror(errno) + ").",
                                  __FILE__, __LINE__);
    }
    if (!host::sys::moveFile(path, moved))
    {
        throw stratum::_Exception("Unable to remove profile '" + folder + "': '" + path + "' cannot be moved (" +
                                      std::strerror(errno) + ").",
                                  __FILE__, __LINE__);
    }
    if (!removeAchievements(folder, cause))
    {
        if (!host::sys::moveFile(moved, path))
        {
            cause += stratum::String("; the folder cannot be moved back (") + std::strerror(errno) +
                     "), so the next start finishes the removal";
        }
        throw stratum::_Exception("Unable to remove profile '" + folder + "': " + cause, __FILE__, __LINE__);
    }
    if (folder == valueOf(tarn::variables, "profile_dir"))
    {
        // Its folder is gone: nothing of it is saved.
        if (tarn::currentProfile != nullptr)
        {
            tarn::currentProfile->dirty = false;
        }
        tarn::currentProfile = std::make_unique<DummyProfile>();
    }
    if (!stratum::Directory::remove(moved))
    {
        stratum::Log::error(LOG_TAG, "Profile '" + folder + "' is removed, but '" + moved +
                                         "' cannot be deleted; the next start deletes it.");
    }
}

void Profile::tidyUserFolder()
{
    const stratum::String user = tarn::getUserFolder();
    const stratum::String mark = kRemovalMark;
    if (!host::sys::removeUnfinishedReplacements(user, {tarn::userConfigName}))
    {
        stratum::Log::warning(LOG_TAG, "What killed saves of the settings left in '" + user +
                                           "' cannot be deleted: " + std::strerror(errno));
    }
    for (const stratum::String& entry : stratum::Directory::directories(user))
    {
        if (entry.size() > mark.size() && entry.endsWith(mark))
        {
            finishRemoval(entry.substr(0, entry.size() - mark.size()));
        }
        else if (holdsProfile(entry) && !host::sys::removeUnfinishedReplacements(user + entry, {diffName, backupName}))
        {
            stratum::Log::warning(LOG_TAG, "What killed saves left in profile folder '" + user + entry +
                                               "' cannot be deleted: " + std::strerror(errno));
        }
    }
}

void Profile::loadDiffFile(const stratum::String& path)
{
    const stratum::String name = valueOf(tarn::variables, "profile_name");
    const stratum::String dir = valueOf(tarn::variables, "profile_dir");
    tarn::variables.loadDiff(path, true, false, true, path.startsWith("data/"));
    setVariable(tarn::variables, "profile_name", name);
    setVariable(tarn::variables, "profile_dir", dir);
    if (tarn::currentProfile != nullptr)
    {
        tarn::currentProfile->sync();
    }
}

void Profile::resetState()
{
    const stratum::String dirName = tarn::currentProfile != nullptr ? tarn::currentProfile->getDirName() : "";
    stratum::Log::writePlain(LOG_TAG, "Resetting profile '" + dirName + "'");
    const char* const kept[] = {"profile_name", "profile_dir", "active_scene", "prev_scene"};
    stratum::String values[4];
    for (int i = 0; i < 4; ++i)
    {
        values[i] = valueOf(tarn::variables, kept[i]);
    }
    tarn::variables.reset(true);
    for (int i = 0; i < 4; ++i)
    {
        setVariable(tarn::variables, kept[i], values[i]);
    }
    if (tarn::currentProfile != nullptr)
    {
        tarn::currentProfile->sync();
    }
}

stratum::String Profile::encodeName(const stratum::String& text)
{
    stratum::String hex;
    for (char c : text)
    {
        hex += stratum::format("%02x", static_cast<unsigned char>(c));
    }
    return hex;
}

stratum::String Profile::decodeName(const stratum::String& hex)
{
    stratum::String text;
    // Pairs with a character the encoder never writes, and an odd last character, add nothing.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
        {
            continue;
        }
        const int byte = high * 16 + low;
        if (byte != 0)
        {
            text += static_cast<char>(byte);
        }
    }
    return text.empty() ? stratum::String("<no-name>") : text;
}

// ---- Achievements -----------------------------------------------------------------------------------------------

stratum::String Profile::getFullAchievementName(const stratum::String& id)
{
    return kudosys::getFullName(id);
}

bool Profile::unlockAchievement(const stratum::String& id)
{
    const stratum::String fullName = kudosys::getFullName(id);
    const stratum::String shown =
        fullName != id ? stratum::format("%s (%s)", id.c_str(), fullName.c_str()) : stratum::String(id);
    stratum::Log::writePlain("ui", "Unlocking achievement: " + shown);
    const stratum::ScopeCount walk(achievementWalks);
    kudosys::Achievement* achievement = requireAchievement(id);
    if (achievement->progress == 1.0f)
    {
        stratum::Log::writePlain("ui", "achievement already unlocked, aborting.");
        return true;
    }
    achievement->setProgress(1.0f);
    saveAchievements();
    notifyProgress(id, 1.0f);
    notifyUnlocked(id);
    stratum::Log::writePlain("ui", "Achievement unlocked: " + shown);
    return true;
}

void Profile::setAchievementProgress(const stratum::String& id, float progress)
{
    const stratum::ScopeCount walk(achievementWalks);
    kudosys::Achievement* achievement = requireAchievement(id);
    if (achievement->progress == progress)
    {
        return;
    }
    achievement->setProgress(progress);
    saveAchievements();
    notifyProgress(id, progress);
    if (progress == 1.0f)
    {
        notifyUnlocked(id);
    }
}

float Profile::getAchievementProgress(const stratum::String& id)
{
    return requireAchievement(id)->progress;
}

void Profile::updateAchievementProgress()
{
    const stratum::ScopeCount walk(achievementWalks);
    const auto before = rememberProgress();
    kudosys::updateProgress();
    bool changed = false;
    for (const auto& entry : before)
    {
        kudosys::Achievement* achievement = entry.first;
        if (achievement->progress != entry.second)
        {
            changed = true;
            notifyProgress(achievement->id, achievement->progress);
            if (achievement->progress == 1.0f)
            {
                notifyUnlocked(achievement->id);
            }
        }
    }
    if (changed)
    {
        saveAchievements();
    }
}

void Profile::clearAchievements()
{
    stratum::Log::writePlain(LOG_TAG, "Clearing achievements");
    const stratum::ScopeCount walk(achievementWalks);
    const auto before = rememberProgress();
    if (kudosys::manager != nullptr)
    {
        kudosys::manager->resetProgress();
    }
    for (const auto& entry : before)
    {
        if (entry.first->progress != entry.second)
        {
            notifyProgress(entry.first->id, entry.first->progress);
        }
    }
}
