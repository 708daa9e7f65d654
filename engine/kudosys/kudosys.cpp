// The achievements library: progress rules, achievements profiles and their files.
#include "engine/kudosys/kudosys.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "host/sys/Files.h"

namespace kudosys
{

// Keeps the achievements of every player profile in memory and on disk, behind free functions that
// forward to one shared Manager. The order to keep is init, then the manager's load and
// registerAchievements (either may come first), then creating or selecting a profile; until load
// has run, a save writes nothing. Progress enters through Achievement::setProgress, directly or
// from the delegate by way of updateProgress, and marks the record changed; save has writeFolder
// encode the profiles with such records, one file each. On the way back, load passes each file
// through readFile, decodeProfile and completeProfile. The Achievement pointers handed out, like
// those in pending, belong to the profile lists and dangle after a load, the deletion of their
// profile or destroy.
std::unique_ptr<Manager> manager;
const char* const FOLDER_NAME = "kudosys";

namespace
{

const char* const logTag = "kudosys";
// Six leading bytes and the four of the record count, which encodeProfile writes and decodeProfile
// reads at offset 6. The three must change together.
const std::size_t headerSize = 10;
// The smallest record: an id length of 0 and the progress.
const std::size_t smallestRecord = 8;

// Only init reads this, to decide on a warning; a missing platformInit does not stop the manager
// from being created.
bool platformInitialised = false;

float clampProgress(float value)
{
    // NaN compares false both ways; it becomes 0 rather than poisoning the stored progress.
    if (!(value >= 0.0f))
    {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

// A record holds no link to its manager, so the rule comes from the module's shared one. Without a
// manager the answer is false, and setProgress then stores rises only.
bool isOneWaySync()
{
    return manager != nullptr && manager->oneWaySync;
}

void logChange(const stratum::String& id, float from, float to)
{
    // Progress is a fraction and the log shows percent: 0.25 prints as 25%. The doubled percent
    // sign in the format prints a single one.
    stratum::Log::writeFormatted(logTag, "Achievement '%s': %g%% -> %g%%", id.c_str(), from * 100.0, to * 100.0);
}

void appendUint32(std::string& bytes, uint32_t value)
{
    // Shifting the value rather than copying its memory puts the lowest byte first on any machine:
    // 513 (0x0201) becomes the bytes 1, 2, 0, 0. readUint32 is the inverse.
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
}

// Only "<profile>.ach" holds a profile; any other file in the folder (a player's copy such as "Bob.bak") is not ours
// to read or delete.
bool isAchievementsFile(const stratum::String& name)
{
    // The length test refuses a bare ".ach". Its profile name would be empty, and an empty name
    // stands for "no profile selected".
    return name.size() > 4 && name.endsWith(".ach");
}

// The name becomes a file name in the save folder: it must not lead out of it.
bool isFileName(const stratum::String& profile)
{
    // The explicit length of 3 makes the null character part of the searched set; as a plain C
    // string the set would end before it. An empty name passes, so callers test for that first.
    return profile.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The new file a killed save of "<profile>.ach" left: marked as no player names a file ("Bob.ach.backup" is the
// player's).
bool isUnfinishedSave(const stratum::String& name)
{
    // The tail to strip is the mark and 6 more characters. What is left before it must be an
    // achievements file's name, and host::sys then decides whether the whole name is an unfinished
    // replacement of that file.
    const std::size_t suffix = std::strlen(host::sys::kUnfinishedMark) + 6;
    // Keeps the subtraction below from wrapping around, as both sizes are unsigned.
    if (name.size() <= suffix)
    {
        return false;
    }
    const stratum::String of = name.substr(0, name.size() - suffix);
    return isAchievementsFile(of) && host::sys::isUnfinishedReplacement(name, of);
}

} // namespace

// ---- Achievement ------------------------------------------------------------------------------------------------

Achievement::Achievement(const stratum::String& id, float progress) : id(id), progress(progress), changed(true) {}

// With 0.4 stored, 0.3 is ignored and 1.7 is stored as 1; under one-way sync 0.3 is stored too.
// The value is clamped before it is compared, so NaN counts as 0. Nothing is written to disk here:
// the changed flag makes the next save do it.
void Achievement::setProgress(float value)
{
    value = clampProgress(value);
    if (value > progress || (isOneWaySync() && value != progress))
    {
        // Logged before the assignment, while progress still holds the old value.
        logChange(id, progress, value);
        progress = value;
        changed = true;
    }
}

Delegate::~Delegate() = default;

// ---- The file format ---------------------------------------------------------------------------------------

uint32_t readUint32(const std::string& bytes, std::size_t offset)
{
    uint32_t value = 0;
    // Starts at the highest byte and shifts it up as lower ones follow: for 1, 2, 0, 0 the value
    // goes 0, 0, 2, then 2 * 256 + 1 = 513.
    for (int i = 3; i >= 0; --i)
    {
        // The cast to unsigned char matters where char is signed: a byte such as 0x80 would
        // otherwise widen to a negative number and set all the higher bits.
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

// Separates two kinds of failure that load treats differently: an exception means the file could
// not be read and must be kept, while false means its content is unusable and it may be moved
// aside.
bool readFile(const stratum::String& path, std::string& bytes, stratum::String& error)
{
    stratum::File file;
    file.open(path);
    // The size is taken once and kept in 64 bits, so that it can be held against the bound before
    // it is narrowed to the int that readData takes.
    const int64_t size = file.size();
    // The bound of every file read whole: larger ones are no achievements file of any game.
    if (size > stratum::kMaxWholeFileBytes)
    {
        error = stratum::format("the file holds %lld bytes, more than any save holds",
                                static_cast<long long>(size));
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const int read = size > 0 ? file.readData(bytes.data(), static_cast<int>(size)) : 0;
    // Must come before the length is compared. A failed read also gives too few bytes, and would
    // otherwise pass for a damaged file, which load moves aside.
    file.requireNoReadError();
    file.close();
    if (read != size)
    {
        error = "the file could not be read to its end";
        return false;
    }
    return true;
}

// A record takes 8 bytes plus its id. A profile with the single achievement "win" at progress 1
// gives 10 + 4 + 3 + 4 = 21 bytes, and one without achievements gives the 10 header bytes alone,
// which load accepts as a profile.
std::string encodeProfile(const AchievementList& achievements)
{
    std::string bytes("KUDO\x01", 5);
    bytes += '\0';
    appendUint32(bytes, static_cast<uint32_t>(achievements.size()));
    for (const auto& achievement : achievements)
    {
        appendUint32(bytes, static_cast<uint32_t>(achievement->id.size()));
        bytes += achievement->id;
        uint32_t raw = 0;
        // Copies the bits of the float into an integer, so that appendUint32 can fix their byte
        // order. The value survives exactly, with no rounding through text.
        std::memcpy(&raw, &achievement->progress, sizeof(raw));
        appendUint32(bytes, raw);
    }
    return bytes;
}

// Walks the bytes with one offset that moves past a field only after its bounds were checked. The
// records gather in a local list and reach out only at the end, so every refusal leaves out empty.
bool decodeProfile(const std::string& bytes, AchievementList& out, stratum::String& error)
{
    out.clear();
    if (bytes.size() < headerSize)
    {
        error = stratum::format("the file holds %d bytes, less than its header", static_cast<int>(bytes.size()));
        return false;
    }
    const int32_t count = static_cast<int32_t>(readUint32(bytes, 6));
    std::size_t offset = headerSize;
    if (count > kMaxAchievements)
    {
        error = stratum::format("the file declares %d achievements, more than the %d one file may hold", count,
                                kMaxAchievements);
        return false;
    }
    // Checked before anything is reserved: every record takes at least smallestRecord bytes.
    if (count > 0 && static_cast<std::size_t>(count) > (bytes.size() - offset) / smallestRecord)
    {
        // The division avoids a product that could overflow. A file of 30 bytes has 20 after its
        // header, room for 20 / 8 = 2 records, so a count of 3 is refused before the loop starts.
        error = stratum::format("the file declares %d achievements but is too short to hold them", count);
        return false;
    }
    AchievementList read;
    for (int32_t i = 0; i < count; ++i)
    {
        // offset never passes the end of the bytes, so this unsigned difference cannot wrap; the
        // checks in this loop keep it so.
        if (bytes.size() - offset < 4)
        {
            error = stratum::format("achievement %d is cut off", i + 1);
            return false;
        }
        const uint32_t length = readUint32(bytes, offset);
        offset += 4;
        // The order of the two tests matters: only once length is known to fit can it be
        // subtracted without wrapping. With 10 bytes left, a length of 7 fits but leaves 3, too
        // few for the 4 bytes of the progress, and is refused.
        if (length > bytes.size() - offset || bytes.size() - offset - length < 4)
        {
            error = stratum::format("achievement %d declares an id of %u bytes, more than the file holds", i + 1,
                                    length);
            return false;
        }
        stratum::String id(bytes.substr(offset, length));
        offset += length;
        const uint32_t raw = readUint32(bytes, offset);
        offset += 4;
        float progress = 0.0f;
        std::memcpy(&progress, &raw, sizeof(progress));
        read.push_back(std::make_unique<Achievement>(id, progress));
        // The constructor marks every record changed. Just read, it equals its file, and leaving
        // the mark would make the first save rewrite every profile.
        read.back()->changed = false;
    }
    if (offset != bytes.size())
    {
        error = stratum::format("the file holds %d bytes past its last achievement",
                                static_cast<int>(bytes.size() - offset));
        return false;
    }
    // Progress values are handed on as they were stored, even outside 0 to 1; completeProfile,
    // which load calls next, brings them into range.
    out = std::move(read);
    return true;
}

// Records whose id is not in ids stay, so progress of an achievement the game no longer names is
// kept. With an empty ids, as when load runs before the registration, only the progress values are
// mended, and registerAchievements calls this again for the missing records.
std::pair<int, int> completeProfile(AchievementList& achievements, const harray<stratum::String>& ids)
{
    std::pair<int, int> mended(0, 0);
    for (auto& achievement : achievements)
    {
        const float held = clampProgress(achievement->progress);
        // Compared bitwise: NaN never equals itself.
        if (std::memcmp(&held, &achievement->progress, sizeof(held)) != 0)
        {
            achievement->progress = held;
            achievement->changed = true;
            ++mended.second;
        }
    }
    for (const stratum::String& id : ids)
    {
        // The search runs over the growing list, so an id that occurs twice in ids is added once.
        const bool present = std::any_of(achievements.begin(), achievements.end(),
                                         [&](const std::unique_ptr<Achievement>& held) { return held->id == id; });
        if (!present)
        {
            // The new record starts out changed, which makes the next save write the profile's
            // file with it.
            achievements.push_back(std::make_unique<Achievement>(id, 0.0f));
            ++mended.first;
        }
    }
    return mended;
}

// ---- Manager ----------------------------------------------------------------------------------------------------

Manager::Manager(const stratum::String& saveFolder, Delegate* delegate, bool oneWaySync)
    : name("Default Achievement System"), oneWaySync(oneWaySync), authenticated(false), saveFolder(saveFolder),
      delegate(delegate)
{
}

// A destructor that lets an exception out ends the program, so the library's exceptions are caught
// and logged here. The records still exist while save runs, because members are destroyed only
// after this body.
Manager::~Manager()
{
    try
    {
        save();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(logTag, "Achievements could not be saved: " + e.getMessage());
    }
}

bool Manager::isAuthenticated()
{
    return authenticated;
}

bool Manager::supportsProfiles()
{
    return true;
}

bool Manager::hasOnlineSupport()
{
    return false;
}

// Works on the selected profile only. With none selected the search finds nothing, since no
// profile has an empty name, and only the save remains.
void Manager::resetProgress()
{
    auto found = profiles.find(selectedProfile);
    if (found != profiles.end())
    {
        for (auto& achievement : found->second)
        {
            if (achievement->progress < 0.0f || (oneWaySync && achievement->progress != 0.0f))
            {
                logChange(achievement->id, achievement->progress, 0.0f);
                achievement->progress = 0.0f;
                achievement->changed = true;
            }
        }
    }
    save();
}

bool Manager::showNativeUI()
{
    stratum::Log::writeFormatted(logTag, "The achievement system '%s' does not have a native UI!", name.c_str());
    return false;
}

bool Manager::authenticate()
{
    stratum::Log::writeFormatted(logTag, "The achievement system '%s' does not have online support!", name.c_str());
    return false;
}

stratum::String Manager::getFolder() const
{
    return saveFolder + FOLDER_NAME;
}

// Starts from nothing: changes not yet saved are dropped, so save first if they matter. One bad
// file never stops the others from loading, and the result is true even when some were refused;
// keepsUnreadFile tells which profiles those are.
bool Manager::load()
{
    profiles.clear();
    selectedProfile = "";
    // pending points into the lists just freed, so it must be emptied along with them.
    pending.clear();
    refusedFiles.clear();
    unwrittenProfiles.clear();
    // The folder may hold new leftovers, so the next save that writes everything clears it again.
    swept = false;
    const stratum::String folder = getFolder();
    if (stratum::Directory::exists(folder))
    {
        for (const stratum::String& file : stratum::Directory::files(folder))
        {
            if (isUnfinishedSave(file))
            {
                stratum::Log::writePlain(logTag, "Skipping '" + file + "', left by an unfinished save.");
                continue;
            }
            if (!isAchievementsFile(file))
            {
                continue;
            }
            const stratum::String path = folder + "/" + file;
            std::string bytes;
            stratum::String error;
            AchievementList achievements;
            bool damaged = false;
            try
            {
                // An empty file is not damaged: it skips decoding, gives no profile and stays
                // where it is.
                damaged =
                    !readFile(path, bytes, error) || (!bytes.empty() && !decodeProfile(bytes, achievements, error));
            }
            catch (const stratum::_Exception& e)
            {
                // An error reading is no damage: the file may hold the player's progress, so it is neither read nor
                // written over in this run, and the start goes on.
                stratum::Log::error(logTag,
                                    "Achievements file '" + path + "' could not be read; it is kept as it is " +
                                        "and that profile's achievements are not saved in this run: " + e.getMessage());
                refusedFiles.add(file);
                continue;
            }
            if (damaged)
            {
                const stratum::String aside = stratum::File::moveAside(path);
                // errno is taken at once, because building and writing the log message may
                // overwrite it.
                const int moveError = errno;
                if (aside.empty())
                {
                    stratum::Log::error(logTag, "Achievements file '" + path + "' refused: " + error +
                                                    "; it could not be moved aside (" + std::strerror(moveError) +
                                                    ") and is kept as it is, not written over in this run.");
                    // Still under its own name, the file would be overwritten by the next profile
                    // of that name; this entry makes writeFolder pass it by.
                    refusedFiles.add(file);
                }
                else
                {
                    stratum::Log::error(logTag, "Achievements file '" + path + "' refused: " + error +
                                                    "; it is moved aside to '" + aside + "'.");
                }
                continue;
            }
            if (bytes.empty())
            {
                continue;
            }
            // Cuts off the 4 characters of ".ach": "Bob.ach" becomes the profile "Bob".
            const stratum::String profile = file.substr(0, file.size() - 4);
            const std::pair<int, int> mended = completeProfile(achievements, achievementIds);
            if (mended.second > 0)
            {
                stratum::Log::warningFormatted(logTag,
                                               "Achievements file '%s' holds the progress of %d achievements outside "
                                               "0 to 1; each is held to that range.",
                                               path.c_str(), mended.second);
            }
            if (mended.first > 0)
            {
                stratum::Log::writeFormatted(logTag, "Profile '%s' gains %d new achievements.", profile.c_str(),
                                             mended.first);
            }
            profiles[profile] = std::move(achievements);
        }
    }
    // Set even when the folder does not exist yet, as on a first start. Otherwise writeFolder
    // would refuse for ever and never create it.
    loaded = true;
    stratum::Log::writePlain(logTag, "Achievements loaded successfully.");
    // A manager without profile support needs its one list after a load as well as after a
    // registration, as the two may come in either order.
    applyGenericProfileRule();
    if (isAuthenticated())
    {
        onLoadAuthenticated();
    }
    return true;
}

stratum::String profileFile(const stratum::String& saveFolder, const stratum::String& profile)
{
    return saveFolder + FOLDER_NAME + "/" + profile + ".ach";
}

bool deleteProfileFile(const stratum::String& saveFolder, const stratum::String& profile, bool* deleted)
{
    // A true result means that a file was really deleted, which is the one case that sets deleted.
    if (stratum::File::remove(profileFile(saveFolder, profile)))
    {
        if (deleted != nullptr)
        {
            *deleted = true;
        }
        return true;
    }
    // Both codes mean there was no file: nothing has that name, or part of its path is no folder.
    // That counts as success, with deleted left as the caller set it. Other causes remain in errno
    // for the caller to report.
    return errno == ENOENT || errno == ENOTDIR;
}

// Returns true only when every profile that needed writing was written and at least one profile
// exists. save warns on false and passes nothing on to send.
bool Manager::writeFolder()
{
    if (!loaded)
    {
        return false;
    }
    const stratum::String folder = getFolder();
    stratum::Directory::create(folder);
    if (!stratum::Directory::exists(folder))
    {
        stratum::Log::error(logTag, "Achievements cannot be saved: '" + folder + "' is no folder that can be written.");
        return false;
    }
    // Every profile goes to its own file, each replaced as one step; only the files that would change are written,
    // so a save costs the same with one player or hundreds. A file that cannot be written (a folder in its place, a
    // full disk) keeps what it held and is reported; the other profiles are written all the same. Only when all
    // are written are, once after a load, the leftovers of interrupted saves deleted.
    bool allWritten = true;
    for (auto& entry : profiles)
    {
        const bool changed = std::any_of(entry.second.begin(), entry.second.end(),
                                         [](const std::unique_ptr<Achievement>& held) { return held->changed; });
        // The flags alone would miss a profile with no records. In a game without achievements a
        // new profile has nothing marked changed, and only its entry in unwrittenProfiles gets its
        // file written.
        if (!changed && !unwrittenProfiles.contains(entry.first))
        {
            continue;
        }
        // A file the load could not read is never written over (the load said so): what changed is not saved.
        if (refusedFiles.contains(entry.first + ".ach"))
        {
            // The records keep their changed flags, so each later save comes here again and
            // reports false, until a load or the profile's deletion clears the entry.
            allWritten = false;
            continue;
        }
        const stratum::String path = profileFile(saveFolder, entry.first);
        try
        {
            stratum::File::writeReplacing(path, encodeProfile(entry.second));
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::error(logTag, "Achievements of profile '" + entry.first + "' could not be saved to '" +
                                            path + "': " + e.getMessage());
            allWritten = false;
            if (!unwrittenProfiles.contains(entry.first))
            {
                unwrittenProfiles.add(entry.first);
            }
            continue;
        }
        // Only after a write that did not throw are the entry and the flags cleared; after a
        // failure both stay, which is what makes the next save try again.
        unwrittenProfiles.removeAll(entry.first);
        for (auto& achievement : entry.second)
        {
            achievement->changed = false;
        }
    }
    if (!allWritten)
    {
        // Leaves before the sweep, so that nothing is deleted while some profile's newest state is
        // not on disk.
        return false;
    }
    if (!swept)
    {
        for (const stratum::String& file : stratum::Directory::files(folder))
        {
            // Only the store's own files go: what interrupted saves left. A ".ach" file no profile owns (an empty
            // one) is the player's like any other file; a removed profile's file went with its removal.
            if (isUnfinishedSave(file))
            {
                stratum::File::remove(folder + "/" + file);
            }
        }
        swept = true;
    }
    // With no profile left there is nothing to save, though the deleted profiles' files are gone.
    return !profiles.empty();
}

// Writes every profile in need of it, but queues only the selected profile's changed records for
// sending. Creating, selecting, deleting and resetting all end here.
bool Manager::save()
{
    // Collected before writeFolder, which clears the changed flags. The pointers stay valid across
    // it, because it neither adds nor removes records.
    harray<Achievement*> changed;
    // A game without achievements saves too (its profiles' files): that is no error to log.
    for (Achievement* achievement : achievementIds.size() > 0 ? getAchievements() : harray<Achievement*>())
    {
        if (achievement->changed)
        {
            changed.add(achievement);
        }
    }
    if (!writeFolder())
    {
        stratum::Log::warning(logTag, "Achievements could not be saved!");
        return false;
    }
    stratum::Log::writePlain(logTag, "Achievements saved successfully.");
    for (Achievement* achievement : changed)
    {
        // A record may still be waiting from an earlier save; it is queued once however often it
        // changes.
        if (!pending.contains(achievement))
        {
            pending.add(achievement);
        }
    }
    send();
    return true;
}

void Manager::onLoadAuthenticated() {}

bool Manager::send()
{
    // Without online support the queue is emptied, as nothing would ever take it. With support but
    // no connection it is kept for a later call.
    if (!hasOnlineSupport())
    {
        stratum::Log::writePlain(logTag, "Not sending achievements, no online support.");
        pending.clear();
        return false;
    }
    if (!isAuthenticated())
    {
        stratum::Log::writePlain(logTag, "Not sending achievements, online service not connected.");
        return false;
    }
    // Tells whether records are waiting; nothing is transmitted here and the queue stays as it is.
    return pending.size() > 0;
}

// Works before or after load. Only a list that is not empty counts as registered, so after an
// empty one another call is accepted.
bool Manager::registerAchievements(const harray<stratum::String>& ids)
{
    if (achievementIds.size() > 0)
    {
        stratum::Log::error(logTag, "Achievements cannot be registered twice!");
        return false;
    }
    // Every profile's file holds every registered achievement: more than a file may hold could never load again.
    if (ids.size() > kMaxAchievements)
    {
        stratum::Log::errorFormatted(logTag, "%d achievements are not registered: a game may have at most %d.",
                                     ids.size(), kMaxAchievements);
        return false;
    }
    achievementIds = ids;
    // Profiles loaded before the game named its achievements gain the ones they lack.
    for (auto& entry : profiles)
    {
        completeProfile(entry.second, achievementIds);
    }
    applyGenericProfileRule();
    return true;
}

bool Manager::hasProfile(const stratum::String& profile)
{
    // The name must match a loaded or created profile; a file that load refused does not count.
    return !profile.empty() && profiles.hasKey(profile);
}

bool Manager::keepsUnreadFile(const stratum::String& profile) const
{
    return refusedFiles.contains(profile + ".ach");
}

// The new profile becomes the selected one, with every registered achievement at 0. True means
// that it exists in memory; if its file could not be written, unwrittenProfiles keeps it due for
// the next save.
bool Manager::createProfile(const stratum::String& profile)
{
    if (!supportsProfiles())
    {
        return false;
    }
    if (profile.empty())
    {
        stratum::Log::error(logTag, "Cannot create profile with empty name!");
        return false;
    }
    if (!isFileName(profile))
    {
        stratum::Log::error(logTag, "Cannot create profile, its name is no file name: " + profile);
        return false;
    }
    if (profiles.hasKey(profile))
    {
        stratum::Log::warning(logTag, "Cannot create profile, it already exists: " + profile);
        return false;
    }
    // Indexing the map creates the entry, so this line may run only after all the refusals above.
    AchievementList& achievements = profiles[profile];
    for (const stratum::String& id : achievementIds)
    {
        achievements.push_back(std::make_unique<Achievement>(id, 0.0f));
    }
    unwrittenProfiles.add(profile);
    stratum::Log::writePlain(logTag, "Created profile: " + profile);
    select(profile);
    save();
    return true;
}

bool Manager::selectProfile(const stratum::String& profile)
{
    if (!supportsProfiles())
    {
        return false;
    }
    if (profile.empty())
    {
        stratum::Log::error(logTag, "Cannot select profile with empty name!");
        return false;
    }
    if (!profiles.hasKey(profile))
    {
        stratum::Log::warning(logTag, "Cannot select profile, it does not exist: " + profile);
        return false;
    }
    select(profile);
    save();
    return true;
}

// The steps run from disk to memory: the file, the refusal entry, the queued records, the profile,
// then the selection. A file that cannot be deleted ends the call before anything in memory has
// changed.
bool Manager::deleteProfile(const stratum::String& profile)
{
    if (!supportsProfiles())
    {
        return false;
    }
    if (profile.empty())
    {
        stratum::Log::error(logTag, "Cannot delete profile with empty name!");
        return false;
    }
    if (!isFileName(profile))
    {
        stratum::Log::error(logTag, "Cannot delete profile, its name is no file name: " + profile);
        return false;
    }
    // The file goes first and at once: left behind, it would give the profile's achievements to the next profile
    // of that name. A file that stays keeps the profile too.
    bool onDisk = false;
    if (!deleteProfileFile(saveFolder, profile, &onDisk))
    {
        // The caller may tell the cause too.
        const int error = errno;
        stratum::Log::error(logTag, "Cannot delete profile '" + profile + "': its file '" +
                                        profileFile(saveFolder, profile) +
                                        "' cannot be deleted: " + std::strerror(error));
        errno = error;
        return false;
    }
    // With the file gone its refusal must go too, or a new profile of the same name would never be
    // written.
    refusedFiles.removeAll(profile + ".ach");
    auto found = profiles.find(profile);
    if (found == profiles.end())
    {
        if (!onDisk)
        {
            stratum::Log::warning(logTag, "Cannot delete profile, it does not exist: " + profile);
        }
        // A file that was refused or never loaded has no profile in memory; deleting it alone
        // still counts as success.
        return onDisk;
    }
    // Records waiting to be sent belong to the profile's list; they go with it.
    for (auto& achievement : found->second)
    {
        // Must come before the erase, which frees the records these pointers name.
        pending.removeAll(achievement.get());
    }
    profiles.erase(found);
    unwrittenProfiles.removeAll(profile);
    stratum::Log::writePlain(logTag, "Deleted profile: " + profile);
    if (selectedProfile == profile)
    {
        // The selection moves to the map's first profile, or to none when this was the last.
        // Deleting a profile that is not selected leaves the selection alone.
        select(profiles.empty() ? stratum::String() : profiles.begin()->first);
    }
    // The result is not passed on: with the last profile gone the save gives false, yet the
    // deletion has succeeded.
    save();
    return true;
}

// The name must be empty or that of an existing profile, as indexing the map below would otherwise
// create an empty one. Callers check this.
void Manager::select(const stratum::String& profile)
{
    // The queue holds records of the profile selected until now, and they are dropped with the
    // change.
    pending.clear();
    selectedProfile = profile;
    if (profile.empty())
    {
        return;
    }
    stratum::Log::writePlain(logTag, "Selected profile: " + profile);
    const AchievementList& achievements = profiles[profile];
    // With 250 achievements this logs 100 lines and then one that counts the other 150.
    const int logged = std::min(static_cast<int>(achievements.size()), kMaxLoggedAchievements);
    for (int i = 0; i < logged; ++i)
    {
        stratum::Log::writeFormatted(logTag, "Achievement '%s': %g%%", achievements[i]->id.c_str(),
                                     achievements[i]->progress * 100.0);
    }
    if (static_cast<int>(achievements.size()) > logged)
    {
        stratum::Log::writeFormatted(logTag, "... and %d more achievements.",
                                     static_cast<int>(achievements.size()) - logged);
    }
}

// Does nothing while supportsProfiles is true, as it is in this class. An override that returns
// false gets a single list named "generic", filled only when it is empty, so running this after
// both load and registration does no harm.
void Manager::applyGenericProfileRule()
{
    if (supportsProfiles())
    {
        return;
    }
    AchievementList& generic = profiles["generic"];
    if (generic.empty())
    {
        for (const stratum::String& id : achievementIds)
        {
            generic.push_back(std::make_unique<Achievement>(id, 0.0f));
        }
    }
    select("generic");
}

// The errors tell apart what the game left undone: registering, creating a profile, selecting one,
// or naming an id that exists. The pointer stays owned by the profile's list.
Achievement* Manager::getAchievement(const stratum::String& id)
{
    if (achievementIds.size() == 0)
    {
        stratum::Log::errorFormatted(logTag, "Cannot get achievement '%s', no achievements registered!", id.c_str());
        return nullptr;
    }
    if (profiles.empty())
    {
        stratum::Log::errorFormatted(logTag, "Cannot get achievement '%s', no profiles exist!", id.c_str());
        return nullptr;
    }
    if (selectedProfile.empty())
    {
        stratum::Log::errorFormatted(logTag, "Cannot get achievement '%s', no profile is selected!", id.c_str());
        return nullptr;
    }
    for (auto& achievement : profiles[selectedProfile])
    {
        if (achievement->id == id)
        {
            return achievement.get();
        }
    }
    stratum::Log::errorFormatted(logTag, "Cannot get achievement '%s', there is no such achievement!", id.c_str());
    return nullptr;
}

// Logs an error and gives an empty list when a step is missing, so a caller that may run early
// should ask hasAchievements first.
harray<Achievement*> Manager::getAchievements()
{
    harray<Achievement*> result;
    if (achievementIds.size() == 0)
    {
        stratum::Log::error(logTag, "Cannot get achievements, none registered!");
    }
    else if (profiles.empty())
    {
        stratum::Log::error(logTag, "Cannot get achievements, no profiles exist!");
    }
    else if (selectedProfile.empty())
    {
        stratum::Log::error(logTag, "Cannot get achievements, no profile is selected!");
    }
    else
    {
        for (auto& achievement : profiles[selectedProfile])
        {
            result.add(achievement.get());
        }
    }
    return result;
}

// Asks the delegate about each record of the selected profile and gives those whose progress
// moved. Nothing is saved here. calcProgress must not load, create or delete profiles, as that
// could invalidate the list being walked.
harray<Achievement*> Manager::updateProgress()
{
    harray<Achievement*> updated;
    auto found = profiles.find(selectedProfile);
    if (found == profiles.end() || delegate == nullptr)
    {
        return updated;
    }
    for (auto& achievement : found->second)
    {
        const float before = achievement->progress;
        achievement->setProgress(delegate->calcProgress(achievement->id));
        // Compares values instead of reading the changed flag, which may still be set by an
        // earlier change that has not been saved.
        if (achievement->progress != before)
        {
            updated.add(achievement.get());
        }
    }
    return updated;
}

// ---- Module operations ------------------------------------------------------------------------------------------

void platformInit()
{
    stratum::Log::writePlain(logTag, "Initializing platform.");
    platformInitialised = true;
}

// Does not load: until the manager's load runs, saves are refused. The delegate is kept as a plain
// pointer that the manager never deletes, so it must outlive the calls to updateProgress. A second
// init keeps the existing manager and ignores its arguments.
void init(const stratum::String& saveFolder, Delegate* delegate, bool oneWaySync)
{
    stratum::Log::writePlain(logTag, "Initializing Kudosys.");
    if (!platformInitialised)
    {
        stratum::Log::warning(logTag, "kudosys::platformInit() has not been called upon application initialization!");
    }
    if (manager == nullptr)
    {
        manager = std::make_unique<Manager>(saveFolder, delegate, oneWaySync);
    }
}

void destroy()
{
    stratum::Log::writePlain(logTag, "Destroying Kudosys.");
    // unique_ptr clears the pointer before it deletes the object, so during the final save the
    // free functions already see no manager.
    manager.reset();
}

bool registerAchievements(const harray<stratum::String>& ids)
{
    return manager != nullptr && manager->registerAchievements(ids);
}

bool hasProfile(const stratum::String& profile)
{
    return manager != nullptr && manager->hasProfile(profile);
}

bool createProfile(const stratum::String& profile)
{
    return manager != nullptr && manager->createProfile(profile);
}

bool selectProfile(const stratum::String& profile)
{
    return manager != nullptr && manager->selectProfile(profile);
}

bool deleteProfile(const stratum::String& profile)
{
    return manager != nullptr && manager->deleteProfile(profile);
}

Achievement* getAchievement(const stratum::String& id)
{
    return manager != nullptr ? manager->getAchievement(id) : nullptr;
}

bool hasAchievements()
{
    return manager != nullptr && manager->achievementIds.size() > 0;
}

harray<Achievement*> getAchievements()
{
    return manager != nullptr ? manager->getAchievements() : harray<Achievement*>();
}

harray<Achievement*> getUnlockedAchievements()
{
    harray<Achievement*> unlocked;
    for (Achievement* achievement : getAchievements())
    {
        // Stored progress is held to at most 1, so this picks the achievements that are exactly
        // complete; 0.999 is not unlocked.
        if (achievement->progress >= 1.0f)
        {
            unlocked.add(achievement);
        }
    }
    return unlocked;
}

harray<Achievement*> updateProgress()
{
    return manager != nullptr ? manager->updateProgress() : harray<Achievement*>();
}

stratum::String getFullName(const stratum::String& id)
{
    if (manager != nullptr)
    {
        auto found = manager->fullNames.find(id);
        if (found != manager->fullNames.end())
        {
            return found->second;
        }
    }
    return id;
}

stratum::Map<stratum::String, stratum::String> getAchievementNames()
{
    return manager != nullptr ? manager->fullNames : stratum::Map<stratum::String, stratum::String>();
}

// Replaces the whole table rather than adding to it. Without a manager the names are dropped, so
// init has to come first.
void setAchievementNames(const stratum::Map<stratum::String, stratum::String>& names)
{
    if (manager != nullptr)
    {
        manager->fullNames = names;
    }
}

} // namespace kudosys
