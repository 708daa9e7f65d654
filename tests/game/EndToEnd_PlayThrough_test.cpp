// The sample played through as a player would, over two runs: from the landing page to the shore, whose three finds
// the list names and counts, the options set, the finds combined and used, the island's note and clip, the puzzle
// board and its rules, a quit, and a second run that resumes on the board with the options kept, wins it from its
// screenshots, is told so on the landing page and starts a new game there. The screenshots of every screen are kept
// as test artefacts.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

const std::string SAMPLE = testpaths::sampleGame;
const char* const SCREENS[] = {"landing", "shore",   "options",      "found",    "combined", "note",
                               "island",  "rules",   "board",        "resumed",  "options-kept",
                               "won",     "finished", "new-game",    "new-options"};
// Turns on the board in the second run. A driven run's seed deals the same board every time, so the turns are known:
// swaps, and waits while the tiles still move; the swap of WINNING_TURN beats the guardian, and the next turn's
// screenshot shows the win's message.
using sampleboard::Turn;
const std::vector<Turn> KNOWN_TURNS = {Turn::Swap, Turn::Wait, Turn::Swap, Turn::Swap, Turn::Swap,
                                       Turn::Wait, Turn::Swap, Turn::Wait, Turn::Swap, Turn::Wait,
                                       Turn::Swap, Turn::Swap, Turn::Wait};
const int WINNING_TURN = 11;
const int TURNS = static_cast<int>(KNOWN_TURNS.size());
const int TURNS_FROM = 80;
const int TURNS_END = TURNS_FROM + TURNS * sampleboard::TURN_FRAMES;

// Whether the game's message box (its parchment note) shows over the screen.
bool messageShown(const Picture& shot)
{
    static const Picture note(SAMPLE + "/data/ui/note.png");
    return pixelsLike(shot, note, 190, 176, 420, 20, -180, -170) > 420 * 20 * 9 / 10;
}

// The script with its screenshots taken in the other folder; its holds and moves stay where they were.
std::string shotsInto(const std::string& script, const std::string& from, const std::string& to)
{
    std::istringstream lines(script);
    std::string moved;
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t at = line.find(" screenshot " + from);
        if (at != std::string::npos)
        {
            line.replace(at + 12, from.size(), to);
        }
        moved += line + "\n";
    }
    return moved;
}

// The island's clip with its sound, every fourth frame once the note is closed: "clip1.png" and on.
const int CLIP_SHOTS = 6;
std::string clipSteps(const std::string& at)
{
    std::string steps;
    for (int i = 1; i <= CLIP_SHOTS; ++i)
    {
        steps += std::to_string(172 + 4 * i) + " screenshot " + at + "clip" + std::to_string(i) + ".png\n";
    }
    return steps;
}

// One play-through for every test of the suite, and its twin: the same two runs side by side in a folder of their
// own, following the moves the test writes for the first. It takes a minute under the sanitizers.
class PlayThrough : public testing::Test
{
protected:
    static GameFolder* folder;
    static GameFolder* twin;
    static GameFolder* closer;
    static std::vector<sampleboard::Turn>* turns;
    static std::string* setUpFailures;

    // A failure of the runs' set-up fails every test of the suite (GoogleTest would report them skipped).
    static void SetUpTestSuite()
    {
        setUpFailures = new std::string();
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            playRuns();
        }
        for (int i = 0; i < failures.size(); ++i)
        {
            const testing::TestPartResult& failure = failures.GetTestPartResult(i);
            if (failure.failed())
            {
                *setUpFailures += std::string(failure.file_name() ? failure.file_name() : "?") + ":" +
                                  std::to_string(failure.line_number()) + ": " + failure.message() + "\n";
            }
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(setUpFailures->empty()) << "the play-through's set-up failed:\n" << *setUpFailures;
    }

    static void playRuns()
    {
        folder = new GameFolder();
        turns = new std::vector<sampleboard::Turn>();
        const std::string& at = folder->at;
        // Landing page, then the shore: the options (music off, no fades, a quarter of the volume), the three
        // finds (two frames apart the burst and the flight run over the scene's reset), the bottle held and put on
        // the shell, the key picked up and used on the boat, the note read, the clip, the next button to the board,
        // whose rules show once its tiles have settled and are closed.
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
                                       "172 click 400 397\n" +
                                       clipSteps(at) + "200 screenshot " +
                                       at +
                                       "island.png\n"
                                       "202 click 700 550\n"
                                       "280 screenshot " +
                                       at +
                                       "rules.png\n"
                                       "282 click 400 397\n"
                                       "296 screenshot " +
                                       at +
                                       "board.png\n"
                                       "298 quit\n");
        // The second run resumes on the board, shows the options kept and closes them, plays its turns, closes the
        // win's message (back to the landing page), and starts a new game, whose options are the player's still.
        const std::string end = std::to_string(TURNS_END);
        folder->write("second.txt", "10 click 200 520\n"
                                    "60 screenshot " +
                                        at +
                                        "resumed.png\n"
                                        "62 click 745 30\n"
                                        "68 screenshot " +
                                        at +
                                        "options-kept.png\n"
                                        "70 click 570 170\n" +
                                        sampleboard::turnSteps(*folder, "turn", TURNS_FROM, TURNS) + end +
                                        " click 400 397\n" + std::to_string(TURNS_END + 30) + " screenshot " + at +
                                        "finished.png\n" + std::to_string(TURNS_END + 32) + " click 200 520\n" +
                                        std::to_string(TURNS_END + 80) + " screenshot " + at + "new-game.png\n" +
                                        std::to_string(TURNS_END + 82) + " click 745 30\n" +
                                        std::to_string(TURNS_END + 88) + " screenshot " + at +
                                        "new-options.png\n" + std::to_string(TURNS_END + 90) + " quit\n");
        const std::string log = quoted(at + "home/data/Vostra Games/Tarn Sample/game.log");
        const std::string game = leakChecked() + quoted(testpaths::game) + " " + quoted(SAMPLE);
        twin = new GameFolder();
        twin->write("first.txt", shotsInto(folder->read("first.txt"), at, twin->at));
        twin->write("second.txt", shotsInto(folder->read("second.txt"), at, twin->at));
        ASSERT_TRUE(runShell(inHeadlessFolder(*twin) + "{ TARN_TEST_SCRIPT=first.txt " + game +
                             " >first.log 2>&1; echo $? >first.rc; TARN_TEST_SCRIPT=second.txt " + game +
                             " >second.log 2>&1; echo $? >second.rc; echo done >second.done; } &\n"));
        // A player who closes the game while the win's message shows: the same turns, the quit in place of OK, and a
        // third run whose Play on the landing page finds the game finished.
        closer = new GameFolder();
        const std::string second = folder->read("second.txt");
        closer->write("first.txt", shotsInto(folder->read("first.txt"), at, closer->at));
        closer->write("second.txt",
                      shotsInto(second.substr(0, second.find("\n" + end + " click 400 397\n") + 1), at, closer->at) +
                          end + " quit\n");
        closer->write("third.txt", "10 click 200 520\n60 quit\n");
        ASSERT_TRUE(runShell(inHeadlessFolder(*closer) +
                             "{ for run in first second third; do TARN_TEST_SCRIPT=$run.txt " + game +
                             " >$run.log 2>&1; echo $? >$run.rc; done; echo done >third.done; } &\n"));
        // The second run plays in the background while the test reads its board and writes its moves.
        ASSERT_TRUE(runShell(inHeadlessFolder(*folder) + "TARN_TEST_SCRIPT=first.txt " + game +
                             " >first.log 2>&1; echo $? >first.rc\n"
                             "cp " +
                             log +
                             " first.game.log\n"
                             "{ TARN_TEST_SCRIPT=second.txt " +
                             game +
                             " >second.log 2>&1; echo $? >second.rc; cp " + log +
                             " second.game.log; echo done >second.done; } &\n"));
        *turns = sampleboard::playTurns(*folder, "turn", TURNS);
        awaitFile(*folder, "second.done");
        awaitFile(*twin, "second.done");
        awaitFile(*closer, "third.done");
        // The win as the player saw it: the screenshot of the turn after the winning one.
        std::error_code missing;
        std::filesystem::copy_file(at + "turn" + std::to_string(WINNING_TURN + 1) + ".png", at + "won.png", missing);
        // The screens as a player saw them, kept after the folder goes.
        const std::filesystem::path kept = std::filesystem::path(testpaths::testArtefacts) / "play-through";
        std::filesystem::create_directories(kept);
        for (const char* screen : SCREENS)
        {
            std::error_code ignored;
            std::filesystem::copy_file(at + screen + ".png", kept / (std::string(screen) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, ignored);
        }
        for (int turn = 0; turn < TURNS; ++turn)
        {
            for (const std::string suffix : {"", "-fall"})
            {
                std::error_code ignored;
                const std::string name = "turn" + std::to_string(turn) + suffix + ".png";
                std::filesystem::copy_file(at + name, kept / name, std::filesystem::copy_options::overwrite_existing,
                                           ignored);
            }
        }
    }

    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
        delete twin;
        twin = nullptr;
        delete closer;
        closer = nullptr;
        delete turns;
        turns = nullptr;
        delete setUpFailures;
        setUpFailures = nullptr;
    }

    static std::string read(const std::string& name) { return folder->read(name); }
    static std::string shot(const std::string& screen) { return folder->at + screen + ".png"; }
};

GameFolder* PlayThrough::folder = nullptr;
GameFolder* PlayThrough::twin = nullptr;
GameFolder* PlayThrough::closer = nullptr;
std::vector<sampleboard::Turn>* PlayThrough::turns = nullptr;
std::string* PlayThrough::setUpFailures = nullptr;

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

// The options panel shows the player's choices: the music switch off (grey), the third fade choice on (yellow) and a
// quarter of the volume bar filled (blue).
void expectOptionsKept(const Picture& panel)
{
    EXPECT_EQ(panel.at(402, 232), (Rgb{90, 90, 90}));
    EXPECT_EQ(panel.at(550, 292), (Rgb{250, 210, 60}));
    EXPECT_EQ(panel.at(400, 382), (Rgb{60, 120, 230}));
    EXPECT_EQ(panel.at(480, 382), (Rgb{50, 50, 70}));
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
    // Straight to the board: the lake's scenes come only with the new game after the win.
    const std::size_t board = second.find("[tarn] activating scene board");
    EXPECT_NE(board, std::string::npos) << second;
    EXPECT_GT(second.find("[scripting] At the lake shore"), board) << second;
    EXPECT_EQ(second.find("[scripting] The island at dusk"), std::string::npos) << second;
    // The board's backdrop at the left edge, below the guardian, with no message over the board: the rules were read.
    const Picture backdrop(SAMPLE + "/data/chapters/puzzle/board.png");
    const Picture resumed(shot("resumed"));
    EXPECT_GT(pixelsLike(resumed, backdrop, 0, 230, 40, 200), 7000);
    EXPECT_TRUE(sampleboard::settled(sampleboard::read(resumed)));
    expectOptionsKept(Picture(shot("options-kept")));
}

// The board's tiles are the pictures of the kinds its rules name, each cell showing one of them whole around its
// centre; its rules wait until the deal has settled, so the top row shows whole tiles beside the note.
TEST_F(PlayThrough, TheBoardShowsTheTilesItsRulesNameAndExplainsItselfOnceDealt)
{
    const Picture board(shot("board"));
    const BoardColours cells = sampleboard::read(board);
    ASSERT_TRUE(sampleboard::settled(cells)) << "every cell shows a tile of a named kind";
    for (int i = 0; i < sampleboard::COLUMNS; ++i)
    {
        for (int j = 0; j < sampleboard::ROWS; ++j)
        {
            const auto& colours = sampleboard::kindColours();
            const std::size_t kind = std::find(colours.begin(), colours.end(), cells[i][j]) - colours.begin();
            const Picture tile(SAMPLE + "/data/chapters/puzzle/gem_" + sampleboard::KINDS[kind] + ".png");
            const int left = 190 + 70 * i;
            const int top = 110 + 70 * j;
            EXPECT_GT(pixelsLike(board, tile, left + 22, top + 22, 20, 20, -left, -top), 390)
                << sampleboard::KINDS[kind] << " at " << i << "," << j;
        }
    }
    const Picture rules(shot("rules"));
    EXPECT_TRUE(messageShown(rules)) << "the rules show";
    // Above the note the top row is the settled board, darkened evenly behind the message (as the backdrop is).
    const Rgb dark = rules.at(20, 300);
    const Rgb light = board.at(20, 300);
    ASSERT_GT(light.r + light.g + light.b, 0);
    const double factor = static_cast<double>(dark.r + dark.g + dark.b) / (light.r + light.g + light.b);
    for (int i = 0; i < sampleboard::COLUMNS; ++i)
    {
        int like = 0;
        for (int y = 112; y < 172; ++y)
        {
            for (int x = 192 + 70 * i; x < 256 + 70 * i; ++x)
            {
                const Rgb a = rules.at(x, y);
                const Rgb b = board.at(x, y);
                like += std::abs(a.r - b.r * factor) <= 8 && std::abs(a.g - b.g * factor) <= 8 &&
                        std::abs(a.b - b.b * factor) <= 8;
            }
        }
        EXPECT_GT(like, 64 * 60 * 95 / 100) << "the whole tile at the top of column " << i;
    }
}

// The second run wins the known deal from its screenshots with the known turns: the guardian's read-out ends at 0
// with its bar empty, the win is told on screen and in the log, OK leads to the landing page, which says the guardian
// is beaten, and Play there starts a new game: the shore with its finds back, the player's options kept.
TEST_F(PlayThrough, TheBoardIsWonAndANewGameStartsFromTheLandingPage)
{
    EXPECT_EQ(*turns, KNOWN_TURNS);
    EXPECT_FALSE(messageShown(Picture(shot("turn" + std::to_string(WINNING_TURN))))) << "not won before its turn";
    const std::string second = read("second.log");
    expectInOrder(second, {"[scripting] Guardian 0", "[scripting] The guardian is beaten! The lake is at peace again.",
                           "[scripting] Achievement unlocked: guardian_defeated", "[tarn] activating scene NimbraStart",
                           "[scripting] A new game", "[scripting] At the lake shore", "[scripting] Found 0 of 3"});
    EXPECT_EQ(second.find("Guardian 0", second.find("[scripting] A new game")), std::string::npos) << second;

    const Picture won(shot("won"));
    ASSERT_TRUE(messageShown(won)) << "the turn after the winning one shows the win's message";
    // The guardian's bar is empty down to its foot, showing the colour of its well's rim; the clock's is not.
    EXPECT_EQ(won.at(80, 455), won.at(58, 455));
    EXPECT_NE(won.at(720, 455), won.at(698, 455));

    // The landing page's big picture carries the note that the guardian is beaten: a dark band with light text.
    const Picture finished(shot("finished"));
    const Picture landing(shot("landing"));
    EXPECT_GT(pixelsLike(finished, landing, 40, 40, 320, 180), 320 * 180 * 95 / 100) << "the rest of the page";
    auto lightPixels = [](const Picture& page)
    {
        int light = 0;
        for (int y = 382; y < 452; ++y)
        {
            for (int x = 44; x < 356; ++x)
            {
                const Rgb p = page.at(x, y);
                light += p.r > 200 && p.g > 180 ? 1 : 0;
            }
        }
        return light;
    };
    EXPECT_GT(lightPixels(finished), lightPixels(landing) + 300) << "the band has text";

    const Picture fresh(shot("new-game"));
    for (const ShoreFind& f : SHORE_FINDS)
    {
        EXPECT_LT(paintedShare(fresh, f), 80) << f.name << " lies on the shore again";
    }
    expectOptionsKept(Picture(shot("new-options")));
}

// The win is saved before its message shows, where no save takes place: a game closed at the message has it at the
// next start, whose Play on the landing page starts a new game instead of dealing the board again.
TEST_F(PlayThrough, AGameClosedAtTheWinsMessageKeepsTheWin)
{
    const std::string second = closer->read("second.log");
    const std::string third = closer->read("third.log");
    EXPECT_EQ(closer->read("second.rc"), "0\n") << second;
    EXPECT_EQ(closer->read("third.rc"), "0\n") << third;
    expectInOrder(second, {"[scripting] The guardian is beaten! The lake is at peace again.",
                           "Test step at frame " + std::to_string(TURNS_END) + ": quit"});
    EXPECT_NE(third.find("[scripting] A new game"), std::string::npos) << third;
    EXPECT_EQ(third.find("[tarn] activating scene board"), std::string::npos) << third;
}

// New tiles fall in from the board's top edge: in the screenshot each swapping turn before the win takes while they
// fall, nothing above the board differs from the turn's own still one. Some such screenshot shows tiles on their way.
// The winning turn's own shot is taken as the win's message comes up over the whole window.
TEST_F(PlayThrough, NewTilesAppearOnlyBelowTheBoardsTopEdge)
{
    ASSERT_EQ(*turns, KNOWN_TURNS);
    int moving = 0;
    for (int turn = 0; turn < WINNING_TURN; ++turn)
    {
        if ((*turns)[turn] != Turn::Swap)
        {
            continue;
        }
        const Picture still(shot("turn" + std::to_string(turn)));
        const Picture falling(shot("turn" + std::to_string(turn) + "-fall"));
        EXPECT_FALSE(messageShown(falling)) << "turn " << turn;
        moving += sampleboard::settled(sampleboard::read(falling)) ? 0 : 1;
        EXPECT_EQ(pixelsLike(falling, still, 176, 0, 448, 108, 0, 0), 448 * 108) << "turn " << turn;
    }
    EXPECT_GT(moving, 0);
    const Picture winning(shot("turn" + std::to_string(WINNING_TURN) + "-fall"));
    EXPECT_LT(pixelsLike(winning, Picture(shot("turn" + std::to_string(WINNING_TURN))), 176, 0, 448, 108), 448 * 108)
        << "the message's shade over the window";
}

// A driven run plays the same game every time: the twin runs took every screenshot of the play-through (each screen,
// the island's clip with its sound, each turn on the board and each refill) byte for byte as the first pair did.
TEST_F(PlayThrough, TwoRunsOfTheSameScriptsShowTheSameScreensAtEveryStep)
{
    EXPECT_EQ(twin->read("first.rc"), "0\n") << twin->read("first.log");
    EXPECT_EQ(twin->read("second.rc"), "0\n") << twin->read("second.log");
    int compared = 0;
    for (const std::string& script : {read("first.txt"), read("second.txt")})
    {
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t at = line.find(" screenshot " + folder->at);
            if (at == std::string::npos)
            {
                continue;
            }
            const std::string name = line.substr(at + 12 + folder->at.size());
            ASSERT_TRUE(folder->exists(name)) << name;
            EXPECT_TRUE(folder->read(name) == twin->read(name)) << name << " differs between the twin runs";
            ++compared;
        }
    }
    // Every screen but the win, which is a turn's copy.
    EXPECT_EQ(compared, static_cast<int>(std::size(SCREENS)) - 1 + CLIP_SHOTS + 2 * TURNS);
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
