// The sample played through as a player would, over two runs: from the landing page to the shore, whose three finds
// the list names and counts, the options set, the finds combined and used, the island's note and clip, the puzzle
// board, a quit, and a second run that resumes on the board with the options kept. The screenshots of every screen
// are kept as test artefacts.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

const std::string SAMPLE = testpaths::sampleGame;
const char* const SCREENS[] = {"landing", "shore",  "options", "found",   "combined",
                               "note",    "island", "board",   "resumed", "options-kept"};

// One play-through for every test of the suite: it takes a minute under the sanitizers.
class PlayThrough : public testing::Test
{
protected:
    static GameFolder* folder;

    static void SetUpTestSuite()
    {
        folder = new GameFolder();
        const std::string& at = folder->at;
        // Landing page, then the shore: the options (music off, no fades, a quarter of the volume), the three
        // finds (two frames apart the burst and the flight run over the scene's reset), the bottle held and put on
        // the shell, the key picked up and used on the boat, the note read, the clip, the next button to the board.
        folder->write("first.txt", "3 screenshot " + at +
                                       "landing.png\n"
                                       "10 click 200 520\n"
                                       "30 screenshot " +
                                       at +
                                       "shore.png\n"
                                       "31 click 745 30\n"
                                       "37 screenshot " +
                                       at +
                                       "options.png\n"
                                       "38 click 402 232\n"
                                       "40 click 550 292\n"
                                       "42 click 420 382\n"
                                       "44 click 570 170\n"
                                       "50 click 482 462\n"
                                       "52 click 482 462\n"
                                       "62 click 135 377\n"
                                       "74 click 626 126\n"
                                       "118 screenshot " +
                                       at +
                                       "found.png\n"
                                       "120 click 125 555\n"
                                       "126 press 55 555\n"
                                       "128 release 55 555\n"
                                       "134 screenshot " +
                                       at +
                                       "combined.png\n"
                                       "138 click 125 555\n"
                                       "144 click 418 398\n"
                                       "170 screenshot " +
                                       at +
                                       "note.png\n"
                                       "172 click 400 397\n"
                                       "200 screenshot " +
                                       at +
                                       "island.png\n"
                                       "202 click 700 550\n"
                                       "270 screenshot " +
                                       at +
                                       "board.png\n"
                                       "272 quit\n");
        folder->write("second.txt", "10 click 200 520\n"
                                    "60 screenshot " +
                                        at +
                                        "resumed.png\n"
                                        "62 click 745 30\n"
                                        "68 screenshot " +
                                        at +
                                        "options-kept.png\n"
                                        "70 quit\n");
        const std::string log = quoted(at + "home/data/Vostra Games/Tarn Sample/game.log");
        const std::string game = leakChecked() + quoted(testpaths::game) + " " + quoted(SAMPLE);
        ASSERT_TRUE(runShell(inHeadlessFolder(*folder) + "TARN_TEST_SCRIPT=first.txt " + game +
                             " >first.log 2>&1; echo $? >first.rc\n"
                             "cp " +
                             log +
                             " first.game.log\n"
                             "TARN_TEST_SCRIPT=second.txt " +
                             game +
                             " >second.log 2>&1; echo $? >second.rc\n"
                             "cp " +
                             log + " second.game.log\n"));
        // The screens as a player saw them, kept after the folder goes.
        const std::filesystem::path kept = std::filesystem::path(testpaths::testArtefacts) / "play-through";
        std::filesystem::create_directories(kept);
        for (const char* screen : SCREENS)
        {
            std::error_code ignored;
            std::filesystem::copy_file(at + screen + ".png", kept / (std::string(screen) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
    }

    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static std::string read(const std::string& name) { return folder->read(name); }
    static std::string shot(const std::string& screen) { return folder->at + screen + ".png"; }
};

GameFolder* PlayThrough::folder = nullptr;

// The log must hold each of the lines, in this order.
void expectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    std::size_t from = 0;
    for (const std::string& line : lines)
    {
        const std::size_t found = log.find(line, from);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
        from = found + line.size();
    }
}

TEST_F(PlayThrough, BothRunsEndCleanly)
{
    EXPECT_EQ(read("first.rc"), "0\n") << read("first.log");
    EXPECT_EQ(read("second.rc"), "0\n") << read("second.log");
    for (const char* screen : SCREENS)
    {
        EXPECT_GT(Picture(shot(screen)).width, 0) << screen;
    }
}

// The landing page names the game and the catalogue's other games on their pictures: text (near-white pixels of
// the captions) lies on the title, the tagline and both game tiles, and the options button keeps clear of the tiles.
TEST_F(PlayThrough, TheLandingPageShowsTheTitleAndTheCataloguesNamesAndBlurbs)
{
    const Picture landing(shot("landing"));
    const Picture backdrop(SAMPLE + "/data/nimbra/system/more-games/panel.png");
    EXPECT_GT(pixelsLike(landing, backdrop, 400, 10, 30, 30), 800) << "the backdrop shows between the columns";
    struct Caption
    {
        const char* what;
        int left, top, width, height;
    };
    for (const Caption& c : {Caption{"title", 40, 24, 240, 54}, Caption{"tagline", 50, 166, 300, 44},
                             Caption{"first tile", 450, 216, 300, 60}, Caption{"second tile", 450, 412, 300, 60}})
    {
        int light = 0;
        for (int y = c.top; y < c.top + c.height; ++y)
        {
            for (int x = c.left; x < c.left + c.width; ++x)
            {
                const Rgb p = landing.at(x, y);
                light += p.r > 200 && p.g > 200 ? 1 : 0;
            }
        }
        EXPECT_GT(light, 60) << c.what << " has text";
    }
    // The options button at the top right has the backdrop below it, down to the first tile.
    EXPECT_GT(pixelsLike(landing, Picture(SAMPLE + "/data/ui/options.png"), 700, 10, 90, 40, -700, -10), 3200);
    EXPECT_GT(pixelsLike(landing, backdrop, 700, 52, 90, 44), 3800);
}

// The list at the top left counts the finds, each find once, and the finds leave the scene while the glitter and
// the music go on.
TEST_F(PlayThrough, TheShoreListsItsFindsAndCountsThem)
{
    const std::string first = read("first.log");
    expectInOrder(first, {"[scripting] Found 0 of 3", "[scripting] Found the shell", "[scripting] Found 1 of 3",
                          "[scripting] Found the bottle", "[scripting] Found 2 of 3", "[scripting] Found the kite",
                          "[scripting] Found 3 of 3"});
    // The shell was clicked twice and found once.
    const std::size_t shell = first.find("[scripting] Found the shell");
    EXPECT_EQ(first.find("[scripting] Found the shell", shell + 1), std::string::npos);
    EXPECT_NE(first.find("[scripting] Chime playing: true"), std::string::npos) << first;

    const Picture shore(shot("shore"));
    const Picture found(shot("found"));
    const Picture list(SAMPLE + "/data/ui/find_list.png");
    // The list's parchment at the top left, with its ink border.
    EXPECT_GT(pixelsLike(shore, list, 10, 10, 200, 128, -10, -10), 15000);
    for (const ShoreFind& f : SHORE_FINDS)
    {
        // Drawn over the painting while hidden; the painting alone once found.
        EXPECT_LT(paintedShare(shore, f), 80) << f.name;
        EXPECT_GT(paintedShare(found, f), 90) << f.name;
    }
}

// The finds go to the slots of the inventory's board in the order they were found; the bottle put on the shell
// gives the key, which is added before its parts go, and the key opens the boat's chain.
TEST_F(PlayThrough, TheFindsAreCombinedAndUsedToReachTheIsland)
{
    const std::string first = read("first.log");
    expectInOrder(first, {"[tarn] Inventory: adding item shell", "[tarn] Inventory: adding item bottle",
                          "[tarn] Inventory: adding item kite", "[tarn] Inventory: adding item key",
                          "[tarn] Inventory: removed item bottle", "[scripting] The bottle held a key",
                          "[tarn] Inventory: removed item key", "[scripting] The key opens the chain",
                          "[scripting] The island at dusk"});
    EXPECT_EQ(first.find("Nothing happens"), std::string::npos) << first;
    EXPECT_EQ(first.find("chained to the jetty"), std::string::npos) << first;
    const Picture found(shot("found"));
    const Picture combined(shot("combined"));
    const Picture board(SAMPLE + "/data/ui/inventory_panel.png");
    // Slots are 70 pixels square from (20, 520), sunk into the board drawn from (10, 512); an item is told by the
    // colour it is mostly painted in, an empty slot by showing the board alone.
    struct Slot
    {
        const Picture& shot;
        int slot;
        const char* item;
        Rgb colour;
    };
    const Rgb shell{240, 225, 195};
    const Rgb bottle{52, 140, 96};
    const Rgb kite{215, 58, 48};
    const Rgb key{226, 184, 64};
    for (const Slot& s : {Slot{found, 0, "shell", shell}, Slot{found, 1, "bottle", bottle},
                          Slot{found, 2, "kite", kite}, Slot{combined, 0, "kite", kite}, Slot{combined, 1, "key", key}})
    {
        EXPECT_GT(pixelsNear(s.shot, 20 + 70 * s.slot, 520, 70, 70, s.colour), 150) << s.item << " in slot " << s.slot;
    }
    EXPECT_GT(pixelsLike(found, board, 230, 520, 70, 70, -10, -512), 4600) << "the fourth slot is empty";
    EXPECT_GT(pixelsLike(combined, board, 160, 520, 70, 70, -10, -512), 4600) << "the third slot is empty";
}

// The island greets the player with a note on parchment and a translated OK; closed, it shows the island and the
// clip of ripples in its frame.
TEST_F(PlayThrough, TheIslandShowsItsNoteAndItsClip)
{
    const Picture note(shot("note"));
    const Picture parchment(SAMPLE + "/data/ui/note.png");
    EXPECT_GT(pixelsLike(note, parchment, 190, 180, 420, 30, -180, -170), 10000) << "the note's parchment";
    const Picture button(SAMPLE + "/data/ui/button.png");
    EXPECT_GT(pixelsLike(note, button, 330, 374, 140, 10, -330, -374), 1000) << "its button";
    const Picture island(shot("island"));
    const Picture painted(SAMPLE + "/data/chapters/lake/island.png");
    EXPECT_GT(pixelsLike(island, painted, 190, 180, 420, 100), 38000) << "the note is closed";
    // The clip covers its frame's dark water with light rings.
    EXPECT_LT(pixelsLike(island, painted, 620, 60, 160, 120), 160 * 120 / 2);
    EXPECT_NE(read("first.log").find("[scripting] The island at dusk"), std::string::npos);
}

// Past the island the next button leads to the board, where the first run quits; the second run goes from the
// landing page straight back to the board, with the options the player set.
TEST_F(PlayThrough, TheSecondRunResumesOnTheBoardWithTheOptionsKept)
{
    const std::string first = read("first.log");
    const std::string second = read("second.log");
    EXPECT_NE(first.find("[tarn] activating scene board"), std::string::npos) << first;
    expectInOrder(first, {"[scripting] Options: music on, volume 80%, scene fades quick", "[scripting] Music off",
                          "[scripting] Scene fades off", "[scripting] Volume 25%"});
    EXPECT_NE(second.find("[scripting] Options: music off, volume 25%, scene fades off"), std::string::npos) << second;
    EXPECT_NE(second.find("[tarn] activating scene board"), std::string::npos) << second;
    EXPECT_EQ(second.find("[scripting] At the lake shore"), std::string::npos) << second;
    EXPECT_EQ(second.find("[scripting] The island at dusk"), std::string::npos) << second;
    // The board as the first run left it, and the options panel showing the kept choices: the music switch off
    // (grey), the third fade choice on (yellow) and a quarter of the volume bar filled (blue).
    const Picture board(SAMPLE + "/data/chapters/puzzle/board.png");
    EXPECT_GT(pixelsLike(Picture(shot("resumed")), board, 0, 200, 40, 200), 7000);
    const Picture kept(shot("options-kept"));
    EXPECT_EQ(kept.at(402, 232), (Rgb{90, 90, 90}));
    EXPECT_EQ(kept.at(550, 292), (Rgb{250, 210, 60}));
    EXPECT_EQ(kept.at(400, 382), (Rgb{60, 120, 230}));
    EXPECT_EQ(kept.at(480, 382), (Rgb{50, 50, 70}));
}

// A clean play-through is quiet: no WARNING or ERROR line in either run's game.log.
TEST_F(PlayThrough, LeavesNoWarningOrErrorInTheLog)
{
    for (const char* name : {"first.game.log", "second.game.log"})
    {
        const std::string log = read(name);
        ASSERT_NE(log.find("TARN destroyed"), std::string::npos) << name << " is whole\n" << log;
        std::istringstream lines(log);
        std::string line;
        std::string loud;
        while (std::getline(lines, line))
        {
            if (line.find("WARNING:") != std::string::npos || line.find("ERROR:") != std::string::npos)
            {
                loud += line + "\n";
            }
        }
        EXPECT_EQ(loud, "") << name;
    }
}

} // namespace
