// The achievements library: progress rules, achievements profiles and the ".ach" files.
#include "engine/kudosys/kudosys.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "tests/engine/ProfileFixture.h"
#include "tests/host/sys/ReadFaults.h"

using tarn::test::ProfileFixture;
using tarn::test::uint32Bytes;

namespace
{

// The float's bits are copied, not its value converted, so the expected bytes are exact even for
// NaN and the infinities.
std::string floatBytes(float value)
{
    uint32_t raw = 0;
    std::memcpy(&raw, &value, sizeof(raw));
    return uint32Bytes(raw);
}

// The explicit length of 6 keeps the zero byte at the end of the literal; a string built from the
// bare literal would stop before it and hold 5 bytes. With the four bytes of the count a header
// takes 10 bytes.
std::string header(uint32_t count)
{
    return std::string("KUDO\x01\x00", 6) + uint32Bytes(count);
}

// The id is stored with its length in front and no terminator, so "first" takes 4 + 5 + 4 = 13
// bytes. The damaged files below are built from these sizes.
std::string record(const std::string& id, float progress)
{
    return uint32Bytes(static_cast<uint32_t>(id.size())) + id + floatBytes(progress);
}

class Achievements : public ProfileFixture
{
protected:
    // Looks in the named profile whether or not it is the selected one, unlike getAchievement. It
    // gives null for an unknown id. The manager keeps ownership, so a pointer must not be held
    // across a reset of the manager.
    kudosys::Achievement* find(const stratum::String& profile, const stratum::String& id)
    {
        for (auto& achievement : kudosys::manager->profiles[profile])
        {
            if (achievement->id == id)
            {
                return achievement.get();
            }
        }
        return nullptr;
    }
    // Lists every entry of the folder, not just profiles, so leftovers and files moved aside show
    // up too. The order of a directory iteration is unspecified, hence the sort. The folder has to
    // exist, or the iterator throws.
    harray<stratum::String> files() const
    {
        harray<stratum::String> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path("user/kudosys")))
        {
            names.add(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A game without achievements that asks for them gets none, and the library's error says why.
TEST_F(Achievements, AGameWithoutAchievementsGetsNoneWithTheLibrarysError)
{
    startAchievements({});
    // With a profile in place, the errors below can come from the missing registrations alone;
    // without one, a lookup reports that no profiles exist.
    kudosys::createProfile("Bob");
    EXPECT_EQ(kudosys::getAchievements().size(), 0);
    EXPECT_EQ(kudosys::updateProgress().size(), 0);
    EXPECT_TRUE(logHas("ERROR: Cannot get achievements, none registered!"));
    EXPECT_EQ(kudosys::getAchievement("first"), nullptr);
    EXPECT_TRUE(logHas("ERROR: Cannot get achievement 'first', no achievements registered!"));
}

TEST_F(Achievements, FilesWrittenBySaveReadBackEveryProfileExactly)
{
    startAchievements({"first", "second", "third"});
    kudosys::createProfile("Bob");
    kudosys::getAchievement("second")->setProgress(0.3f);
    kudosys::getAchievement("third")->setProgress(1.0f);
    // Creating a profile also selects it, so the next setProgress goes to Ann and leaves Bob's
    // "first" at 0.
    kudosys::createProfile("Ann");
    kudosys::getAchievement("first")->setProgress(0.125f);
    ASSERT_TRUE(kudosys::manager->save());

    // Records stand in the order of registration, and an achievement that was not touched is still
    // written, at 0.
    EXPECT_EQ(user("kudosys/Bob.ach"),
              header(3) + record("first", 0.0f) + record("second", 0.3f) + record("third", 1.0f));

    // The load takes the place of what is in memory, so the values below come from the files. They
    // are compared exactly, since a float stored by its bits loses nothing.
    kudosys::manager->load();
    EXPECT_EQ(kudosys::manager->selectedProfile, "") << "nothing is selected after a load";
    ASSERT_EQ(kudosys::manager->profiles.keys(), harray<stratum::String>({"Ann", "Bob"}));
    ASSERT_TRUE(kudosys::selectProfile("Bob"));
    harray<kudosys::Achievement*> bob = kudosys::getAchievements();
    ASSERT_EQ(bob.size(), 3);
    EXPECT_EQ(bob[0]->id, "first");
    EXPECT_EQ(bob[1]->id, "second");
    EXPECT_EQ(bob[1]->progress, 0.3f);
    EXPECT_EQ(bob[2]->progress, 1.0f);
    EXPECT_EQ(find("Ann", "first")->progress, 0.125f);
}

TEST_F(Achievements, EmptyProfilesOddNamesAndEmptyFilesInTheFolder)
{
    // A header that declares no records is a complete file and makes a profile, whereas a file of
    // no bytes does not. The files are laid down before startAchievements so that its load meets
    // them.
    folder.write("user/kudosys/Empty.ach", header(0));
    folder.write("user/kudosys/Blank.ach", "");
    folder.write("user/kudosys/Other.bin", header(1) + record("first", 0.5f));
    startAchievements({"first"});

    ASSERT_EQ(kudosys::manager->profiles.keys(), harray<stratum::String>({"Empty"}))
        << "a file of size 0 is skipped; only a '.ach' file holds a profile";
    ASSERT_EQ(kudosys::manager->profiles["Empty"].size(), 1u) << "the game's achievement is added to an empty file";
    EXPECT_EQ(find("Empty", "first")->progress, 0.0f);
    ASSERT_TRUE(kudosys::selectProfile("Empty"));
    EXPECT_EQ(files(), harray<stratum::String>({"Blank.ach", "Empty.ach", "Other.bin"}))
        << "an empty '.ach' file no profile owns is no leftover of the store's: it stays";
    EXPECT_EQ(user("kudosys/Blank.ach"), "");
    EXPECT_EQ(user("kudosys/Other.bin"), header(1) + record("first", 0.5f)) << "a file of another name is not ours";
}

// A player's copy beside a profile's file ("Bob.bak" by "Bob.ach"), or any other file in the folder, is no profile:
// it is not read, so it cannot stand in for the profile, and a save neither writes over it nor deletes it.
TEST_F(Achievements, OtherFilesInTheFolderAreNeitherReadNorDeleted)
{
    // The copies hold full progress and the real file 0.25, so a copy read in the profile's place
    // shows in the value.
    const std::string copy = header(1) + record("first", 1.0f);
    // Near misses of the profile pattern: an extension with no name before it, another letter
    // case, and further suffixes after ".ach". Having "Bob.ACH" beside "Bob.ach" needs a file
    // system that tells letter case apart.
    const harray<stratum::String> others = {".ach",           "Ann.ach.old",    "Bob.ACH",        "Bob.bak",
                                            "Bob.ach.backup", "Bob.ach.before", "Bob.ach.copy01", "notes.txt"};
    for (const stratum::String& other : others)
    {
        folder.write("user/kudosys/" + other, copy);
    }
    folder.write("user/kudosys/Bob.ach", header(1) + record("first", 0.25f));
    startAchievements({"first"});
    ASSERT_EQ(kudosys::manager->profiles.keys(), harray<stratum::String>({"Bob"}));
    EXPECT_EQ(find("Bob", "first")->progress, 0.25f);

    ASSERT_TRUE(kudosys::selectProfile("Bob"));
    kudosys::getAchievement("first")->setProgress(0.5f);
    // The progress has changed, so this save does write; a save with nothing to write would prove
    // little about the neighbouring files.
    ASSERT_TRUE(kudosys::manager->save());
    harray<stratum::String> expected = others;
    expected.add("Bob.ach");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(user("kudosys/Bob.ach"), header(1) + record("first", 0.5f));
    for (const stratum::String& other : others)
    {
        EXPECT_EQ(user("kudosys/" + other), copy) << other;
    }
    kudosys::manager->load();
    ASSERT_EQ(kudosys::manager->profiles.keys(), harray<stratum::String>({"Bob"}));
    EXPECT_EQ(find("Bob", "first")->progress, 0.5f);
}

TEST_F(Achievements, DamagedFilesAreRefusedAndTheOtherProfilesLoad)
{
    // Each file is refused by the check its reason names, not by whichever check comes first.
    struct Case
    {
        // Names the case in a failure's trace; reason is the exact text that decodeProfile must
        // give, and the log must repeat.
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Sizes are picked to get past the earlier checks. Two records need at least 2 × 8 = 16 bytes:
    // the one without its progress has 13 + 5 = 18 and the one cut in its id length has 13 + 3 =
    // 16, so both fail inside the second record. The id length near 4 GiB guards against
    // wrap-around: 14 bytes read + 4294967280 + 4 of progress is 4294967298, which is 2 in 32 bits
    // and would look as if it fitted.
    const Case cases[] = {
        {"shorter than its header", std::string("KUDO\x01", 5), "the file holds 5 bytes, less than its header"},
        {"more records than bytes", header(3) + record("first", 0.5f),
         "the file declares 3 achievements but is too short to hold them"},
        {"a million records in a few bytes", header(1000000) + record("first", 0.5f),
         "the file declares 1000000 achievements, more than the 4096 one file may hold"},
        {"a huge count", header(0x7FFFFFFF),
         "the file declares 2147483647 achievements, more than the 4096 one file may hold"},
        {"an id running past the end", header(1) + uint32Bytes(50) + "first" + floatBytes(0.5f),
         "achievement 1 declares an id of 50 bytes, more than the file holds"},
        {"an id length near 4 GiB", header(1) + uint32Bytes(0xFFFFFFF0u) + "first" + floatBytes(0.5f),
         "achievement 1 declares an id of 4294967280 bytes, more than the file holds"},
        {"a record without its progress", header(2) + record("first", 0.5f) + uint32Bytes(1) + "s",
         "achievement 2 declares an id of 1 bytes, more than the file holds"},
        {"a record cut inside its id length", header(2) + record("first", 0.5f) + "abc", "achievement 2 is cut off"},
        {"bytes past the last record", header(1) + record("first", 0.5f) + "junk",
         "the file holds 4 bytes past its last achievement"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        kudosys::AchievementList out;
        stratum::String error;
        // The decoder is tried alone first. Several cases start with a good record, so the empty
        // list shows that a refusal hands out no partial result.
        EXPECT_FALSE(kudosys::decodeProfile(c.bytes, out, error));
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(out.empty());

        // The manager of the round before has to go before the files are laid down, so that the
        // next start reads them afresh.
        kudosys::manager.reset();
        folder.write("user/kudosys/Bob.ach", header(1) + record("first", 0.75f));
        folder.write("user/kudosys/Damaged.ach", c.bytes);
        // Messages of earlier rounds would otherwise still be found by logHas, as every round uses
        // the same file name.
        tarn::test::LogCapture::clear();
        startAchievements({"first"});
        EXPECT_EQ(kudosys::manager->profiles.keys(), harray<stratum::String>({"Bob"}));
        EXPECT_EQ(find("Bob", "first")->progress, 0.75f);
        EXPECT_TRUE(logHas(stratum::String("Damaged.ach' refused: ") + c.reason + "; it is moved aside to '"));
        ASSERT_TRUE(kudosys::selectProfile("Bob"));
        EXPECT_FALSE(userHas("kudosys/Damaged.ach"));
        EXPECT_EQ(user("kudosys/Damaged.ach.damaged"), c.bytes) << "a refused file is moved aside for a person to see";
        // The name is free again, and creating the profile writes its file at once, without a call
        // to save.
        kudosys::createProfile("Damaged");
        EXPECT_EQ(user("kudosys/Damaged.ach.damaged"), c.bytes) << "a new file of that name leaves it alone";
        EXPECT_EQ(user("kudosys/Damaged.ach"), header(1) + record("first", 0.0f));
        // Each round expects the same name for the file moved aside, so the name must be free
        // again before the next one.
        std::filesystem::remove(folder.path("user/kudosys/Damaged.ach.damaged"));
    }
}

// A file that cannot be opened or read (its owner may not read it, a bad sector) is no damaged file and no reason the
// game cannot start: it is reported with its cause and kept as it is for the run, neither written over when that
// player plays nor swept as a stray; the other profiles load and save. The next load without the fault reads it.
TEST_F(Achievements, AFileThatCannotBeReadIsKeptAndStopsNothing)
{
    folder.write("user/kudosys/Ann.ach", header(1) + record("first", 1.0f));
    folder.write("user/kudosys/Bob.ach", header(1) + record("first", 0.75f));
    const std::string ann = user("kudosys/Ann.ach");
    for (const tarn::test::ReadFault& c : tarn::test::kReadFaults)
    {
        SCOPED_TRACE(c.cause);
        kudosys::manager.reset();
        tarn::test::LogCapture::clear();
        // Armed after the old manager is gone and before the new one starts, so that the fault
        // meets the load of Ann's file.
        host::sys::injectFileFault(c.call, "kudosys/Ann.ach", c.error);
        startAchievements({"first"});
        EXPECT_EQ(kudosys::manager->profiles.keys(), harray<stratum::String>({"Bob"}));
        EXPECT_TRUE(logHas("Ann.ach' could not be read; it is kept as it is"));
        EXPECT_TRUE(logHas(c.cause));
        // The player plays on without those achievements; nothing of this run reaches the file.
        ASSERT_TRUE(kudosys::createProfile("Ann"));
        // Differs from the 1.0 on disk, so writing this run's record over the kept file would
        // change its bytes.
        kudosys::getAchievement("first")->setProgress(0.5f);
        EXPECT_FALSE(kudosys::manager->save()) << "what Ann gained is not saved, and the save says so";
        ASSERT_TRUE(kudosys::selectProfile("Bob"));
        kudosys::getAchievement("first")->setProgress(0.8f);
        // The result covers all profiles: Bob's file is written, yet the save still fails, because
        // Ann's progress remains unsaved.
        EXPECT_FALSE(kudosys::manager->save());
        EXPECT_EQ(user("kudosys/Ann.ach"), ann);
        EXPECT_EQ(user("kudosys/Bob.ach"), header(1) + record("first", 0.8f)) << "the others are written";
        EXPECT_EQ(files(), harray<stratum::String>({"Ann.ach", "Bob.ach"})) << "nothing moved aside";

        // A fresh manager stands for the next run of the game; Ann's full progress comes from the
        // untouched file, not from the 0.5 gained in between.
        kudosys::manager.reset();
        startAchievements({"first"});
        EXPECT_EQ(find("Ann", "first")->progress, 1.0f);
        // The save above left 0.8 in Bob's file. The next round has to start from a lower value,
        // or setting 0.8 again would change nothing and no write would be tested.
        folder.write("user/kudosys/Bob.ach", header(1) + record("first", 0.75f));
    }
}

// A file may hold kMaxAchievements records: one at the bound loads; one past it, or a well-formed file of a million
// records, is refused as damaged (moved aside, never written over) without reading its records, and a selection
// logs a bounded number of lines whatever the profile holds.
TEST_F(Achievements, AFileHoldsAtMostTheBoundOfRecords)
{
    // The ids are "first", "a1", "a2" and so on, all different. The first must be the registered
    // one: if it were missing, the load would add it and push a file at the bound past it.
    const auto recordsFile = [](int count)
    {
        std::string bytes = header(static_cast<uint32_t>(count));
        for (int i = 0; i < count; ++i)
        {
            bytes += record(i == 0 ? std::string("first") : "a" + std::to_string(i), 0.25f);
        }
        return bytes;
    };
    const std::string atBound = recordsFile(kudosys::kMaxAchievements);
    const std::string pastBound = recordsFile(kudosys::kMaxAchievements + 1);
    const std::string one = record("first", 0.25f);
    // The file is complete, with 13 bytes for each of its million records, so the declared count
    // is the one thing wrong with it. Room is reserved up front to avoid copying the growing
    // string again and again.
    std::string million = header(1000000);
    million.reserve(million.size() + 1000000 * one.size());
    for (int i = 0; i < 1000000; ++i)
    {
        million += one;
    }
    folder.write("user/kudosys/Full.ach", atBound);
    folder.write("user/kudosys/Over.ach", pastBound);
    folder.write("user/kudosys/Huge.ach", million);
    startAchievements({"first"});
    EXPECT_EQ(kudosys::manager->profiles.keys(), harray<stratum::String>({"Full"}));
    EXPECT_EQ(kudosys::manager->profiles["Full"].size(), static_cast<std::size_t>(kudosys::kMaxAchievements));
    EXPECT_TRUE(logHas(stratum::format("Over.ach' refused: the file declares %d achievements, more than the %d one "
                                       "file may hold; it is moved aside to '",
                                       kudosys::kMaxAchievements + 1, kudosys::kMaxAchievements)));
    EXPECT_TRUE(logHas("Huge.ach' refused: the file declares 1000000 achievements"));

    // The start has logged lines of its own; after the clear, the count below sees the selection's
    // alone.
    tarn::test::LogCapture::clear();
    ASSERT_TRUE(kudosys::selectProfile("Full"));
    int achievementLines = 0;
    for (const stratum::String& line : tarn::test::LogCapture::lines())
    {
        achievementLines += line.contains("Achievement '") ? 1 : 0;
    }
    EXPECT_EQ(achievementLines, kudosys::kMaxLoggedAchievements);
    // The last line accounts for the achievements left out, so a shortened list cannot be mistaken
    // for the whole profile.
    EXPECT_TRUE(logHas(
        stratum::format("... and %d more achievements.", kudosys::kMaxAchievements - kudosys::kMaxLoggedAchievements)));

    // Both names belong to refused files. New profiles may take them and get small files of their
    // own, while the large ones stay whole under their ".damaged" names.
    ASSERT_TRUE(kudosys::createProfile("Over"));
    ASSERT_TRUE(kudosys::createProfile("Huge"));
    EXPECT_EQ(user("kudosys/Over.ach.damaged"), pastBound);
    EXPECT_EQ(std::filesystem::file_size(folder.path("user/kudosys/Huge.ach.damaged")), million.size());
    EXPECT_EQ(user("kudosys/Over.ach"), header(1) + record("first", 0.0f));
    // Read again from disk, the full profile still has its maximum, so neither the selection nor
    // the two new profiles wrote a shortened file.
    kudosys::manager.reset();
    startAchievements({"first"});
    EXPECT_EQ(kudosys::manager->profiles["Full"].size(), static_cast<std::size_t>(kudosys::kMaxAchievements))
        << "the file at the bound was not changed by the selection";
}

// Every profile's file holds every registered achievement, so a game may not register more than a file may hold.
TEST_F(Achievements, AGameRegistersAtMostTheBoundOfAchievements)
{
    // The library is set up by hand here, because the result of registerAchievements itself is
    // under test.
    kudosys::init(tarn::userFolder, nullptr, true);
    harray<stratum::String> ids;
    // The bound is included in the loop, which gives one id more than allowed.
    for (int i = 0; i <= kudosys::kMaxAchievements; ++i)
    {
        ids.add("a" + std::to_string(i));
    }
    EXPECT_FALSE(kudosys::registerAchievements(ids));
    EXPECT_TRUE(logHas(stratum::format("%d achievements are not registered: a game may have at most %d.",
                                       kudosys::kMaxAchievements + 1, kudosys::kMaxAchievements)));
    // One id fewer is exactly the bound. That this call succeeds also shows that the refused one
    // registered nothing, since a second registration is an error.
    ids.removeLast();
    EXPECT_TRUE(kudosys::registerAchievements(ids));
}

// A file that cannot be written keeps what it held and is reported by name; the other profiles are written all
// the same, each file replaced whole.
TEST_F(Achievements, AFailedSaveKeepsThatFileAndWritesTheOthers)
{
    startAchievements({"first", "second"});
    kudosys::createProfile("Ann");
    kudosys::createProfile("Bob");
    kudosys::getAchievement("first")->setProgress(0.5f);
    // Both files need a known state on disk, so that "keeps what it held" can be checked against
    // real bytes.
    ASSERT_TRUE(kudosys::manager->save());
    const std::string ann = user("kudosys/Ann.ach");
    const std::string bob = user("kudosys/Bob.ach");
    const std::string newAnn = header(2) + record("first", 0.0f) + record("second", 1.0f);
    const std::string newBob = header(2) + record("first", 0.9f) + record("second", 0.0f);

    find("Ann", "second")->setProgress(1.0f);
    find("Bob", "first")->setProgress(0.9f);
    // callsToPass is the number of replacements that succeed before one fails, and files are
    // written in order of name. With 0, Ann's write fails and her file keeps its old bytes while
    // Bob's is updated; with 1, Ann's goes through and Bob's fails.
    const struct
    {
        int callsToPass;
        const char* failed;
        std::string ann;
        std::string bob;
    } cases[] = {{0, "Ann", ann, newBob}, {1, "Bob", newAnn, newBob}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.callsToPass);
        // Both files are behind their records, so both are written; the disk fills while they are: the first file
        // or the second fails part-way.
        find("Ann", "second")->changed = true;
        // In the second round Bob's progress is already on disk, so the flag has to be raised by
        // hand or the save would skip him and meet no fault.
        find("Bob", "first")->changed = true;
        host::sys::setReplaceFault(ENOSPC, c.callsToPass, 3);
        EXPECT_FALSE(kudosys::manager->save());
        // A replacement that broke off must be removed again, and a failed write must not move the
        // old file aside.
        EXPECT_EQ(files(), harray<stratum::String>({"Ann.ach", "Bob.ach"})) << "no file lost, no leftover";
        EXPECT_EQ(user("kudosys/Ann.ach"), c.ann);
        EXPECT_EQ(user("kudosys/Bob.ach"), c.bob);
        EXPECT_TRUE(logHas(std::string("[kudosys] ERROR: Achievements of profile '") + c.failed +
                           "' could not be saved to '" + folder.path("user/kudosys/") + c.failed + ".ach'"));
    }
    // The second case's failure came after Bob's new progress reached the disk in the first.
    ASSERT_TRUE(kudosys::manager->save());
    // Once the disk accepts writes again, an ordinary save brings both files up to date, so a
    // failure loses no progress held in memory.
    EXPECT_EQ(user("kudosys/Ann.ach"), newAnn);
    EXPECT_EQ(user("kudosys/Bob.ach"), newBob);
}

// A save writes the files whose achievements changed and no other, however many players there are. A written file
// is a new file renamed over the old one: a link made to the old one beforehand no longer names the same file.
TEST_F(Achievements, ASaveWritesOnlyTheFilesWhoseAchievementsChanged)
{
    startAchievements({"first", "second"});
    harray<stratum::String> players;
    for (int i = 0; i < 10; ++i)
    {
        const stratum::String player = stratum::format("P%02d", i);
        players.add(player);
        ASSERT_TRUE(kudosys::createProfile(player));
    }
    // The links live outside the achievements folder, where they neither count in files() nor meet
    // the library's clean-up.
    folder.makeFolder("links");
    // Takes a snapshot by giving each player's present file a second name. The old link goes
    // first, because a hard link cannot be made over an existing name; players without a file are
    // passed over.
    const auto link = [&]
    {
        for (const stratum::String& player : players)
        {
            std::filesystem::remove(folder.path("links/" + player));
            if (std::filesystem::exists(folder.path("user/kudosys/" + player + ".ach")))
            {
                std::filesystem::create_hard_link(folder.path("user/kudosys/" + player + ".ach"),
                                                  folder.path("links/" + player));
            }
        }
    };
    // Names the players whose file is no longer the one linked at the last snapshot. Comparing
    // contents would miss a file rewritten with the same bytes. A deleted file is not listed, so
    // deletions need a check of their own.
    const auto rewritten = [&]
    {
        harray<stratum::String> names;
        for (const stratum::String& player : players)
        {
            const std::string file = folder.path("user/kudosys/" + player + ".ach");
            if (std::filesystem::exists(file) && !std::filesystem::equivalent(file, folder.path("links/" + player)))
            {
                names.add(player);
            }
        }
        return names;
    };
    link();
    ASSERT_TRUE(kudosys::selectProfile("P03"));
    EXPECT_EQ(rewritten(), harray<stratum::String>()) << "a selection changes no file";
    kudosys::getAchievement("second")->setProgress(0.5f);
    ASSERT_TRUE(kudosys::manager->save());
    EXPECT_EQ(rewritten(), harray<stratum::String>({"P03"}));
    EXPECT_EQ(user("kudosys/P03.ach"), header(2) + record("first", 0.0f) + record("second", 0.5f));

    // P03's file has been replaced since the last snapshot and would be listed again, so a new one
    // is taken before the deletion.
    link();
    ASSERT_TRUE(kudosys::deleteProfile("P07"));
    EXPECT_EQ(rewritten(), harray<stratum::String>());
    EXPECT_FALSE(std::filesystem::exists(folder.path("user/kudosys/P07.ach")));
    // Ten players less the deleted one; a stray file or an unfinished replacement would raise the
    // count.
    EXPECT_EQ(files().size(), 9);

    // Read back, the files already hold what they are read as.
    players.removeAll("P07");
    kudosys::manager->load();
    // Taken after the load, so that the check below measures the selection alone.
    link();
    ASSERT_TRUE(kudosys::selectProfile("P01"));
    EXPECT_EQ(rewritten(), harray<stratum::String>());
    EXPECT_EQ(find("P03", "second")->progress, 0.5f);
}

// A file written before the game's last update lacks the achievements it added, and a file whose records decode
// may still hold any progress: each record is held to [0, 1] and each missing id added at 0, and the file is
// written so at the next save; the records of ids the game no longer has are kept.
TEST_F(Achievements, ALoadedProfileGainsTheGamesNewAchievementsAndHoldsItsProgressInRange)
{
    // NaN needs a case of its own because each ordered comparison with it is false, so a plain
    // test against 0 and 1 may let it through.
    const float nan = std::nanf("");
    const float infinity = HUGE_VALF;
    // Seven records that do not match the seven registered ids: "gone" is unknown to the game, and
    // "new" is absent from the file.
    folder.write("user/kudosys/Bob.ach", header(7) + record("a", nan) + record("b", -infinity) + record("c", -1.0f) +
                                             record("d", 1e30f) + record("e", infinity) + record("f", 0.25f) +
                                             record("gone", 0.5f));
    folder.write("user/kudosys/Ann.ach", header(1) + record("a", 1.0f));
    startAchievements({"a", "b", "c", "d", "e", "f", "new"});
    ASSERT_TRUE(kudosys::selectProfile("Bob"));
    // Eight records: the seven read, in their old order, and the added one at the end. NaN and the
    // values below 0 become 0, those above 1 become 1. That makes five corrected, as "f" and
    // "gone" were in range.
    const std::string held = header(8) + record("a", 0.0f) + record("b", 0.0f) + record("c", 0.0f) + record("d", 1.0f) +
                             record("e", 1.0f) + record("f", 0.25f) + record("gone", 0.5f) + record("new", 0.0f);
    // No save is called before this check: the start and the selection are enough to bring the
    // corrected records to the file.
    EXPECT_EQ(user("kudosys/Bob.ach"), held);
    EXPECT_TRUE(logHas("Bob.ach' holds the progress of 5 achievements outside 0 to 1; each is held to that range."));
    ASSERT_NE(kudosys::getAchievement("new"), nullptr);
    kudosys::getAchievement("new")->setProgress(0.75f);
    EXPECT_EQ(kudosys::getAchievement("new")->progress, 0.75f);

    ASSERT_TRUE(kudosys::selectProfile("Ann"));
    // Her file held one record, and the six others were added to it at 0 without touching the
    // progress she had.
    EXPECT_EQ(kudosys::getAchievements().size(), 7);
    EXPECT_EQ(find("Ann", "a")->progress, 1.0f);
    EXPECT_EQ(find("Ann", "e")->progress, 0.0f);
}

TEST_F(Achievements, SavingDropsTheFilesOfDeletedProfilesAndUnfinishedSaves)
{
    // The name is built from the library's own mark, so the test follows if the mark changes. Its
    // full progress would stand out if it were taken for Bob's.
    folder.write(std::string("user/kudosys/Bob.ach") + host::sys::kUnfinishedMark + "Xy12Zq",
                 header(1) + record("first", 1.0f));
    startAchievements({"first"});
    EXPECT_TRUE(kudosys::manager->profiles.empty()) << "a replacement left by an interrupted save is no profile";
    kudosys::createProfile("Ann");
    kudosys::createProfile("Bob");
    // The stray is gone without an explicit save, as creating a profile writes its file and clears
    // up behind unfinished saves.
    EXPECT_EQ(files(), harray<stratum::String>({"Ann.ach", "Bob.ach"}));

    ASSERT_TRUE(kudosys::deleteProfile("Bob"));
    EXPECT_EQ(kudosys::manager->selectedProfile, "Ann") << "the first remaining profile by name";
    EXPECT_EQ(files(), harray<stratum::String>({"Ann.ach"}));
    ASSERT_TRUE(kudosys::deleteProfile("Ann"));
    // With no profile left to fall back on, the selection becomes the empty name.
    EXPECT_EQ(kudosys::manager->selectedProfile, "");
    EXPECT_TRUE(files().empty()) << "the last profile's file goes too, or it would come back at the next load";
}

// A deleted profile's file goes at once, whatever else a save cannot write: left behind, it would be read back as
// the achievements of the next profile given that name. A file that cannot be deleted keeps the profile.
TEST_F(Achievements, ADeletedProfilesFileGoesAtOnceOrTheProfileStays)
{
    startAchievements({"first"});
    kudosys::createProfile("Bob");
    // Ann is created last and is therefore the selected one, so the full progress below is hers
    // and Bob stays at 0.
    kudosys::createProfile("Ann");
    kudosys::getAchievement("first")->setProgress(1.0f);
    ASSERT_TRUE(kudosys::manager->save());
    // Bob's file cannot be written: no save writes every file from here on.
    std::filesystem::remove(folder.path("user/kudosys/Bob.ach"));
    // A folder under the file's name cannot be replaced by a file, so each write of Bob's profile
    // fails from now on.
    folder.makeFolder("user/kudosys/Bob.ach");
    // Without a change Bob's file would not be due for writing, and the save would succeed in
    // spite of the folder.
    find("Bob", "first")->setProgress(0.5f);
    EXPECT_FALSE(kudosys::manager->save());

    const std::string annFile = folder.path("user/kudosys/Ann.ach");
    // The fault strikes the removal alone. The system's reason has to travel up into the log line
    // checked below.
    host::sys::injectFileFault(host::sys::FileCall::Removal, annFile, EPERM, -1);
    EXPECT_FALSE(kudosys::deleteProfile("Ann"));
    EXPECT_TRUE(logHas("[kudosys] ERROR: Cannot delete profile 'Ann': its file '" + annFile +
                       "' cannot be deleted: " + std::strerror(EPERM)));
    // A refused deletion leaves all of it in place: the profile, its selection, the progress in
    // memory and the bytes on disk.
    ASSERT_TRUE(kudosys::hasProfile("Ann"));
    EXPECT_EQ(kudosys::manager->selectedProfile, "Ann");
    EXPECT_EQ(kudosys::getAchievement("first")->progress, 1.0f);
    EXPECT_EQ(user("kudosys/Ann.ach"), header(1) + record("first", 1.0f));

    host::sys::clearFileFaults();
    // Succeeds although Bob still cannot be saved, so a deletion does not hang on the outcome of a
    // full save.
    ASSERT_TRUE(kudosys::deleteProfile("Ann"));
    EXPECT_FALSE(userHas("kudosys/Ann.ach"));
    // The name is used again on purpose: a file left behind would bring the old 1.0 back, either
    // now or at the load that follows.
    ASSERT_TRUE(kudosys::createProfile("Ann"));
    EXPECT_EQ(kudosys::getAchievement("first")->progress, 0.0f);
    kudosys::manager->load();
    ASSERT_NE(find("Ann", "first"), nullptr);
    EXPECT_EQ(find("Ann", "first")->progress, 0.0f);
}

TEST_F(Achievements, ProgressRules)
{
    struct Case
    {
        // When false, progress can only rise: 0.3 after 0.5 leaves 0.5. When true, a lower value
        // is taken over as well.
        bool oneWaySync;
        float first;
        float second;
        // Also decides what the changed flag must be: where it equals first, as in the first and
        // last rows, the second call must not mark the record for writing.
        float expected;
    };
    // Values are held to 0 to 1 in both modes: 1.7 becomes 1, and -1 becomes 0. In the mode that
    // only rises, that 0 is still below 0.5 and is ignored.
    const Case cases[] = {
        {false, 0.5f, 0.3f, 0.5f}, {true, 0.5f, 0.3f, 0.3f},   {false, 0.2f, 1.7f, 1.0f},
        {true, 0.5f, -1.0f, 0.0f}, {false, 0.5f, -1.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.oneWaySync << " " << c.first << " -> " << c.second);
        kudosys::manager.reset();
        startAchievements({"first"}, c.oneWaySync);
        // Bob may have been read back from the round before, and createProfile refuses a name that
        // exists, so the old progress would carry over.
        kudosys::manager->profiles.clear();
        kudosys::createProfile("Bob");
        kudosys::Achievement* achievement = kudosys::getAchievement("first");
        achievement->setProgress(c.first);
        // The first call has already raised the flag by moving progress away from 0; it is lowered
        // so that the check sees the second call alone.
        achievement->changed = false;
        achievement->setProgress(c.second);
        EXPECT_EQ(achievement->progress, c.expected);
        EXPECT_EQ(achievement->changed, c.expected != c.first);
    }
}

TEST_F(Achievements, NothingIsWrittenBeforeTheFolderWasRead)
{
    folder.write("user/kudosys/Bob.ach", header(1) + record("first", 0.75f));
    // Set up by hand and never loaded, so the manager knows nothing of Bob. If shutting down wrote
    // or swept files from that empty state, his 0.75 would be lost.
    kudosys::init(tarn::userFolder, nullptr, true);
    kudosys::registerAchievements({"first"});
    kudosys::destroy();
    EXPECT_EQ(user("kudosys/Bob.ach"), header(1) + record("first", 0.75f));
}

TEST_F(Achievements, ProfileNamesThatAreNoFileNameAreRefused)
{
    startAchievements({"first"});
    // The last entry gives its length, 3 + 1 + 4 = 8, because the string would otherwise end at
    // the zero byte and be the harmless name "nul".
    const std::string names[] = {"../escape", "../../escape", "sub/name", "..\\escape", "/abs", {"nul\0name", 8}};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(kudosys::createProfile(name));
        EXPECT_FALSE(kudosys::hasProfile(name));
    }
    EXPECT_TRUE(logHas("Cannot create profile, its name is no file name: ../escape"));
    EXPECT_TRUE(kudosys::manager->profiles.empty());
    // The places where the first names would have landed: one folder up from the profiles is the
    // user folder, two up is the test folder, and "sub/name" would have needed a subfolder.
    EXPECT_FALSE(userHas("escape.ach"));
    EXPECT_FALSE(folder.exists("escape.ach"));
    EXPECT_FALSE(userHas("kudosys/sub"));
}

TEST_F(Achievements, RefusedProfileOperationsChangeNothing)
{
    startAchievements({"first"});
    // Refused although the id is a new one: registration happens once as a whole, and a second
    // call neither adds to the list nor replaces it.
    EXPECT_FALSE(kudosys::registerAchievements({"other"}));
    EXPECT_EQ(kudosys::manager->achievementIds, harray<stratum::String>({"first"}));
    EXPECT_TRUE(logHas("ERROR: Achievements cannot be registered twice!"));

    // Something is registered here but no profile exists yet, so the lookup fails with another
    // message than in a game without achievements.
    EXPECT_EQ(kudosys::getAchievement("first"), nullptr);
    EXPECT_TRUE(logHas("Cannot get achievement 'first', no profiles exist!"));
    ASSERT_TRUE(kudosys::createProfile("Bob"));
    kudosys::getAchievement("first")->setProgress(0.5f);
    // Creating an existing profile must not start it over, which the 0.5 checked below would
    // reveal.
    EXPECT_FALSE(kudosys::createProfile("Bob"));
    EXPECT_TRUE(logHas("WARNING: Cannot create profile, it already exists: Bob"));
    EXPECT_EQ(kudosys::getAchievement("first")->progress, 0.5f);
    EXPECT_FALSE(kudosys::createProfile(""));
    EXPECT_FALSE(kudosys::selectProfile("Nobody"));
    EXPECT_FALSE(kudosys::deleteProfile("Nobody"));
    // Bob is still selected after an empty name, an unknown selection and an unknown deletion, so
    // a failed call does not clear the selection on its way out.
    EXPECT_EQ(kudosys::manager->selectedProfile, "Bob");
    EXPECT_EQ(kudosys::getAchievement("missing"), nullptr);
    EXPECT_TRUE(logHas("Cannot get achievement 'missing', there is no such achievement!"));
}

} // namespace
