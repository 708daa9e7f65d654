// kudosys: the achievements library. A manager knows the game's achievement ids, keeps one achievements
// profile per player profile (progress 0..1 per achievement), asks a delegate for computed progress and
// saves every profile as "<save folder>kudosys/<profile>.ach".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"

namespace kudosys
{

class Achievement
{
public:
    Achievement(const stratum::String& id, float progress);

    // Clamps to 0..1. Stores a rise always, any other change only with the manager's one-way sync.
    void setProgress(float value);

    stratum::String id;
    float progress;
    // Differs from what its profile's file holds: set for new records and changed or mended ones, not for records
    // as read from the file. Only profiles with such a record (or never written) are written by a save.
    bool changed;
};

using AchievementList = std::vector<std::unique_ptr<Achievement>>;

// Supplies computed progress. The notifications are for online services; this library never calls them.
class Delegate
{
public:
    virtual ~Delegate();
    virtual float calcProgress(const stratum::String& id) = 0;
    virtual void onAuthenticationSucceeded() {}
    virtual void onAuthenticationFailed() {}
    virtual void onAuthenticationError(int32_t /*code*/) {}
    virtual void onSendSucceeded() {}
    virtual void onSendError(int32_t /*code*/) {}
    virtual void onAchievementsSent(const harray<stratum::String>& /*ids*/) {}
    virtual void onAchievementsNotSent(const harray<stratum::String>& /*ids*/, int32_t /*code*/) {}
};

// The offline "Default Achievement System". Its online and native-UI operations report that they are missing.
class Manager
{
public:
    Manager(const stratum::String& saveFolder, Delegate* delegate, bool oneWaySync);
    // Saves, then frees every profile.
    virtual ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    virtual bool isAuthenticated();
    virtual bool supportsProfiles();
    virtual bool hasOnlineSupport();
    // Zeroes every negative progress, and with one-way sync every progress that is not 0; then saves.
    virtual void resetProgress();
    virtual bool showNativeUI();
    virtual bool authenticate();
    // Replaces every profile by what the folder's "<profile>.ach" files hold; no profile is selected afterwards. Any
    // other file there is neither read nor, at a save, deleted. A file that cannot be opened or read is reported and
    // kept as it is (see refusedFiles); a damaged one is reported and moved aside (stratum::File::moveAside).
    virtual bool load();
    // Writes the file of every profile whose achievements changed since it was last written (each file replaced
    // as one step), then, once after a load, deletes what interrupted saves left (host::sys::kUnfinishedMark) and no
    // other file. Never throws: a profile whose file cannot be written is logged as an error with the cause, the
    // others are written all the same, nothing is deleted, and the result is false; the next save tries again. A
    // profile whose file the load could not read (or refused and could not move aside) is not written (its changes
    // are lost with the run), and the result is false too.
    virtual bool save();
    virtual void onLoadAuthenticated();
    virtual bool send();

    bool registerAchievements(const harray<stratum::String>& ids);
    bool hasProfile(const stratum::String& profile);
    bool createProfile(const stratum::String& profile);
    bool selectProfile(const stratum::String& profile);
    // Deletes the profile's file (also one that was refused or not loaded), then the profile. False, with the
    // profile kept and the cause logged (and in errno), when the file cannot be deleted; false too when there is
    // neither. A file the load could not read goes too: removing the player is the player's own request, not a sweep,
    // and a file left would give the achievements to the next profile of that name.
    bool deleteProfile(const stratum::String& profile);
    // Whether the last load could not read the profile's file (or could not move it aside as damaged), so that it
    // is kept as it is: never written nor swept in this run.
    bool keepsUnreadFile(const stratum::String& profile) const;
    Achievement* getAchievement(const stratum::String& id);
    harray<Achievement*> getAchievements();
    harray<Achievement*> updateProgress();

    stratum::String name;
    bool oneWaySync;
    bool authenticated;
    stratum::String saveFolder;
    Delegate* delegate;
    harray<stratum::String> achievementIds;
    stratum::Map<stratum::String, AchievementList> profiles;
    stratum::String selectedProfile;
    stratum::Map<stratum::String, stratum::String> fullNames;
    harray<Achievement*> pending;

protected:
    // Nothing is written before the folder was read: a save then would drop the files not yet loaded.
    bool loaded = false;
    // Files the last load could not read (an error opening or reading them is no damage), or refused as damaged
    // but could not move aside: they are left as they are, not written over, until the next load.
    harray<stratum::String> refusedFiles;
    // Profiles whose file does not hold them yet (created, or their write failed), whatever their records say.
    harray<stratum::String> unwrittenProfiles;
    // The folder was cleared of unfinished saves since the last load.
    bool swept = false;

    void select(const stratum::String& profile);
    void applyGenericProfileRule();
    stratum::String getFolder() const;
    bool writeFolder();
};

// Null until init and after destroy.
extern std::unique_ptr<Manager> manager;
// The folder of the save folder that holds the profiles' files.
extern const char* const FOLDER_NAME;

void platformInit();
// Creates the manager unless one exists.
void init(const stratum::String& saveFolder, Delegate* delegate, bool oneWaySync);
// Deletes the manager, which saves.
void destroy();

// Each does nothing (false, null or empty) without a manager.
bool registerAchievements(const harray<stratum::String>& ids);
bool hasProfile(const stratum::String& profile);
bool createProfile(const stratum::String& profile);
bool selectProfile(const stratum::String& profile);
bool deleteProfile(const stratum::String& profile);
Achievement* getAchievement(const stratum::String& id);
// Whether the game registered achievements: without any, getAchievements logs the error that none are registered,
// which the engine's own walks (the start's stand-in profile, every save) ask this to avoid.
bool hasAchievements();
harray<Achievement*> getAchievements();
harray<Achievement*> getUnlockedAchievements();
harray<Achievement*> updateProgress();
// The display name, or the id itself when none is known.
stratum::String getFullName(const stratum::String& id);
stratum::Map<stratum::String, stratum::String> getAchievementNames();
void setAchievementNames(const stratum::Map<stratum::String, stratum::String>& names);

// The most records one achievements file may hold, and the most achievements a game may register: a file that
// declares more is refused as damaged (moved aside), so a profile change never walks or logs millions of them.
constexpr int32_t kMaxAchievements = 4096;
// A selection logs the progress of at most this many achievements, and counts the rest in one more line.
constexpr int kMaxLoggedAchievements = 100;

// The bytes of an achievements file: "KUDO", 1, 0, int32 count, then per record a uint32 id length, the id
// and a float progress, all little-endian.
std::string encodeProfile(const AchievementList& achievements);
// Reads those bytes. Every count and length is checked against the bytes there are: a truncated file, one with
// bytes past its last record or one of more than kMaxAchievements records, is refused with the reason in error and
// nothing in out.
bool decodeProfile(const std::string& bytes, AchievementList& out, stratum::String& error);

// Mends a decoded profile for the game's achievements: adds every id of ids the list lacks at progress 0 (a game
// may add achievements in an update) and holds every progress to [0, 1] (NaN becomes 0). Each record it changes
// is marked changed; gives the number of records added and the number of progresses held.
std::pair<int, int> completeProfile(AchievementList& achievements, const harray<stratum::String>& ids);

// "<saveFolder>kudosys/<profile>.ach", the file of the profile's achievements.
stratum::String profileFile(const stratum::String& saveFolder, const stratum::String& profile);
// Deletes the profile's file. True when none is left (deleted is then set when there was one); false with errno set
// when it stays (a folder in its place, a failed delete).
bool deleteProfileFile(const stratum::String& saveFolder, const stratum::String& profile, bool* deleted = nullptr);

// Helpers of the binary readers. The 32-bit little-endian value at offset (the caller checks the bounds).
uint32_t readUint32(const std::string& bytes, std::size_t offset);
// The whole file, unchanged. Throws when it cannot be opened or a read fails (an error, not damage); false (with
// the reason in error) for a file larger than 64 MiB, which no save of ours reaches, or one that ends before the
// size it had when opened.
bool readFile(const stratum::String& path, std::string& bytes, stratum::String& error);

} // namespace kudosys
