// The files of the variable save slots: their names, what a save deletes and writes, and the slot captions.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/hexception.h"
#include "base/hresource.h"
#include "host/sys/Files.h"
#include "debug/VariableSlots.h"
#include "engine/VariableDictionary.h"
#include "tests/base/TempFolder.h"

namespace tarn::test
{
namespace
{

// Checks how slot files are named, found, replaced and captioned. A file is "_slot", two digits,
// "_", the scene name and ".vars"; parseFileName and makeFileName are inverses for such names, and
// list() returns just the files that fit. A save works on real files in a temporary folder: it
// must refuse a bad scene name before touching anything, and must not lose the slot's last save
// when writing fails.
TEST(VariableSlotsTest, FolderEntriesAreSlotFilesOnlyWithTwoDigitsAndASafeSceneName)
{
    struct Case
    {
        // A std::string and not a char pointer, so that the two entries with a NUL keep all of
        // their 15 characters.
        std::string name;
        // Null marks a name that must be rejected. Among these, "_slot07_.vars" has an empty scene
        // and "_slot07_...vars" has the scene "..".
        const char* slot;
        const char* scene;
    } cases[] = {
        {"_slot07_chapter2.library.vars", "07", "chapter2.library"},
        {"_slot25_hall.vars", "25", "hall"},
        {"_slot01_a.b.c.vars", "01", "a.b.c"},
        {"_slot7_chapter2.library.vars", nullptr, nullptr},
        {"_slotAB_chapter2.library.vars", nullptr, nullptr},
        {"_slot07xchapter2.library.vars", nullptr, nullptr},
        {"_slot07_.vars", nullptr, nullptr},
        {"_slot07.vars", nullptr, nullptr},
        {"_slot07_...vars", nullptr, nullptr},
        {"_slot07_..\\up.vars", nullptr, nullptr},
        {"_slot07_chapter2.library.var", nullptr, nullptr},
        {"_slot07_chapter2.library.vars.bak", nullptr, nullptr},
        // Only files the slots write count: another ".vars" file whose characters 5 and 6 are digits stays.
        {"level07_chapter2.library.vars", nullptr, nullptr},
        {"", nullptr, nullptr},
        // The whole name is checked: a NUL in it is no file name.
        {std::string("_slot03_c\0.vars", 15), nullptr, nullptr},
        {std::string("_slot03_\0c.vars", 15), nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        VariableSlots::Entry entry;
        const bool parsed = VariableSlots::parseFileName(c.name, entry);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed, c.slot != nullptr);
        // The second test keeps a null slot out of the comparisons when a bad name is wrongly
        // accepted; the EXPECT above has already reported that.
        if (parsed && c.slot != nullptr)
        {
            EXPECT_EQ(entry.slot, c.slot);
            EXPECT_EQ(entry.sceneName, c.scene);
            EXPECT_EQ(VariableSlots::makeFileName(entry.slot, entry.sceneName), c.name);
        }
    }
}

TEST(VariableSlotsTest, ASaveReplacesEveryFileOfItsSlotAndNoOther)
{
    TempFolder folder;
    VariableDictionary variables;
    variables.create("score", "0", true);
    variables.create("door", "closed", true);
    variables.get("score").setValue("12", true);
    // Three neighbours of the new file: the same slot under another scene, which the save must
    // delete, another slot, and a name with 03 in the same place but without the slot prefix. The
    // last two must stay as they are.
    folder.write("_slot03_chapter1.hall.vars", "crc: 0\n");
    folder.write("_slot04_chapter1.hall.vars", "other slot\n");
    folder.write("level03_x.vars", "not a slot file\n");

    EXPECT_EQ(VariableSlots::save(variables, folder.path(), "03", "chapter2.library"), "_slot03_chapter2.library.vars");
    EXPECT_FALSE(folder.exists("_slot03_chapter1.hall.vars"));
    EXPECT_EQ(folder.read("_slot04_chapter1.hall.vars"), "other slot\n");
    EXPECT_EQ(folder.read("level03_x.vars"), "not a slot file\n");

    // A second dictionary with the default values: "12" can only have come from the file, as the
    // score starts at "0" here.
    VariableDictionary loaded;
    loaded.create("score", "0", true);
    loaded.create("door", "closed", true);
    EXPECT_TRUE(loaded.loadDiff(folder.path("_slot03_chapter2.library.vars"), true, true, true, false));
    EXPECT_EQ(loaded.get("score").getValue(), "12");
    EXPECT_EQ(loaded.get("door").getValue(), "closed");

    const harray<VariableSlots::Entry> slot3 = VariableSlots::list(folder.path(), "03");
    ASSERT_EQ(slot3.size(), 1u);
    EXPECT_EQ(slot3[0].sceneName, "chapter2.library");
    // The new slot 3 file and the slot 4 file; "level03_x.vars" is in the folder but is not
    // listed.
    EXPECT_EQ(VariableSlots::list(folder.path()).size(), 2u);
}

// The disk fills while the new file is written: the slot keeps its last save, under the old scene's name too.
TEST(VariableSlotsTest, AFailedWriteLeavesTheSlotsLastSave)
{
    TempFolder folder;
    VariableDictionary variables;
    variables.create("score", "0", true);
    folder.write("_slot03_chapter1.hall.vars", "crc: ignore\nscore: 5\n");
    // The first scene would add a file beside the old one, the second would replace the old file
    // itself. In both cases the old text has to survive.
    for (const char* scene : {"chapter2.library", "chapter1.hall"})
    {
        SCOPED_TRACE(scene);
        // The fault is set again for each scene, right before the save it is meant to break.
        host::sys::setReplaceFault(ENOSPC, 0, 10);
        EXPECT_THROW(VariableSlots::save(variables, folder.path(), "03", scene), stratum::_Exception);
        EXPECT_EQ(folder.read("_slot03_chapter1.hall.vars"), "crc: ignore\nscore: 5\n");
        ASSERT_EQ(VariableSlots::list(folder.path()).size(), 1u) << "no new file left";
    }
}

TEST(VariableSlotsTest, ASceneNameThatIsNoFileNameIsRefusedBeforeAnythingIsDeleted)
{
    TempFolder folder;
    folder.makeFolder("sub");
    folder.write("_slot03_chapter1.hall.vars", "kept\n");
    VariableDictionary variables;
    using namespace std::string_literals;
    // The s suffix keeps the NUL in the last name; as a plain literal it would arrive as "c", a
    // valid scene name.
    for (const std::string& scene : {""s, ".."s, "../escape"s, "sub/inner"s, "a\nb"s, "c\0"s})
    {
        // Each name is tried in the subfolder and in its parent, so that one with a path in it has
        // a real folder to reach from either place.
        EXPECT_THROW(VariableSlots::save(variables, folder.path("sub"), "03", scene), stratum::_Exception) << scene;
        EXPECT_THROW(VariableSlots::save(variables, folder.path(), "03", scene), stratum::_Exception) << scene;
    }
    // The old file of the same slot is still there, so the name is checked before the slot is
    // cleared.
    EXPECT_EQ(folder.read("_slot03_chapter1.hall.vars"), "kept\n");
    EXPECT_FALSE(folder.exists("escape"));
    // The file name that the scene ".." would have produced.
    EXPECT_FALSE(folder.exists("_slot03_...vars"));
}

TEST(VariableSlotsTest, CaptionsShowTheSceneWithoutItsChapterAndTheAge)
{
    // Captions show the plain number, 1 and not the "01" used in file names.
    EXPECT_EQ(VariableSlots::makeEmptyCaption(1), "Slot 1\n[c:7F7F7F][x:0.8]empty[/x][/c]");
    EXPECT_EQ(VariableSlots::makeEmptyCaption(25), "Slot 25\n[c:7F7F7F][x:0.8]empty[/x][/c]");
    struct Case
    {
        // The caption takes the part after the first dot and up to the next: "a.b.c" gives "b". A
        // name without a dot, such as "hall", is shown whole.
        const char* scene;
        // In seconds: 7200 reads "2 hours ago" and 90 is cut to "a minute ago".
        std::int64_t age;
        const char* caption;
    } cases[] = {
        {"chapter2.library", 0, "[c:00FF00]library[/c]\n[c:FFCC00][x:0.8]Just now[/x][/c]"},
        {"chapter2.library", 7200, "[c:00FF00]library[/c]\n[c:FFCC00][x:0.8]2 hours ago[/x][/c]"},
        {"a.b.c", 90, "[c:00FF00]b[/c]\n[c:FFCC00][x:0.8]a minute ago[/x][/c]"},
        {"hall", 0, "[c:00FF00]hall[/c]\n[c:FFCC00][x:0.8]Just now[/x][/c]"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VariableSlots::makeCaption(c.scene, c.age), c.caption) << c.scene;
    }
}

TEST(VariableSlotsTest, TheSlotFolderIsTheGamesWorkingFolder)
{
    const stratum::String previous = stratum::Resource::getWorkingDirectory();
    stratum::Resource::setWorkingDirectory("/some/game");
    const stratum::String folder = VariableSlots::getSlotFolder();
    // The working directory is shared by the whole test program, so it is put back before the
    // result is checked.
    stratum::Resource::setWorkingDirectory(previous);
    EXPECT_EQ(folder, "/some/game");
}

} // namespace
} // namespace tarn::test
