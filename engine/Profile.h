// Player profiles: a folder of the user folder holding one player's game variables as a variables diff with a
// backup, a snapshot of the variables taken at the last moment saving was allowed, and the profile operations
// the script namespace "profile" calls (create, list, change, remove, achievements).
#pragma once

#include <cstdint>
#include <memory>

#include "base/hmap.h"
#include "base/hstring.h"
#include "engine/GenericException.h"
#include "engine/VariableDictionary.h"

class Profile
{
public:
    explicit Profile(const stratum::String& folder);
    // Saves when dirty.
    virtual ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Syncs, then writes the snapshot when it changed since the last save: the previous "vars.diff", when it
    // loads, becomes "vars.diff.backup" (one that does not leaves the backup alone), and the new one replaces it,
    // each as one step. False when nothing changed.
    virtual bool saveToFile();
    // Loads "vars.diff" into the game variables, else its backup; throws when neither loads. Then syncs and
    // selects (or creates) the achievements profile of the folder.
    virtual void loadFromFile();
    virtual void sync();
    // Throws when the snapshot lacks the variable.
    virtual void syncVar(const stratum::String& name);
    virtual void revert();
    virtual stratum::String getName();
    virtual stratum::String getDirName();
    virtual int getNumUnlockedAchievements();

    // The once-a-second sync: skipped while the controller blocks it, and when the script defines
    // "ui.canSaveGame", done only when that returns exactly one value whose text is "1".
    void periodicSync();
    float getSecondsSinceSync() const;
    // Why the last periodic sync was skipped ("" when it ran): a save after a skipped sync writes only what was
    // synced before, and its log line says why.
    const stratum::String& getSyncSkipReason() const { return syncSkipReason; }

    // ---- Profile management -----------------------------------------------------------------------------------
    // A new profile folder for the display name, never an existing one; does not switch to it. Throws when no
    // free folder name is left, and when the folder or its diff cannot be written (the folder is then removed).
    static stratum::String create(const stratum::String& displayName);
    // Folder name -> display name of every readable profile of the user folder.
    static stratum::Map<stratum::String, stratum::String> list();
    // Whether the folder of the user folder holds a profile's save or its backup.
    static bool holdsProfile(const stratum::String& folder);
    // "" when the folder holds no readable profile of its own; never throws.
    static stratum::String readDisplayName(const stratum::String& folder);
    // Saves the current profile, then makes the folder's profile current; throws (keeping the current one) when
    // it cannot be loaded or the name is no profile folder name.
    static bool change(const stratum::String& folder);
    // Deletes the profile folder and its achievements profile, all or nothing: the folder is first moved to its
    // name with kRemovalMark (which the list skips), then the achievements go, then the folder's files. Throws,
    // keeping the profile whole, when the folder cannot be moved or the achievements cannot be deleted, and for a
    // name that is no profile folder name. Files of the moved folder that cannot be deleted stay for the next start.
    static void remove(const stratum::String& folder);
    // What a removal leaves when killed or when a file cannot be deleted: a folder named as its profile's with this
    // mark after it. No profile of that name is made while one is there.
    static constexpr const char* kRemovalMark = ".~tarn-removing~";
    // At start, before anything reads the user folder: finishes every removal left (the achievements file of the
    // removed profile, unless a profile of that name is there again, then the moved folder) and deletes the new
    // files killed saves left beside the player's settings and each profile's save and its backup. Failures are
    // logged; never throws.
    static void tidyUserFolder();
    static void loadDiffFile(const stratum::String& path);
    static void resetState();
    static stratum::String encodeName(const stratum::String& text);
    static stratum::String decodeName(const stratum::String& hex);
    // Throws stratum::_Exception unless the name is one folder inside the user folder: not "", ".", "..",
    // absolute, nor holding "/" or "\", and no folder of a removal (kRemovalMark).
    static void checkFolderName(const stratum::String& folder);

    // ---- Achievements of the selected achievements profile ----------------------------------------------------
    static stratum::String getFullAchievementName(const stratum::String& id);
    static bool unlockAchievement(const stratum::String& id);
    static void setAchievementProgress(const stratum::String& id, float progress);
    static float getAchievementProgress(const stratum::String& id);
    static void updateAchievementProgress();
    static void clearAchievements();

    VariableDictionary snapshot;
    stratum::String folder;
    bool dirty;
    uint32_t lastSyncTick;
    stratum::String syncSkipReason;

protected:
    stratum::String getFolderPath() const;
    // Writes the snapshot when it changed since the last save; runs no script.
    bool writeSnapshot();
};

// The profile before the player picks one: never writes a file.
class DummyProfile : public Profile
{
public:
    DummyProfile();
    ~DummyProfile() override;

    bool saveToFile() override;
    // Selects (or creates) the achievements profile "DummyProfile" and zeroes what its rule says; the game
    // variables are not touched.
    void loadFromFile() override;
    stratum::String getName() override;
    stratum::String getDirName() override;

    stratum::String name;
};

class _UnknownAchievementException : public _GenericException
{
public:
    _UnknownAchievementException(const stratum::String& id, const stratum::String& sourceFile, int line);
};

namespace tarn
{

extern std::unique_ptr<Profile> currentProfile;

// What profiles ask of the UI controller, which installs itself with setProfileController (nullptr removes
// it). Without one nothing blocks a sync and the achievement notices go nowhere.
class ProfileController
{
public:
    virtual ~ProfileController();
    // True while a sync would catch a half-done state: the scene locked, a dialog active, a transition
    // running, a loading screen shown or the session paused.
    virtual bool isSyncBlocked() = 0;
    virtual void onAchievementProgressChanged(const stratum::String& id, float progress) = 0;
    virtual void onAchievementUnlocked(const stratum::String& id) = 0;
};
void setProfileController(ProfileController* controller);
ProfileController* getProfileController();

} // namespace tarn
