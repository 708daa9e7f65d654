// The script namespace "profile".
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/Config.h"
#include "engine/Profile.h"
#include "engine/VariableDictionary.h"
#include "engine/kudosys/kudosys.h"
#include "tests/engine/ProfileScripts.h"

using tarn::test::ProfileScripts;

namespace
{

class ProfileNamespace : public ProfileScripts
{
protected:
    void SetUp() override
    {
        ProfileScripts::SetUp();
        startAchievements({"first", "it's"});
        start();
    }
};

TEST_F(ProfileNamespace, LoadFallsBackToTheFirstProfileThatLoads)
{
    Profile::create("Cid");
    Profile::create("Bob");
    Profile::create("Ann");
    // Ann's folder no longer holds a usable diff: list leaves it out.
    folder.write("user/Ann/vars.diff", "crc: 0\nprofile_dir: Ann\n");
    tarn::setConfigValue("profile", "Gone");

    EXPECT_EQ(run("return profile.load()"), "true");
    EXPECT_EQ(tarn::currentProfile->folder, "Bob");
    EXPECT_EQ(tarn::getConfigValue("profile"), "Bob");
    EXPECT_EQ(run("return profile.getName()"), "Bob");

    EXPECT_EQ(run("return profile.load()"), "true") << "the setting names a profile that loads";
    EXPECT_EQ(tarn::currentProfile->folder, "Bob");

    tarn::currentProfile = std::make_unique<DummyProfile>();
    std::filesystem::remove_all(folder.path("user/Bob"));
    std::filesystem::remove_all(folder.path("user/Cid"));
    EXPECT_EQ(run("return profile.load()"), "false");
    EXPECT_EQ(tarn::currentProfile->getName(), "DummyProfile");

    tarn::variables.locked = false;
    EXPECT_TRUE(failure("profile.load()").contains("Unable to load profile before ui.setup() finishes."));
}

// The first start has no player chosen: loading the first profile there is no failure and logs none; a chosen
// player whose profile is gone still is.
TEST_F(ProfileNamespace, LoadWithoutAChosenPlayerLogsNoFailure)
{
    Profile::create("Ann");
    tarn::setConfigValue("profile", "");
    tarn::test::LogCapture::clear();
    EXPECT_EQ(run("return profile.load()"), "true");
    EXPECT_EQ(tarn::currentProfile->folder, "Ann");
    EXPECT_FALSE(logHas("Unable to load profile"));

    tarn::setConfigValue("profile", "Gone");
    EXPECT_EQ(run("return profile.load()"), "true");
    EXPECT_TRUE(logHas("Unable to load profile 'Gone': "));
}

TEST_F(ProfileNamespace, FolderArgumentsAreCheckedAndFailuresBecomeScriptErrors)
{
    EXPECT_EQ(run("return profile.create('Bob')"), "Bob");
    EXPECT_EQ(run("local t = profile.list() return t.Bob"), "Bob");
    EXPECT_EQ(run("return profile.change('Bob')"), "true");
    folder.write("outside/keep.txt", "keep");
    for (const char* call : {"profile.remove('..')", "profile.remove('../outside')", "profile.change('/tmp')",
                             "profile.change('..')"})
    {
        EXPECT_TRUE(failure(call).contains("is no profile folder name.")) << call;
    }
    EXPECT_TRUE(failure("profile.remove('')").contains("Unabel to remove profile, profile name is empty!"));
    EXPECT_TRUE(failure("profile.change('Bob', 'x')").contains("function expects 1 argument"));
    EXPECT_TRUE(failure("profile.change('Nobody')").contains("file not found!"));
    EXPECT_EQ(folder.read("outside/keep.txt"), "keep");
    EXPECT_EQ(tarn::currentProfile->folder, "Bob");

    EXPECT_EQ(run("profile.remove('Bob') return next(profile.list())"), "nil");
    EXPECT_FALSE(userHas("Bob"));
}

TEST_F(ProfileNamespace, SaveAndSyncFromScripts)
{
    run("profile.change(profile.create('Bob'))");
    tarn::test::LogCapture::clear();
    run("profile.save()");
    EXPECT_TRUE(logHas("[scripting] Profile 'Bob' wasn't saved, no change since last save detected. Profile last "
                       "synced "));

    tarn::variables.get("score").setValue("4", true);
    tarn::variables.get("zone").setValue("south", true);
    run("profile.sync('score')");
    EXPECT_EQ(tarn::currentProfile->snapshot.get("score").getValue(), "4");
    EXPECT_EQ(tarn::currentProfile->snapshot.get("zone").getValue(), "north") << "only the named variable";
    EXPECT_EQ(failure("profile.sync('missing')"), "") << "a warning, not an error, outside debug mode";
    EXPECT_TRUE(logHas("[scripting warning] ") && logHas("Profile::syncVar() failed, var missing not found."));

    // The periodic sync asks the script whether saving is allowed: only a result of 1 counts.
    run("function ui.canSaveGame() return true end");
    run("profile.save()");
    EXPECT_EQ(user("Bob/vars.diff").find("zone"), std::string::npos);
    run("function ui.canSaveGame() return 1 end");
    run("profile.save()");
    EXPECT_TRUE(logHas("[scripting] Profile 'Bob' saved successfully."));
    EXPECT_NE(user("Bob/vars.diff").find("zone: south\n"), std::string::npos);

    // A real change the hook held back: the log says why it was not saved, not that there was none.
    tarn::variables.get("zone").setValue("east", true);
    run("function ui.canSaveGame() return 0 end");
    tarn::test::LogCapture::clear();
    run("profile.save()");
    EXPECT_TRUE(logHas("[scripting] Profile 'Bob' wasn't saved: ui.canSaveGame() did not return 1, so the live "
                       "state was not synced; a later save takes the change."));
    EXPECT_FALSE(logHas("no change since last save"));
    run("function ui.canSaveGame() return 1 end");
    run("profile.save()");
    EXPECT_NE(user("Bob/vars.diff").find("zone: east\n"), std::string::npos) << "the later save takes the change";
}

// ui.canSaveGame runs while the profile that asks is being saved: the hook can neither free it (profile.change and
// profile.remove are refused) nor start the question again (a save it starts writes what was synced).
TEST_F(ProfileNamespace, ACanSaveGameHookCannotReplaceOrRemoveTheProfileBeingSaved)
{
    struct Case
    {
        const char* hook;
        const char* refusal; // in the hook's error, "" when the call is allowed
    };
    const Case cases[] = {
        {"profile.change('Ann')", "Unable to change a profile while ui.canSaveGame() runs"},
        {"profile.remove('Bob')", "Unable to remove a profile while ui.canSaveGame() runs"},
        {"profile.save()", ""},
    };
    run("profile.create('Ann') profile.change(profile.create('Bob'))");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hook);
        run(stratum::String("asks = 0 function ui.canSaveGame() asks = asks + 1 hookFailure = nil "
                            "local ok, e = pcall(function() ") +
            c.hook + " end) if not ok then hookFailure = e end return 1 end");
        tarn::variables.get("zone").setValue(stratum::String("zone of ") + c.hook, true);
        run("profile.save()");
        EXPECT_EQ(run("return asks"), "1");
        const stratum::String failureText = run("return tostring(hookFailure)");
        if (*c.refusal != '\0')
        {
            EXPECT_TRUE(failureText.contains(c.refusal)) << failureText;
        }
        else
        {
            EXPECT_EQ(failureText, "nil");
        }
        EXPECT_EQ(tarn::currentProfile->folder, "Bob");
        EXPECT_EQ(run("return profile.getName()"), "Bob");
        EXPECT_NE(user("Bob/vars.diff").find(stratum::String("zone: zone of ") + c.hook), std::string::npos);
    }
}

TEST_F(ProfileNamespace, AchievementsFromScripts)
{
    tarn::setProfileController(&controller);
    run("profile.change(profile.create('Bob'))");
    EXPECT_EQ(run("return profile.unlockAchievement('first')"), "true");
    EXPECT_EQ(run("return profile.unlockAchievement('first')"), "true") << "one result when already unlocked";
    EXPECT_EQ(controller.notices, harray<stratum::String>({"first 1", "unlocked first"}));
    EXPECT_EQ(run("return profile.isAchievementUnlocked('first'), profile.isAchievementUnlocked('it\\'s')"),
              "true,false");
    EXPECT_EQ(run("return profile.getNumUnlockedAchievements()"), "1");

    run("profile.setAchievementProgress(\"it's\", 0.5)");
    EXPECT_EQ(run("return profile.getAchievementProgress(\"it's\") == 0.5"), "true");
    EXPECT_TRUE(failure("profile.getAchievementProgress('nope')").contains("Unknown achievement 'nope'"));
    EXPECT_TRUE(failure("profile.setAchievementProgress('first')").contains("function expects 2 arguments"));

    EXPECT_EQ(run("return profile.isLoggedInToAchievementService()"), "true");
    EXPECT_EQ(run("return profile.getAchievementServiceName()"), "Default Achievement System");
    EXPECT_EQ(run("return profile.showNativeAchievementsUI()"), "false");

    run("profile.clearAchievements()");
    EXPECT_EQ(run("return profile.getNumUnlockedAchievements()"), "0") << "one-way sync zeroes every progress";
    EXPECT_EQ(controller.notices,
              harray<stratum::String>({"first 1", "unlocked first", "it's 0.5", "first 0", "it's 0"}));
}


// Runs of a game over the same user folder: each quits as the game does (the profile saved, the achievements
// written), the next starts with the defaults and loads what the user folder holds.
class ProfileRuns : public ProfileNamespace
{
protected:
    void quit()
    {
        if (tarn::currentProfile != nullptr)
        {
            tarn::currentProfile->saveToFile();
        }
        tarn::currentProfile.reset();
        kudosys::manager.reset();
        tarn::variables.reset(true);
    }
    void startAgain()
    {
        quit();
        startAchievements({"first", "it's"});
    }
    // The variable as the player's save holds it, read as a later run would.
    stratum::String saved(const stratum::String& profileFolder, const stratum::String& name)
    {
        VariableDictionary dictionary;
        dictionary.copyGameVariables();
        dictionary.reset(true);
        if (!dictionary.loadDiff(folder.path("user/" + profileFolder + "/vars.diff"), true, true, true, false))
        {
            return "<unreadable>";
        }
        return dictionary.get(name).getValue();
    }
    // Three players, each with a score of their own, as an earlier run left them.
    void playThree()
    {
        for (const char* name : {"Ann", "Bob", "Cid"})
        {
            run(stratum::String("profile.change(profile.create('") + name + "'))");
            tarn::variables.get("score").setValue(stratum::String(name) == "Ann" ? "5" : name[0] == 'B' ? "7" : "9",
                                                  true);
            run("profile.save()");
        }
        startAgain();
    }
};

// An achievements file that cannot be written (a folder in its place) makes the change to its player still take
// effect whole; the earlier player's save is never written with another player's state.
TEST_F(ProfileRuns, AChangeWhoseAchievementsCannotBeWrittenLosesNoPlayer)
{
    playThree();
    for (const char* name : {"Bob", "Cid"})
    {
        std::filesystem::remove(folder.path(std::string("user/kudosys/") + name + ".ach"));
        folder.makeFolder(std::string("user/kudosys/") + name + ".ach");
    }
    startAgain();
    EXPECT_EQ(run("return profile.change('Ann')"), "true");
    EXPECT_EQ(run("return vars.score"), "5");
    EXPECT_EQ(failure("profile.change('Bob')"), "");
    EXPECT_EQ(run("return vars.score, vars.profile_dir"), "7,Bob");
    EXPECT_EQ(failure("profile.change('Cid')"), "");
    EXPECT_EQ(failure("profile.change('Ann')"), "");
    EXPECT_TRUE(logHas("[kudosys] ERROR: Achievements of profile 'Bob' could not be saved to '" +
                       folder.path("user/kudosys/Bob.ach") + "'"));
    startAgain();
    EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann", "Bob", "Cid"}));
    EXPECT_EQ(saved("Ann", "score"), "5");
    EXPECT_EQ(saved("Bob", "score"), "7");
    EXPECT_EQ(saved("Cid", "score"), "9");
    EXPECT_EQ(saved("Ann", "profile_dir"), "Ann");
}

// A removal is all or nothing: when the folder cannot be moved aside (a busy mount point), the achievements file
// cannot be deleted, or the folder cannot be read (it is there, but a mode or a full descriptor table keeps it
// shut, and it cannot be told from a player's), the script hears why and the player stays whole, in this run and
// the next.
TEST_F(ProfileRuns, ARemovalThatCannotBeDoneKeepsThePlayerWhole)
{
    playThree();
    run("profile.change('Bob') profile.unlockAchievement('first')");
    // Whether a folder's mode keeps this process's owner out (anyone but root).
    folder.makeFolder("probe");
    std::filesystem::permissions(folder.path("probe"), std::filesystem::perms::none);
    std::error_code probeError;
    std::filesystem::directory_iterator probe(folder.path("probe"), probeError);
    const bool modeKeepsOwnerOut = static_cast<bool>(probeError);
    std::filesystem::permissions(folder.path("probe"), std::filesystem::perms::owner_all);
    const struct
    {
        host::sys::FileCall call;
        const char* path;
        int error;
        bool mode; // the folder's mode shuts it instead of an injected fault
    } cases[] = {
        {host::sys::FileCall::Removal, "user/Bob", EBUSY, false},
        {host::sys::FileCall::Removal, "user/kudosys/Bob.ach", EPERM, false},
        {host::sys::FileCall::Open, "user/Bob", EACCES, false},
        {host::sys::FileCall::Open, "user/Bob", EMFILE, false},
        {host::sys::FileCall::Open, "user/Bob", EACCES, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + (c.mode ? " mode 000 " : " ") + std::strerror(c.error));
        if (c.mode && !modeKeepsOwnerOut)
        {
            continue;
        }
        if (c.mode)
        {
            std::filesystem::permissions(folder.path(c.path), std::filesystem::perms::none);
        }
        else
        {
            host::sys::injectFileFault(c.call, folder.path(c.path), c.error, -1);
        }
        const stratum::String why = failure("profile.remove('Bob')");
        host::sys::clearFileFaults();
        std::filesystem::permissions(folder.path("user/Bob"), std::filesystem::perms::owner_all);
        EXPECT_TRUE(why.contains("Unable to remove profile 'Bob': ")) << why;
        EXPECT_TRUE(why.contains(std::strerror(c.error))) << why;
        ASSERT_NE(tarn::currentProfile, nullptr);
        EXPECT_EQ(tarn::currentProfile->folder, "Bob");
        EXPECT_EQ(run("return vars.score, profile.getAchievementProgress('first')"), "7,1");
        EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann", "Bob", "Cid"}));
        startAgain();
        EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann", "Bob", "Cid"}));
        EXPECT_EQ(run("profile.change('Bob') return vars.score, profile.getAchievementProgress('first')"), "7,1");
    }
}

// Once the folder is moved aside and the achievements are gone, the player is removed even when a file of the
// folder cannot be deleted: the folder is left for the next start, and the name stays taken until then, so the next
// player called so never gets the removed one's achievements.
TEST_F(ProfileRuns, ARemovedPlayersLeftoversNeverReachTheNextPlayerOfThatName)
{
    playThree();
    run("profile.change('Bob') profile.unlockAchievement('first')");
    const std::string moved = std::string("user/Bob") + Profile::kRemovalMark;
    host::sys::injectFileFault(host::sys::FileCall::Removal, folder.path(moved + "/vars.diff"), EPERM, -1);
    EXPECT_EQ(failure("profile.remove('Bob')"), "");
    host::sys::clearFileFaults();
    EXPECT_TRUE(logHas("Profile 'Bob' is removed, but '" + folder.path(moved) + "' cannot be deleted"));
    EXPECT_EQ(run("return profile.getName()"), "DummyProfile");
    EXPECT_FALSE(userHas("Bob"));
    EXPECT_FALSE(userHas("kudosys/Bob.ach"));
    EXPECT_TRUE(folder.exists(moved + "/vars.diff"));
    EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Ann", "Cid"}));
    EXPECT_TRUE(failure("profile.change('Bob" + stratum::String(Profile::kRemovalMark) + "')")
                    .contains("is no profile folder name."));

    EXPECT_EQ(run("local f = profile.create('Bob') profile.change(f) "
                  "return f ~= 'Bob', profile.getAchievementProgress('first')"),
              "true,0");
    quit();
    Profile::tidyUserFolder();
    EXPECT_FALSE(folder.exists(moved));
    EXPECT_TRUE(logHas("Finished removing profile 'Bob'"));
    startAchievements({"first", "it's"});
    EXPECT_EQ(Profile::list().size(), 3);
    EXPECT_EQ(saved("Ann", "score"), "5");
    EXPECT_EQ(saved("Cid", "score"), "9");
}

// The profile's folder is the engine's: a script cannot move it, so the next run still lists the player. The display
// name is the game's to change: a rename is saved with the player's state, in the same folder, and the player is
// listed under it; an empty name leaves the player listed too.
TEST_F(ProfileRuns, AScriptRenamesItsPlayerButCannotMoveItsFolder)
{
    run("profile.change(profile.create('Ann'))");
    EXPECT_TRUE(failure("vars.profile_dir = 'Elsewhere'").contains("Unable to set variable 'profile_dir'"));
    EXPECT_EQ(failure("vars.profile_name = '5a6f65'"), "");
    tarn::variables.get("score").setValue("3", true);
    run("profile.save()");
    EXPECT_EQ(run("return profile.getName()"), "Zoe");
    startAgain();
    EXPECT_EQ(Profile::list(), (stratum::Map<stratum::String, stratum::String>{{"Ann", "Zoe"}}));
    EXPECT_EQ(run("profile.change('Ann') return profile.getName(), vars.score, vars.profile_dir"), "Zoe,3,Ann");
    EXPECT_EQ(saved("Ann", "profile_name"), "5a6f65");

    EXPECT_EQ(failure("vars.set('profile_name', '')"), "");
    run("profile.save()");
    startAgain();
    EXPECT_EQ(Profile::list(), (stratum::Map<stratum::String, stratum::String>{{"Ann", "<no-name>"}}));
    EXPECT_EQ(saved("Ann", "score"), "3");
}

// A NUL byte would cut the value short, in the same run and after saving: it is refused as a line break is.
TEST_F(ProfileRuns, AValueWithANulByteIsRefusedAndTheSavedValueStaysWhole)
{
    run("profile.change(profile.create('Ann'))");
    run("vars.zone = 'south west'");
    EXPECT_TRUE(failure("vars.zone = 'a\\0b\\0c'").contains("values cannot hold line breaks or NUL bytes"));
    EXPECT_EQ(run("return vars.zone"), "south west");
    run("profile.save()");
    startAgain();
    EXPECT_EQ(run("profile.change('Ann') return vars.zone"), "south west");
}

} // namespace
