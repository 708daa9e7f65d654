// Achievement set-up at engine start, progress from scripts and the import of old achievement files.
#include "engine/Achievements.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "engine/Config.h"
#include "engine/Profile.h"
#include "tests/engine/ProfileScripts.h"

using tarn::test::ProfileScripts;
using tarn::test::uint32Bytes;
using kudosys::AchievementList;

namespace
{

// Builds the old format: two header bytes, a 32-bit entry count, then for each entry the id's
// length, the id's bytes and the percent. One entry with the id "first" takes 2 + 4 + 4 + 5 + 4 =
// 19 bytes.
std::string oldFile(const std::vector<std::pair<std::string, int32_t>>& entries)
{
    std::string bytes = "\x01\x02" + uint32Bytes(static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries)
    {
        bytes += uint32Bytes(static_cast<uint32_t>(entry.first.size())) + entry.first +
                 uint32Bytes(static_cast<uint32_t>(entry.second));
    }
    return bytes;
}

class AchievementSetup : public ProfileScripts
{
protected:
    // The delegate is a global that outlives the fixture, so it is reset here to keep one test's
    // delegate out of the next.
    void TearDown() override
    {
        ProfileScripts::TearDown();
        tarn::achievementDelegate.reset();
    }
    // Old achievement files must be in the user folder before this is called, because the import
    // runs during this set-up. An empty script leaves the game without a display name function.
    void startGame(const std::string& script)
    {
        // The list mixes a blank line, a CRLF ending, an apostrophe and a trailing space. The
        // blank line and the line ending are dropped, but the space is part of the id: "first",
        // "it's", "last ".
        game.write("cfg/achievements.cfg", "first\n\nit's\r\nlast \n");
        game.write("data/lib/achievements.lua", script);
        start();
        tarn::initAchievements(tarn::userFolder);
    }
    // Returns -1 when the profile has no achievement of that id, which keeps a missing entry apart
    // from one with progress 0.
    float progress(const stratum::String& profile, const stratum::String& id)
    {
        for (auto& achievement : kudosys::manager->profiles[profile])
        {
            if (achievement->id == id)
            {
                return achievement->progress;
            }
        }
        return -1.0f;
    }
};

TEST_F(AchievementSetup, OldFilesAreImportedByIdAndDeletedOnceSaved)
{
    // Percents become fractions, so 100 is stored as 1.0. "it's" comes twice to show which value
    // wins, and "unknown" is missing from the configured ids.
    folder.write("user/Bob/achievements.bin", oldFile({{"first", 100}, {"it's", 50}, {"unknown", 10}, {"it's", 40}}));
    // An empty file counts as valid with no entries: Cid still gets a profile, the log says "None"
    // and the file is deleted.
    folder.write("user/Cid/achievements.bin", "");
    // Twelve bytes end inside the id: 6 of header and count, 4 of length, then just "fi".
    const std::string truncated = oldFile({{"first", 100}}).substr(0, 12);
    folder.write("user/Ann/achievements.bin", truncated);
    startGame("function ui.getFullAchievementName(id) return 'Name of ' .. id end");

    EXPECT_EQ(kudosys::manager->achievementIds, harray<stratum::String>({"first", "it's", "last "}));
    EXPECT_EQ(kudosys::getFullName("it's"), "Name of it's") << "ids reach the script as string literals";
    EXPECT_EQ(kudosys::getFullName("last "), "Name of last ");

    EXPECT_EQ(progress("Bob", "first"), 1.0f) << "looked up by id, not by display name";
    EXPECT_EQ(progress("Bob", "it's"), 0.4f) << "a repeated id keeps its last value";
    // The log line repeats the file's entries as they stand, with the unknown id and both values
    // of the repeated one, although the profile keeps just the last.
    EXPECT_TRUE(logHas("Bob: Imported achievements: first (100 %) it's (50 %) unknown (10 %) it's (40 %) "));
    EXPECT_TRUE(logHas("WARNING: Could not get that achievement!"));
    EXPECT_TRUE(logHas("Cid: Imported achievements: None"));
    EXPECT_TRUE(kudosys::hasProfile("Cid"));
    EXPECT_FALSE(userHas("Bob/achievements.bin"));
    EXPECT_FALSE(userHas("Cid/achievements.bin"));
    EXPECT_TRUE(userHas("kudosys/Bob.ach"));

    // The refusal comes before a profile is made, so a damaged file leaves no half-imported player
    // behind.
    EXPECT_FALSE(kudosys::hasProfile("Ann"));
    EXPECT_EQ(user("Ann/achievements.bin"), truncated) << "a refused file is kept";
    EXPECT_TRUE(logHas("Ann/achievements.bin' refused and kept"));
}

TEST_F(AchievementSetup, OldFilesStayWhenTheImportCannotBeSaved)
{
    folder.write("user/Bob/achievements.bin", oldFile({{"first", 100}}));
    // A plain file under the folder's name makes saving below it fail, so the import has nowhere
    // to go and Bob's old file has to survive.
    folder.write("user/kudosys", "a file where the folder should be");
    startGame("");
    EXPECT_EQ(user("Bob/achievements.bin"), oldFile({{"first", 100}}));
}

// The import makes the profile (one save), then saves what it imported: the old file goes only after that last
// save. A failed write is reported and the game starts either way.
TEST_F(AchievementSetup, ADiskFullDuringTheImportKeepsTheOldFilesAndStartsTheGame)
{
    folder.write("user/Bob/achievements.bin", oldFile({{"first", 100}}));
    // The 1 lets one replace succeed before the fault: the save that makes the profile passes, and
    // the one that holds the imported progress fails.
    host::sys::setReplaceFault(ENOSPC, 1);
    startGame("");
    EXPECT_EQ(user("Bob/achievements.bin"), oldFile({{"first", 100}}));
    EXPECT_TRUE(logHas("Imported achievements could not be saved; the old files are kept."));
    EXPECT_TRUE(logHas("Achievements of profile 'Bob' could not be saved to '" + folder.path("user/kudosys/Bob.ach") +
                       "'"));
}

// The player's achievements file could not be read: the import cannot be saved into it, so the old file stays.
TEST_F(AchievementSetup, AnImportIntoAFileThatCouldNotBeReadKeepsTheOldFile)
{
    folder.write("user/Bob/achievements.bin", oldFile({{"first", 100}}));
    // A valid file with an empty list, so that the failure comes from the injected open error and
    // not from its contents.
    folder.write("user/kudosys/Bob.ach", kudosys::encodeProfile(AchievementList()));
    const std::string bob = user("kudosys/Bob.ach");
    host::sys::injectFileFault(host::sys::FileCall::Open, "kudosys/Bob.ach", EACCES);
    startGame("");
    EXPECT_EQ(user("Bob/achievements.bin"), oldFile({{"first", 100}}));
    // The unreadable file must keep its bytes too. Saving the import over it would replace
    // progress that could not be loaded.
    EXPECT_EQ(user("kudosys/Bob.ach"), bob);
    EXPECT_TRUE(logHas("Imported achievements could not be saved; the old files are kept."));
}

TEST_F(AchievementSetup, ADiskFullBeforeTheImportsOwnSaveStillImports)
{
    folder.write("user/Bob/achievements.bin", oldFile({{"first", 100}}));
    // With 0 the fault hits the first replace, the one that makes the profile. The later save of
    // the imported progress succeeds, so the old file may go.
    host::sys::setReplaceFault(ENOSPC, 0);
    startGame("");
    EXPECT_FALSE(userHas("Bob/achievements.bin")) << "its progress is in the new file";
    AchievementList saved;
    stratum::String error;
    // Decodes the file from disk instead of asking the manager, whose copy in memory would hold
    // the progress even if nothing had been written.
    ASSERT_TRUE(kudosys::decodeProfile(user("kudosys/Bob.ach"), saved, error)) << error;
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0]->id, "first");
    EXPECT_EQ(saved[0]->progress, 1.0f);
}

TEST_F(AchievementSetup, AScriptErrorEndsTheDisplayNamesWithThoseGathered)
{
    // The names are asked for in the order of the ids: "first" gets one, "it's" raises the error,
    // and "last " is not reached. The name already gathered is kept.
    startGame("function ui.getFullAchievementName(id) if id == 'it\\'s' then error('no name') end return 'A ' .. id "
              "end");
    EXPECT_EQ(kudosys::getAchievementNames().keys(), harray<stratum::String>({"first"}));
    EXPECT_TRUE(logHas("Failed getting full achievement name via ui.getFullAchievementName(). error text: "));
}

// A script run inside a walk of the player's achievements may not remove that player (nor change the player):
// the walk holds the player's achievement list.
TEST_F(AchievementSetup, AHandlerInsideAnAchievementWalkMayNotRemoveThePlayer)
{
    tarn::setProfileController(&controller);
    // The pcall catches the refusal inside the handler and stores its message in the global "why".
    // The handler then still returns 0.5, so the check on Bob's progress shows that the walk
    // carried on after the refused removal.
    startGame("function ui.calcAchievementProgress(id) local ok, e = pcall(profile.remove, 'Bob') why = e "
              "return 0.5 end");
    kudosys::createProfile("Bob");
    Profile::updateAchievementProgress();
    EXPECT_NE(run("return tostring(why)").find("Unable to remove a profile while its achievements are updated"), -1)
        << run("return tostring(why)");
    EXPECT_TRUE(kudosys::hasProfile("Bob"));
    EXPECT_EQ(progress("Bob", "first"), 0.5f);
    // Outside any walk the player may go.
    EXPECT_EQ(run("local ok, e = pcall(profile.remove, 'Bob') return tostring(ok)"), "true");
    EXPECT_FALSE(kudosys::hasProfile("Bob"));
}

TEST_F(AchievementSetup, ProgressComputedByTheScript)
{
    tarn::setProfileController(&controller);
    startGame("progress = {}\n"
              "function ui.calcAchievementProgress(id) return progress[id] or 0 end");
    kudosys::createProfile("Bob");
    // "last " has no entry in the table, so the script returns 0 for it and no notice comes.
    // "it's" reaches 1, which gives a progress notice and an unlock notice, in that order.
    run("progress.first = 0.25 progress['it\\'s'] = 1");
    Profile::updateAchievementProgress();
    EXPECT_EQ(progress("Bob", "first"), 0.25f);
    EXPECT_EQ(controller.notices, harray<stratum::String>({"first 0.25", "it's 1", "unlocked it's"}));

    controller.notices.clear();
    // The number of results matters, not just the first: returning 0, 1 must not be read as a
    // progress of 0.
    run("function ui.calcAchievementProgress(id) return 0, 1 end");
    Profile::updateAchievementProgress();
    EXPECT_EQ(progress("Bob", "first"), 0.25f) << "two results leave the progress";
    run("ui.calcAchievementProgress = nil");
    Profile::updateAchievementProgress();
    EXPECT_EQ(progress("Bob", "it's"), 0.0f) << "without the function one-way sync drops every progress";

    controller.notices.clear();
    // The stored progress is capped at 1.0 while the notice carries the 1.5 that was passed in.
    Profile::setAchievementProgress("first", 1.5f);
    EXPECT_EQ(progress("Bob", "first"), 1.0f);
    EXPECT_EQ(controller.notices, harray<stratum::String>({"first 1.5"})) << "1.5 is no unlock";
    controller.notices.clear();
    // Progress is already 1.0 from the call above, so unlocking succeeds without a further notice.
    EXPECT_TRUE(Profile::unlockAchievement("first"));
    EXPECT_TRUE(controller.notices.empty());
    EXPECT_TRUE(logHas("[ui] achievement already unlocked, aborting."));
    // The attempt is logged before the id is looked up, so the log names the id even though the
    // call throws.
    EXPECT_THROW(Profile::unlockAchievement("nope"), _UnknownAchievementException);
    EXPECT_TRUE(logHas("[ui] Unlocking achievement: nope"));
}

TEST(OldAchievementsFile, CountsAndLengthsAreCheckedAgainstTheSize)
{
    // Counts and lengths come from the file and must be checked against the bytes that remain. A
    // length of 0xFFFFFFFF added to an offset in 32 bits would wrap round to a small number.
    // Cutting at 11 bytes leaves header and count (6), length (4) and the id "a" (1), so exactly
    // the percent is gone.
    const struct
    {
        const char* what;
        std::string bytes;
        bool accepted;
        std::size_t entries;
    } cases[] = {
        {"empty", "", true, 0},
        {"no entries", oldFile({}), true, 0},
        {"two entries", oldFile({{"a", 1}, {"", 100}}), true, 2},
        {"shorter than its header", "\x01\x02\x01", false, 0},
        {"a count beyond the bytes", "\x01\x02" + uint32Bytes(0x7FFFFFFF), false, 0},
        {"an id past the end", "\x01\x02" + uint32Bytes(1) + uint32Bytes(0xFFFFFFFF) + "abcd", false, 0},
        {"an entry without its percent", oldFile({{"a", 1}}).substr(0, 11), false, 0},
        {"bytes past the last entry", oldFile({{"a", 1}}) + "x", false, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<stratum::String, int32_t>> entries;
        stratum::String error;
        EXPECT_EQ(tarn::decodeOldAchievements(c.bytes, entries, error), c.accepted) << c.what;
        // A refused file must hand back no entries, not those read before the fault was found.
        EXPECT_EQ(entries.size(), c.entries) << c.what;
        EXPECT_EQ(error.empty(), c.accepted) << c.what;
    }
}

} // namespace
