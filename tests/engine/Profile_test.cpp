// Profiles: snapshot sync, saving with a backup, loading with the backup as fallback, and profile folders.
#include "engine/Profile.h"

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "tests/engine/ProfileFixture.h"
#include "tests/host/sys/NamedPipe.h"

using tarn::test::ProfileFixture;

namespace
{

class BlockingController : public tarn::ProfileController
{
public:
    bool isSyncBlocked() override { return blocked; }
    void onAchievementProgressChanged(const stratum::String&, float) override {}
    void onAchievementUnlocked(const stratum::String&) override {}
    bool blocked = false;
};

class Profiles : public ProfileFixture
{
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        startAchievements({"first"});
    }
    // A profile made and made current, as the game's menu would.
    void play(const stratum::String& displayName)
    {
        const stratum::String folder = Profile::create(displayName);
        ASSERT_TRUE(Profile::change(folder));
    }
    harray<stratum::String> entries(const std::string& name) const
    {
        harray<stratum::String> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path("user/" + name)))
        {
            names.add(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Outlives the profiles, which may still sync when TearDown ends them.
    BlockingController controller;
};

TEST_F(Profiles, FolderNamesFromDisplayNames)
{
    // "Bob" hashes to 0x30444, "2024" to 0x266C0 and "!!" to 0x1545.
    struct Case
    {
        const char* displayName;
        const char* folder;
    };
    const Case cases[] = {
        {"Bob", "Bob"},
        {"Bob", "Bob030444"},
        {"2024", "XYZ2024"},
        {"2024", "20240266C0"},
        {"!!", "XYZ001545"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.displayName);
        EXPECT_EQ(Profile::create(c.displayName), c.folder);
        EXPECT_EQ(Profile::readDisplayName(c.folder), c.displayName);
    }
    EXPECT_EQ(user("Bob/vars.diff"), "crc: 3998534D\nprofile_dir: Bob\nprofile_name: 426f62\n");
    EXPECT_EQ(Profile::create("Bob Smith").substr(0, 8), "BobSmith") << "a dropped blank asks for a suffix";
    EXPECT_EQ(Profile::create("Abcdefghijkl").size(), 16u) << "ten letters and the suffix";

    // The suffix depends on the name and the folders there are: the same candidate comes again.
    std::filesystem::remove_all(folder.path("user/Bob030444"));
    EXPECT_EQ(Profile::create("Bob"), "Bob030444");
}

TEST_F(Profiles, CreatingNeverReusesAFolder)
{
    folder.write("user/Bob/vars.diff", "crc: ignore\nprofile_dir: Bob\nprofile_name: 426f62\nscore: 99\n");
    for (uint32_t hash = 0x30444; hash < 0x30444 + 100; ++hash)
    {
        folder.makeFolder("user/" + stratum::format("Bob%06X", hash));
    }
    EXPECT_THROW(Profile::create("Bob"), stratum::_Exception);
    EXPECT_EQ(user("Bob/vars.diff"), "crc: ignore\nprofile_dir: Bob\nprofile_name: 426f62\nscore: 99\n");
    EXPECT_FALSE(userHas("Bob030444/vars.diff"));
}

// A create whose diff cannot be written (the disk is full) takes its new folder away again, so that the next create
// of the name gets the name's own folder, not a suffixed one beside a half-made profile. Other folders stay.
TEST_F(Profiles, ACreateThatFailsLeavesNoFolderBehind)
{
    Profile::create("Ann");
    const harray<stratum::String> before = entries("");
    for (const char* displayName : {"Bob", "Bob Smith"})
    {
        SCOPED_TRACE(displayName);
        host::sys::setReplaceFault(ENOSPC, 0, 10);
        EXPECT_THROW(Profile::create(displayName), stratum::_FileCouldNotOpenException);
        EXPECT_EQ(entries(""), before);
    }
    EXPECT_EQ(Profile::create("Bob"), "Bob");
    EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann", "Bob"}));
}

TEST_F(Profiles, DisplayNamesAreStoredInHex)
{
    EXPECT_EQ(Profile::encodeName("Bob"), "426f62");
    const struct
    {
        const char* hex;
        const char* text;
    } cases[] = {{"426f62", "Bob"}, {"", "<no-name>"}, {"0000", "<no-name>"}, {"42006f", "Bo"},
                 {"426", "B"},      {"zz42", "B"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Profile::decodeName(c.hex), c.text) << c.hex;
    }
}

TEST_F(Profiles, SavingKeepsThePreviousFileAsBackup)
{
    play("Bob");
    EXPECT_FALSE(tarn::currentProfile->saveToFile()) << "nothing changed since the load";
    EXPECT_FALSE(userHas("Bob/vars.diff.backup"));
    const std::string created = user("Bob/vars.diff");

    setLive("score", "5");
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_EQ(user("Bob/vars.diff.backup"), created);
    const std::string first = user("Bob/vars.diff");
    EXPECT_NE(first.find("score: 5\n"), std::string::npos);

    setLive("score", "6");
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_EQ(user("Bob/vars.diff.backup"), first);
    EXPECT_NE(user("Bob/vars.diff").find("score: 6\n"), std::string::npos);
    EXPECT_FALSE(tarn::currentProfile->saveToFile());
    EXPECT_EQ(user("Bob/vars.diff.backup"), first) << "a save without a change writes nothing";
}

TEST_F(Profiles, ACorruptDiffLoadsFromTheBackup)
{
    play("Bob");
    setLive("score", "5");
    tarn::currentProfile->saveToFile();
    setLive("score", "6");
    tarn::currentProfile->saveToFile();
    tarn::currentProfile.reset();
    std::string damaged = user("Bob/vars.diff");
    damaged[damaged.size() - 2] = '7';
    folder.write("user/Bob/vars.diff", damaged);
    setLive("score", "0");

    ASSERT_TRUE(Profile::change("Bob"));
    EXPECT_EQ(live("score"), "5");
    EXPECT_TRUE(logHas("WARNING: profile '" + tarn::userFolder + "Bob/vars.diff' is corrupt, attempting to load "
                                                                  "from backup"));

    tarn::currentProfile = std::make_unique<DummyProfile>();
    folder.write("user/Bob/vars.diff.backup", damaged);
    folder.write("user/Bob/vars.diff", damaged);
    setLive("score", "8");
    try
    {
        Profile::change("Bob");
        FAIL() << "both files are corrupt";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().contains("ERROR: unable to load profile from backup file 'Bob', backup file is "
                                            "corrupt!"));
    }
    EXPECT_EQ(live("score"), "8") << "a refused file changes no variable";
    EXPECT_EQ(tarn::currentProfile->getName(), "DummyProfile") << "the previous profile stays current";
}

TEST_F(Profiles, ASaveFailingPartWayLeavesTheProfileLoadable)
{
    play("Bob");
    setLive("score", "5");
    tarn::currentProfile->saveToFile();
    setLive("score", "6");
    tarn::currentProfile->saveToFile();
    const std::string diff = user("Bob/vars.diff");

    setLive("score", "7");
    // The disk fills while the backup is written, then (next time) while the diff itself is.
    for (int callsToPass : {0, 1})
    {
        SCOPED_TRACE(callsToPass);
        host::sys::setReplaceFault(ENOSPC, callsToPass, 10);
        EXPECT_THROW(tarn::currentProfile->saveToFile(), stratum::_FileCouldNotOpenException);
        EXPECT_TRUE(tarn::currentProfile->dirty);
        EXPECT_EQ(user("Bob/vars.diff"), diff);
        EXPECT_EQ(entries("Bob"), harray<stratum::String>({"vars.diff", "vars.diff.backup"})) << "no leftover";
    }
    EXPECT_EQ(user("Bob/vars.diff.backup"), diff) << "the backup step had finished the second time";

    tarn::currentProfile->dirty = false;
    tarn::currentProfile = std::make_unique<DummyProfile>();
    setLive("score", "0");
    ASSERT_TRUE(Profile::change("Bob"));
    EXPECT_EQ(live("score"), "6");
}

// A start that found the save damaged played on from the backup and moved the damaged save aside: the next save
// leaves that backup alone, so a save failing part-way (whichever write the disk refuses) still leaves a profile that
// loads.
TEST_F(Profiles, ASaveThatDoesNotLoadIsNeverCopiedOverTheBackup)
{
    play("Bob");
    setLive("score", "5");
    tarn::currentProfile->saveToFile();
    setLive("score", "6");
    tarn::currentProfile->saveToFile();
    const std::string backup = user("Bob/vars.diff.backup");
    tarn::currentProfile = std::make_unique<DummyProfile>();
    folder.write("user/Bob/vars.diff", "garbage");
    ASSERT_TRUE(Profile::change("Bob"));
    ASSERT_EQ(live("score"), "5");

    setLive("score", "7");
    for (int callsToPass : {0, 1})
    {
        SCOPED_TRACE(callsToPass);
        host::sys::setReplaceFault(ENOSPC, callsToPass, 3);
        try
        {
            tarn::currentProfile->saveToFile();
        }
        catch (const stratum::_FileCouldNotOpenException&)
        {
        }
        host::sys::setReplaceFault(0);
        EXPECT_EQ(user("Bob/vars.diff.backup"), backup);
    }
    EXPECT_EQ(user("Bob/vars.diff.damaged"), "garbage") << "the damaged save went aside before one was written";
    tarn::currentProfile = std::make_unique<DummyProfile>();
    setLive("score", "0");
    ASSERT_TRUE(Profile::change("Bob"));
    EXPECT_EQ(live("score"), "7");
}

TEST_F(Profiles, SyncFollowsTheGameOnlyWhenSavingIsAllowed)
{
    tarn::setProfileController(&controller);
    play("Bob");
    setLive("score", "5");
    controller.blocked = true;
    setLive("score", "6");
    tarn::currentProfile->saveToFile();
    EXPECT_FALSE(tarn::currentProfile->dirty);
    EXPECT_TRUE(tarn::currentProfile->getSyncSkipReason().contains("the game was paused or busy (a message box"))
        << tarn::currentProfile->getSyncSkipReason();
    EXPECT_EQ(user("Bob/vars.diff").find("score"), std::string::npos) << "nothing synced while blocked";

    tarn::currentProfile->sync();
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_NE(user("Bob/vars.diff").find("score: 6\n"), std::string::npos) << "the state of the last sync";
    // Once the block ends, a save takes the change the blocked one left out.
    controller.blocked = false;
    setLive("score", "7");
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_EQ(tarn::currentProfile->getSyncSkipReason(), "");
    EXPECT_NE(user("Bob/vars.diff").find("score: 7\n"), std::string::npos);

    setLive("score", "9");
    setLive("zone", "south");
    tarn::currentProfile->syncVar("zone");
    tarn::currentProfile->revert();
    EXPECT_EQ(live("score"), "7");
    EXPECT_EQ(live("zone"), "south");
    EXPECT_THROW(tarn::currentProfile->syncVar("nothing"), stratum::_Exception);
}

TEST_F(Profiles, SyncTakesInAVariableThatADiffAdded)
{
    play("Bob");
    folder.write("extra.diff", "crc: ignore\nbonus: 3\nscore: 4\n");
    Profile::loadDiffFile(folder.path("extra.diff"));
    EXPECT_EQ(live("bonus"), "3");
    EXPECT_EQ(live("profile_dir"), "Bob") << "kept through the diff";
    EXPECT_NO_THROW(tarn::currentProfile->sync());
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_NE(user("Bob/vars.diff").find("bonus: 3\nprofile_dir: Bob\nprofile_name: 426f62\nscore: 4\n"),
              std::string::npos);
}

TEST_F(Profiles, ListShowsOnlyProfilesThatNameTheirOwnFolder)
{
    EXPECT_TRUE(Profile::list().empty());
    Profile::create("Bob");
    Profile::create("Ann");
    folder.makeFolder("user/Copy");
    std::filesystem::copy_file(folder.path("user/Bob/vars.diff"), folder.path("user/Copy/vars.diff"));
    folder.makeFolder("user/Old");
    std::filesystem::copy_file(folder.path("user/Ann/vars.diff"), folder.path("user/Old/vars.diff.backup"));
    const stratum::Map<stratum::String, stratum::String> profiles = Profile::list();
    EXPECT_EQ(profiles.keys(), harray<stratum::String>({"Ann", "Bob"}));
    EXPECT_EQ(profiles.values(), harray<stratum::String>({"Ann", "Bob"}));
    EXPECT_EQ(Profile::readDisplayName("Nobody"), "<Nobody>");
}

// A profile whose save and backup both fail is left out of the list, but never silently: the log names its folder
// and why, once however often the list is read, and nothing of it is touched.
TEST_F(Profiles, AnUnreadableProfileIsLoggedOnceAndKeptOnDisk)
{
    Profile::create("Ann");
    folder.write("user/Bad/vars.diff", "crc: 00000000\nprofile_dir: Bad\nprofile_name: 426164\n");
    folder.write("user/Lost/vars.diff.backup", "profile_dir: Lost\n");
    folder.makeFolder("user/Pictures");
    // A backup alone still names its profile.
    folder.write("user/Half/vars.diff.backup", "crc: ignore\nprofile_dir: Half\nprofile_name: 48616c66\n");
    for (int reading = 0; reading < 3; ++reading)
    {
        EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann", "Half"}));
    }
    harray<stratum::String> reports;
    for (const stratum::String& line : tarn::test::LogCapture::lines())
    {
        if (line.contains("cannot be read"))
        {
            reports.add(line);
        }
    }
    const std::string userFolder = folder.path("user/");
    EXPECT_EQ(reports,
              harray<stratum::String>(
                  {"[tarn] ERROR: Profile folder '" + userFolder +
                       "Bad' cannot be read and is left out of the profile list; its "
                       "files stay on disk. vars.diff: its checksum does not match; vars.diff.backup: not found",
                   "[tarn] ERROR: Profile folder '" + userFolder +
                       "Lost' cannot be read and is left out of the profile list; its "
                       "files stay on disk. vars.diff: not found; vars.diff.backup: its checksum does not match"}));
    EXPECT_EQ(user("Bad/vars.diff"), "crc: 00000000\nprofile_dir: Bad\nprofile_name: 426164\n");
    EXPECT_EQ(user("Lost/vars.diff.backup"), "profile_dir: Lost\n");
}

// A named pipe as a profile's save would hold every menu that lists the profiles: the profile is skipped instead.
TEST_F(Profiles, AProfileWhoseSaveIsANamedPipeIsSkipped)
{
    Profile::create("Ann");
    folder.makeFolder("user/Pipe");
    tarn::test::makeNamedPipe(folder.path("user/Pipe/vars.diff"));
    EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann"}));
    harray<stratum::String> reports;
    for (const stratum::String& line : tarn::test::LogCapture::lines())
    {
        if (line.contains("Pipe"))
        {
            reports.add(line);
        }
    }
    EXPECT_EQ(reports, harray<stratum::String>({"[tarn] ERROR: Profile folder '" + folder.path("user/") +
                                                "Pipe' cannot be read and is left out of the profile list; its files "
                                                "stay on disk. vars.diff: not a regular file; vars.diff.backup: not "
                                                "found"}));
}

TEST_F(Profiles, FolderNamesOutsideTheUserFolderAreRefused)
{
    play("Bob");
    folder.write("outside/keep.txt", "keep");
    folder.write("user/kudosys/keep.ach", "keep");
    for (const char* name : {"", " ", ".", "..", "/", "../outside", "Bob/..", "/tmp", "..\\outside", "kudosys"})
    {
        SCOPED_TRACE(name);
        EXPECT_THROW(Profile::remove(name), stratum::_Exception);
        EXPECT_THROW(Profile::change(name), stratum::_Exception);
        EXPECT_EQ(tarn::currentProfile->folder, "Bob");
    }
    for (const char* name : {"", ".", "..", "../outside", "/tmp"})
    {
        EXPECT_EQ(Profile::readDisplayName(name), "") << name;
    }
    EXPECT_EQ(folder.read("outside/keep.txt"), "keep");
    EXPECT_EQ(user("kudosys/keep.ach"), "keep");
    EXPECT_TRUE(userHas("Bob/vars.diff"));
}

TEST_F(Profiles, ASavedProfileDirCannotPlaceAchievementsOutsideTheirFolder)
{
    folder.write("user/Eve/vars.diff", "crc: ignore\nprofile_dir: ../../escape\nprofile_name: 457665\n");
    ASSERT_TRUE(Profile::change("Eve"));
    EXPECT_FALSE(kudosys::hasProfile("../../escape"));
    EXPECT_FALSE(folder.exists("escape.ach"));
    EXPECT_TRUE(logHas("Cannot create profile, its name is no file name: ../../escape"));
}

// Removing a player is the player's own request, not a sweep: the achievements file the start could not read goes
// with the player (left, it would give them to the next player of that name), and a player made anew under that name
// has the achievements of this run saved.
TEST_F(Profiles, RemovingAPlayerWhoseAchievementsCouldNotBeReadDeletesThemAndSavesTheNextOfThatName)
{
    play("Bob");
    Profile::setAchievementProgress("first", 1.0f);
    tarn::currentProfile = std::make_unique<DummyProfile>();
    kudosys::manager.reset();
    host::sys::injectFileFault(host::sys::FileCall::Open, "kudosys/Bob.ach", EACCES, -1);
    startAchievements({"first"});
    ASSERT_TRUE(logHas("Bob.ach' could not be read; it is kept as it is"));
    Profile::remove("Bob");
    host::sys::clearFileFaults();
    EXPECT_FALSE(userHas("Bob"));
    EXPECT_FALSE(userHas("kudosys/Bob.ach"));

    play("Bob");
    EXPECT_EQ(Profile::getAchievementProgress("first"), 0.0f);
    Profile::setAchievementProgress("first", 0.5f);
    tarn::currentProfile = std::make_unique<DummyProfile>();
    EXPECT_TRUE(kudosys::manager->save());
    kudosys::manager.reset();
    startAchievements({"first"});
    ASSERT_TRUE(Profile::change("Bob"));
    EXPECT_EQ(Profile::getAchievementProgress("first"), 0.5f);
}

// A removal the next start finishes deletes the achievements only when no folder of that name is there again: one
// that cannot be read is there all the same, and its player keeps the achievements.
TEST_F(Profiles, TheNextStartKeepsTheAchievementsOfAFolderOfThatNameItCannotRead)
{
    const std::string moved = std::string("user/Bob") + Profile::kRemovalMark;
    folder.write(moved + "/vars.diff", "left");
    folder.write("user/Bob/vars.diff", "again");
    folder.write("user/kudosys/Bob.ach", "kept");
    host::sys::injectFileFault(host::sys::FileCall::Open, folder.path("user/Bob"), EACCES, -1);
    Profile::tidyUserFolder();
    host::sys::clearFileFaults();
    EXPECT_EQ(user("kudosys/Bob.ach"), "kept");
    EXPECT_FALSE(folder.exists(moved));
    EXPECT_TRUE(logHas("Finished removing profile 'Bob'"));
}

TEST_F(Profiles, RemovingTheCurrentProfileLeavesADummy)
{
    play("Bob");
    Profile::create("Ann");
    ASSERT_TRUE(kudosys::hasProfile("Bob"));
    Profile::remove("Bob");
    EXPECT_FALSE(userHas("Bob"));
    EXPECT_TRUE(userHas("Ann/vars.diff"));
    EXPECT_FALSE(kudosys::hasProfile("Bob"));
    EXPECT_EQ(tarn::currentProfile->getName(), "DummyProfile");
    EXPECT_EQ(tarn::currentProfile->getDirName(), "DummyProfile");
    setLive("score", "3");
    EXPECT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_EQ(entries(""), harray<stratum::String>({"Ann", "kudosys"})) << "the dummy profile writes nothing";
}

TEST_F(Profiles, ResetKeepsTheProfileAndScene)
{
    play("Bob");
    setLive("score", "5");
    setLive("active_scene", "hall");
    Profile::resetState();
    EXPECT_EQ(live("score"), "0");
    EXPECT_EQ(live("active_scene"), "hall");
    EXPECT_EQ(live("profile_dir"), "Bob");
    EXPECT_EQ(tarn::currentProfile->getName(), "Bob");
    EXPECT_TRUE(logHas("Resetting profile 'Bob'"));
}


// An achievements manager whose saves fail with an exception once asked to.
class FailingAchievements : public kudosys::Manager
{
public:
    using kudosys::Manager::Manager;
    bool save() override
    {
        if (failing)
        {
            throw stratum::_Exception("the achievements cannot be saved", __FILE__, __LINE__);
        }
        return kudosys::Manager::save();
    }
    bool failing = false;
};

// A change that fails after the next profile's variables were read puts everything back: the current profile,
// its live variables and its achievements profile, so its next save writes its own state.
TEST_F(Profiles, AChangeThatFailsPartWayTakesNoEffect)
{
    kudosys::manager.reset();
    auto manager = std::make_unique<FailingAchievements>(tarn::userFolder, nullptr, true);
    FailingAchievements* achievements = manager.get();
    kudosys::manager = std::move(manager);
    kudosys::registerAchievements({"first"});
    kudosys::manager->load();
    Profile::create("Bob");
    play("Ann");
    setLive("score", "5");
    folder.write("user/Bob/vars.diff", "crc: ignore\nprofile_dir: Bob\nprofile_name: 426f62\nscore: 7\nbonus: 1\n");

    achievements->failing = true;
    EXPECT_THROW(Profile::change("Bob"), stratum::_Exception);
    achievements->failing = false;
    EXPECT_EQ(tarn::currentProfile->folder, "Ann");
    EXPECT_EQ(live("score"), "5");
    EXPECT_EQ(live("profile_dir"), "Ann");
    EXPECT_FALSE(tarn::variables.variables.hasKey("bonus")) << "a name only the other save holds is gone again";
    EXPECT_EQ(kudosys::manager->selectedProfile, "Ann");
    setLive("score", "6");
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_NE(user("Ann/vars.diff").find("profile_dir: Ann\nprofile_name: 416e6e\nscore: 6\n"), std::string::npos)
        << user("Ann/vars.diff");
    EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann", "Bob"}));
}

// A save whose file became a folder says so, and where; the backup, the one copy left, is not written over.
TEST_F(Profiles, ASaveFileThatBecameAFolderIsNamedAndTheBackupKept)
{
    play("Bob");
    setLive("score", "5");
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    setLive("score", "6");
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    const std::string backup = user("Bob/vars.diff.backup");
    std::filesystem::remove(folder.path("user/Bob/vars.diff"));
    folder.makeFolder("user/Bob/vars.diff");
    setLive("score", "7");
    try
    {
        tarn::currentProfile->saveToFile();
        ADD_FAILURE() << "saved over a folder";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().contains("Profile 'Bob' cannot be saved: '" + folder.path("user/Bob/vars.diff") +
                                            "' is a folder where the profile's save file belongs"))
            << e.getMessage();
        EXPECT_FALSE(e.getMessage().contains("File not found")) << e.getMessage();
    }
    EXPECT_EQ(user("Bob/vars.diff.backup"), backup);
    tarn::currentProfile->dirty = false;
    tarn::currentProfile.reset();
    setLive("score", "0");
    ASSERT_TRUE(Profile::change("Bob"));
    EXPECT_EQ(live("score"), "5") << "loaded from the backup";

    // A folder in place of the backup costs only the backup.
    std::filesystem::remove_all(folder.path("user/Bob/vars.diff"));
    std::filesystem::remove(folder.path("user/Bob/vars.diff.backup"));
    folder.makeFolder("user/Bob/vars.diff.backup");
    setLive("score", "8");
    ASSERT_TRUE(tarn::currentProfile->saveToFile());
    EXPECT_NE(user("Bob/vars.diff").find("score: 8\n"), std::string::npos);
    EXPECT_TRUE(logHas("Profile 'Bob' is saved without a backup: '" + folder.path("user/Bob/vars.diff.backup") +
                       "' is a folder where the backup belongs."));
}

} // namespace

// A save that cannot be opened or read is no damaged save: loading its older backup in its place would let this run's
// saves push the newer save out (the second save copies the first over the backup). One failed read is tried again;
// an error that stays fails the change with its cause, and both files are kept as they are for the next try.
TEST_F(Profiles, AnErrorReadingTheSaveNeverLoadsTheBackupInItsPlace)
{
    play("Bob");
    setLive("score", "5");
    tarn::currentProfile->saveToFile();
    setLive("score", "6");
    tarn::currentProfile->saveToFile();
    const std::string save = user("Bob/vars.diff");
    const std::string backup = user("Bob/vars.diff.backup");
    struct Case
    {
        host::sys::FileCall call;
        int error;
        int times;
        const char* cause;
    };
    const Case cases[] = {
        {host::sys::FileCall::Open, EACCES, -1, "Permission denied"},
        {host::sys::FileCall::Read, EIO, -1, "Input/output error"},
        {host::sys::FileCall::Read, EIO, 2, "Input/output error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cause);
        tarn::currentProfile = std::make_unique<DummyProfile>();
        setLive("score", "0");
        host::sys::injectFileFault(c.call, "Bob/vars.diff", c.error, c.times);
        try
        {
            Profile::change("Bob");
            ADD_FAILURE() << "the change goes on without the save";
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().contains("Bob/vars.diff")) << e.getMessage();
            EXPECT_TRUE(e.getMessage().contains(c.cause)) << e.getMessage();
        }
        host::sys::clearFileFaults();
        EXPECT_EQ(tarn::currentProfile->getName(), "DummyProfile") << "the current profile stays";
        EXPECT_EQ(live("score"), "0");
        EXPECT_EQ(user("Bob/vars.diff"), save);
        EXPECT_EQ(user("Bob/vars.diff.backup"), backup);
        EXPECT_FALSE(userHas("Bob/vars.diff.damaged")) << "an unread save is not damaged";
    }

    // One failed read (or open) passes on the second try: the newer save is played, and survives two saves.
    for (host::sys::FileCall call : {host::sys::FileCall::Open, host::sys::FileCall::Read})
    {
        tarn::currentProfile = std::make_unique<DummyProfile>();
        setLive("score", "0");
        host::sys::injectFileFault(call, "Bob/vars.diff", EIO);
        ASSERT_TRUE(Profile::change("Bob"));
        EXPECT_EQ(live("score"), "6");
    }
    setLive("score", "7");
    tarn::currentProfile->saveToFile();
    setLive("score", "8");
    tarn::currentProfile->saveToFile();
    tarn::currentProfile = std::make_unique<DummyProfile>();
    ASSERT_TRUE(Profile::change("Bob"));
    EXPECT_EQ(live("score"), "8");
}

// The achievements of a player whose file could not be read at start are not written over with zeros when the
// player is loaded, whatever the run does; the next start without the fault has them back.
TEST_F(Profiles, AnAchievementsFileThatCouldNotBeReadIsNeverWrittenOver)
{
    play("Bob");
    Profile::setAchievementProgress("first", 1.0f);
    tarn::currentProfile = std::make_unique<DummyProfile>();
    const std::string before = user("kudosys/Bob.ach");
    for (host::sys::FileCall call : {host::sys::FileCall::Open, host::sys::FileCall::Read})
    {
        kudosys::manager.reset();
        host::sys::injectFileFault(call, "kudosys/Bob.ach", EIO);
        startAchievements({"first"});
        host::sys::clearFileFaults();
        EXPECT_TRUE(logHas("Bob.ach' could not be read; it is kept as it is"));
        ASSERT_TRUE(Profile::change("Bob"));
        Profile::setAchievementProgress("first", 0.5f);
        kudosys::createProfile("Ann");
        tarn::currentProfile = std::make_unique<DummyProfile>();
        kudosys::manager->save();
        EXPECT_EQ(user("kudosys/Bob.ach"), before);

        kudosys::manager.reset();
        startAchievements({"first"});
        ASSERT_TRUE(Profile::change("Bob"));
        EXPECT_EQ(Profile::getAchievementProgress("first"), 1.0f);
        tarn::currentProfile = std::make_unique<DummyProfile>();
    }
}
