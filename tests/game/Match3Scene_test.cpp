#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "audio/NoAudio_AudioManager.h"
#include "audio/vox.h"
#include "engine/TarnLumenEventDelegate.h"
#include "game/Match3Element.h"
#include "game/Match3Scene.h"
#include "game/tarnplayer.h"
#include "tests/DocPage.h"
#include "tests/TestPaths.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/EventArgs.h"
#include "ui/objects/Object.h"

namespace tarnplayer
{
namespace
{

// Letters of the board pictures: solid colour images, so the fixture needs no picture files.
const std::map<char, const char*> KINDS = {
    {'A', "FF0000"}, {'B', "00FF00"}, {'C', "FFFF00"}, {'N', "0000FF"}, {'X', "000000"}};

// A swap in row 2 makes "AAA"; the B tiles above it fall onto the B below and cascade.
const std::vector<std::string> CASCADE = {
    "BCNAC",
    "BNCCA",
    "AANBC",
    "BNACN",
};

// The chapter "intro" with the gauges and a match-3 scene "board" of 5 columns and 4 rows of 0x<colour> tiles:
// A, B and C positive, N neutral, X negative.
class Match3SceneTest : public tarn::test::GameFixture
{
protected:
    Match3SceneTest()
    {
        std::string objects = "<Dataset>\n"
                              "  <Object type=\"ImageBox\" name=\"minigame_gui\"/>\n"
                              "  <Object type=\"ImageBox\" name=\"enemy_bar_progress\"/>\n"
                              "  <Object type=\"ImageBox\" name=\"player_bar_progress\"/>\n";
        for (int i = 0; i < 10; ++i)
        {
            objects += "  <Object type=\"ImageBox\" name=\"enemy_health_" + std::to_string(i) + "\"/>\n";
            objects += "  <Object type=\"ImageBox\" name=\"player_health_" + std::to_string(i) + "\"/>\n";
        }
        game.write("data/chapters/intro/intro.datadef", objects + "</Dataset>\n");
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        tarn::variables.create("inn_templar_count", "0", false);
        Scene::getFactorySlot("match3.scene") = &createMatch3Scene;
        std::srand(7);
    }

    // The board's script with the default configuration and the extra code; a value given as "" is left out.
    void writeBoard(const std::map<std::string, std::string>& changes = {}, const std::string& extra = "")
    {
        std::map<std::string, std::string> values = {
            {"image_base", "'0x'"},
            {"x", "100"},
            {"y", "50"},
            {"columns", "5"},
            {"rows", "4"},
            {"width", "60"},
            {"height", "60"},
            {"image_width", "50"},
            {"image_height", "50"},
            {"positive", "'FF0000,00FF00,FFFF00'"},
            {"neutral", "'0000FF'"},
            {"negative", "'000000'"},
            {"time", "60"},
            {"positive_effect", "100"},
            {"negative_effect", "10"},
            {"health_points", "0"},
            {"horizontal_bars", "0"},
            {"click_sound", "'click'"},
            {"positive_sound", "'good'"},
            {"neutral_sound", "''"},
            {"negative_sound", "'bad'"},
        };
        for (const auto& change : changes)
        {
            values[change.first] = change.second;
        }
        std::string script = extra + "function OnActivate() activated = true end\n"
                             "function OnSolved() solved = (solved or 0) + 1\n"
                             "    health_shown = object.getProperty('intro.enemy_bar_progress', 'scale_y') end\n"
                             "function OnPointerPressed() pressed = (pressed or 0) + 1 end\n";
        for (const auto& value : values)
        {
            if (value.second != "")
            {
                script += "_match3_" + value.first + " = " + value.second + "\n";
            }
        }
        game.write("data/chapters/intro/scenes/board.match3.scene", script);
    }

    Match3Scene* board() { return dynamic_cast<Match3Scene*>(tarn::activeScene); }

    void frame(float seconds = 0.05f) { ui->update(seconds); }

    // Frames until the board has come to rest after what was started; false when it never does.
    bool settle()
    {
        for (int i = 0; i < 400; ++i)
        {
            frame();
            if (!board()->isAnimating() && !board()->isResolvePending() && !board()->isDropPending() &&
                !board()->isCheckPending())
            {
                return true;
            }
        }
        return false;
    }

    // Rows top to bottom, one letter of KINDS per column.
    void setBoard(const std::vector<std::string>& rows)
    {
        for (int j = 0; j < static_cast<int>(rows.size()); ++j)
        {
            for (int i = 0; i < static_cast<int>(rows[j].size()); ++i)
            {
                board()->getTile(i, j)->setImageByName(stratum::String("0x") + KINDS.at(rows[j][i]));
            }
        }
    }

    std::string rowOf(int row)
    {
        std::string text;
        for (int i = 0; i < board()->getColumns(); ++i)
        {
            const stratum::String kind = board()->kindOf(board()->getTile(i, row));
            char letter = '?';
            for (const auto& entry : KINDS)
            {
                letter = kind == entry.second ? entry.first : letter;
            }
            text += letter;
        }
        return text;
    }

    void click(int column, int row)
    {
        lumenui::EventArgs args(board()->getTile(column, row));
        board()->onTileMouseDown(&args);
    }

    // The CASCADE board with the swap that makes "AAA" in row 2, played until the match is resolved and the gauges
    // have shown it.
    void resolveCascadeSwap()
    {
        setBoard(CASCADE);
        click(2, 2);
        click(2, 3);
        while (board()->isResolvePending())
        {
            frame();
        }
        frame();
    }

    // The CASCADE swap on a board whose one run wins (an effect of 1000), played until the enemy's health is 0.
    void winWithTheCascadeSwap()
    {
        setBoard(CASCADE);
        click(2, 2);
        click(2, 3);
        while (board()->getEnemyHealth() > 0)
        {
            frame();
        }
    }

    std::string errorShown() { return ui->isScriptErrorScreenShown() ? ui->getScriptErrorMessage() : ""; }

    lumenui::Object* object(const char* name) { return chapter("intro")->getObject(name); }

    int errorsLogged(const std::string& text)
    {
        int count = 0;
        for (const stratum::String& line : tarn::test::LogCapture::lines())
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(Match3SceneTest, ActivationDealsAPlayableBoardOfNamedTiles)
{
    writeBoard();
    start("intro.board");
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(errorShown(), "");
    ASSERT_TRUE(board()->isPlayable());
    EXPECT_EQ(run("return intro.board.activated"), "nil");
    EXPECT_EQ(tarn::variables.get("inn_templar_count").getValue(), "1");
    Match3Element* tile = board()->getTile(3, 2);
    EXPECT_EQ(tile->getName(), "0x_3_2");
    EXPECT_EQ(tile->getClassName(), "tarn.Match3Element");
    EXPECT_EQ(chapter("intro")->getObject("0x_3_2"), tile);
    EXPECT_EQ(tile->getParent(), board()->getRoot());
    EXPECT_EQ(tile->getPosition(), planar::Vector2(280.0f, 170.0f));
    EXPECT_EQ(tile->getSize(), planar::Vector2(50.0f, 50.0f));
    EXPECT_FALSE(board()->hasMatches());
    EXPECT_TRUE(board()->hasPossibleMove());
    // The tiles grow in from nothing, the one two columns on as late as the one four rows down.
    EXPECT_EQ(tile->getScale(), planar::Vector2(0.0f, 0.0f));
    EXPECT_EQ(object("minigame_gui")->getAlpha(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(tile->getScale(), planar::Vector2(1.0f, 1.0f));
    EXPECT_EQ(object("minigame_gui")->getAlpha(), 255);
}

TEST_F(Match3SceneTest, SeededDealsHaveAMoveAndNoMatch)
{
    writeBoard({{"positive", "'FF0000,00FF00'"}, {"neutral", "''"}, {"columns", "8"}, {"rows", "8"}});
    start("intro.board");
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        std::srand(seed);
        board()->newBoard();
        EXPECT_FALSE(board()->hasMatches()) << seed;
        EXPECT_TRUE(board()->hasPossibleMove()) << seed;
    }
    EXPECT_EQ(errorsLogged("no board without a match"), 0);
}

TEST_F(Match3SceneTest, SwapResolveDropAndCascade)
{
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    setBoard(CASCADE);
    ASSERT_FALSE(board()->hasMatches());

    // A swap that makes no match is refused and keeps the selection.
    click(0, 0);
    EXPECT_EQ(board()->getSelectedColumn(), 0);
    click(1, 0);
    EXPECT_FALSE(board()->isAnimating());
    EXPECT_EQ(rowOf(0), "BCNAC");
    // A cell that is not a neighbour changes nothing; the selected tile again deselects it.
    click(2, 2);
    EXPECT_EQ(board()->getSelectedColumn(), 0);
    click(0, 0);
    EXPECT_EQ(board()->getSelectedColumn(), -1);
    ASSERT_TRUE(settle());

    click(2, 2);
    click(2, 3);
    EXPECT_TRUE(board()->isAnimating());
    EXPECT_TRUE(board()->isResolvePending());
    EXPECT_EQ(board()->getSelectedColumn(), -1);
    EXPECT_EQ(rowOf(2), "AAABC");
    EXPECT_EQ(rowOf(3), "BNNCN");
    // The swapped images start from each other's cell.
    EXPECT_EQ(board()->getTile(2, 2)->getY(), board()->cellY(3));
    // Clicks are ignored while the swap plays.
    click(4, 0);
    EXPECT_EQ(board()->getSelectedColumn(), -1);

    while (board()->isResolvePending())
    {
        frame();
    }
    EXPECT_EQ(board()->getEnemyHealth(), 900);
    EXPECT_TRUE(board()->isDropPending());
    // Removed tiles keep their images until the drop.
    EXPECT_EQ(rowOf(2), "AAABC");
    while (board()->isDropPending())
    {
        frame();
    }
    EXPECT_TRUE(board()->isCheckPending());
    // The columns sank by one; the three Bs of column 0 now stand together.
    EXPECT_EQ(rowOf(1).substr(0, 3), "BCN");
    EXPECT_EQ(rowOf(2), "BNCBC");
    EXPECT_EQ(rowOf(3), "BNNCN");
    // The survivors are still drawn where they were; the new tiles wait above the board.
    EXPECT_EQ(board()->getTile(0, 2)->getY(), board()->cellY(1));
    EXPECT_LT(board()->getTile(0, 0)->getY(), board()->cellY(0));
    EXPECT_FALSE(board()->getTile(0, 0)->getDynamicAnimators().empty());
    // The green tint of the removed tiles does not stay on the images that fall into their cells.
    EXPECT_EQ(board()->getTile(0, 2)->getColor(), lumen::Color(255, 255, 255, 255));
    EXPECT_EQ(board()->getTile(0, 0)->getColor(), lumen::Color(255, 255, 255, 255));

    while (board()->isCheckPending())
    {
        frame();
    }
    EXPECT_TRUE(board()->isResolvePending()) << "the falling Bs make a cascade";
    EXPECT_EQ(board()->getTile(0, 2)->getY(), board()->cellY(2));
    ASSERT_TRUE(settle());
    EXPECT_LE(board()->getEnemyHealth(), 800);
    EXPECT_FALSE(board()->hasMatches());
    EXPECT_EQ(errorShown(), "");
}

TEST_F(Match3SceneTest, ClockRunsOutAndTheBoardStartsAgain)
{
    writeBoard({{"time", "3"}});
    start("intro.board");
    ASSERT_TRUE(settle());
    EXPECT_LT(board()->getTimeLeft(), 3.0f);
    while (!board()->isTimeUp())
    {
        frame();
    }
    EXPECT_EQ(board()->getTimeLeft(), 0.0f);
    frame();
    EXPECT_TRUE(board()->isRestartPending());
    EXPECT_FALSE(board()->isTimeUp());
    // The tiles shrink, redden and vanish for a second.
    for (int i = 0; i < 10; ++i)
    {
        frame();
    }
    EXPECT_TRUE(board()->isRestartPending());
    Match3Element* tile = board()->getTile(0, 0);
    EXPECT_GT(tile->getAlpha(), 0);
    EXPECT_LT(tile->getAlpha(), 255);
    EXPECT_EQ(tile->getGreen(), 0);
    EXPECT_LT(tile->getScale().x, 1.0f);
    EXPECT_LT(object("minigame_gui")->getAlpha(), 255);
    while (board()->isRestartPending())
    {
        frame();
    }
    EXPECT_EQ(tarn::variables.get("inn_templar_count").getValue(), "2");
    // The clock runs again from the full time.
    EXPECT_GT(board()->getTimeLeft(), 2.9f);
    EXPECT_EQ(board()->getEnemyHealth(), 1000);
    EXPECT_EQ(object("minigame_gui")->getAlpha(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(tile->getColor(), lumen::Color(255, 255, 255, 255));
    EXPECT_EQ(run("return intro.board.solved"), "nil");
}

TEST_F(Match3SceneTest, NoClockWithoutTime)
{
    writeBoard({{"time", "0"}});
    start("intro.board");
    for (int i = 0; i < 100; ++i)
    {
        frame(1.0f);
    }
    EXPECT_FALSE(board()->isTimeUp());
    EXPECT_FALSE(board()->isRestartPending());
    EXPECT_EQ(tarn::variables.get("inn_templar_count").getValue(), "1");
}

TEST_F(Match3SceneTest, WinRunsOnSolvedOnceAndFreezesTheBoard)
{
    writeBoard({{"positive_effect", "1000"}});
    start("intro.board");
    ASSERT_TRUE(settle());
    // The lock of a fresh scene has run out: the script hears the pointer.
    board()->onPointerPressed();
    EXPECT_EQ(run("return intro.board.pressed"), "1");
    winWithTheCascadeSwap();
    // The win comes in the frame of the resolution, before that frame's gauge update: the script reads the gauge as
    // the last frame left it, and the frame ends with it empty.
    EXPECT_EQ(run("return intro.board.solved"), "1");
    EXPECT_EQ(run("return intro.board.health_shown"), "1");
    EXPECT_EQ(object("enemy_bar_progress")->getScale().y, 0.0f);
    EXPECT_TRUE(board()->isBusy());
    EXPECT_EQ(board()->getSolvedLock(), 2.0f);
    board()->onPointerPressed();
    EXPECT_EQ(run("return intro.board.pressed"), "1");
    // No gravity follows and the board takes no clicks.
    for (int i = 0; i < 60; ++i)
    {
        frame();
    }
    EXPECT_TRUE(board()->isDropPending());
    EXPECT_EQ(rowOf(2), "AAABC");
    click(4, 0);
    EXPECT_EQ(board()->getSelectedColumn(), -1);
    EXPECT_EQ(run("return intro.board.solved"), "1");
    EXPECT_LT(board()->getSolvedLock(), 0.0f);
    board()->onPointerPressed();
    EXPECT_EQ(run("return intro.board.pressed"), "2");
}

TEST_F(Match3SceneTest, SkipSolvesWithoutTellingTheScript)
{
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    board()->skip();
    EXPECT_EQ(board()->getEnemyHealth(), 0);
    EXPECT_EQ(board()->getSolvedLock(), 2.0f);
    for (int i = 0; i < 10; ++i)
    {
        frame();
    }
    EXPECT_EQ(run("return intro.board.solved"), "nil");
    EXPECT_EQ(object("enemy_bar_progress")->getScale().y, 0.0f);
}

TEST_F(Match3SceneTest, Gauges)
{
    struct Case
    {
        const char* healthPoints;
        const char* horizontalBars;
    };
    // Bars: health and time left as a fraction of the full scale, on y or x.
    for (const Case& c : {Case{"0", "0"}, Case{"0", "1"}})
    {
        writeBoard({{"health_points", c.healthPoints}, {"horizontal_bars", c.horizontalBars}, {"time", "40"}});
        start("intro.board");
        ASSERT_TRUE(settle());
        resolveCascadeSwap();
        const bool x = std::string(c.horizontalBars) == "1";
        const planar::Vector2 enemy = object("enemy_bar_progress")->getScale();
        const planar::Vector2 player = object("player_bar_progress")->getScale();
        EXPECT_FLOAT_EQ(x ? enemy.x : enemy.y, 0.9f) << c.horizontalBars;
        EXPECT_FLOAT_EQ(x ? enemy.y : enemy.x, 1.0f) << c.horizontalBars;
        EXPECT_FLOAT_EQ(x ? player.x : player.y, board()->getTimeLeft() / 40.0f) << c.horizontalBars;
        TearDown();
        SetUp();
    }
    // Icons: what is lost shows, from the top index down.
    writeBoard({{"health_points", "1"}, {"time", "60"}});
    start("intro.board");
    ASSERT_TRUE(settle());
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_FALSE(object(("enemy_health_" + std::to_string(i)).c_str())->isVisible()) << i;
    }
    while (board()->getTimeLeft() > 45.0f)
    {
        frame(0.5f);
    }
    frame(0.0f);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(object(("player_health_" + std::to_string(i)).c_str())->isVisible(), i == 5) << i;
    }
    board()->skip();
    frame();
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(object(("enemy_health_" + std::to_string(i)).c_str())->isVisible(), i > 0) << i;
    }
}

// The five hearts of docs/match3.md: an effect of 200 gives the icons enemy_health_0 to _4, each shown once the
// health is below its index times the effect, so the first hit shows none, the third shows icons 4 and 3, and icon
// 0 never shows (at the win, health 0, icons 1 to 4 show).
TEST_F(Match3SceneTest, FiveHeartsShowFromTheSecondHitAndIconZeroNever)
{
    writeBoard({{"health_points", "1"}, {"positive_effect", "200"}, {"time", "0"}});
    start("intro.board");
    ASSERT_TRUE(settle());
    auto shown = [this]()
    {
        std::string icons;
        for (int i = 0; i < 5; ++i)
        {
            icons += object(("enemy_health_" + std::to_string(i)).c_str())->isVisible() ? std::to_string(i) : "";
        }
        return icons;
    };
    EXPECT_EQ(shown(), "");
    // The CASCADE swap: a run of three, then the two runs its fall makes.
    resolveCascadeSwap();
    EXPECT_EQ(board()->getEnemyHealth(), 800);
    EXPECT_EQ(shown(), "") << "the first hit";
    ASSERT_TRUE(settle());
    EXPECT_EQ(board()->getEnemyHealth(), 400);
    EXPECT_EQ(shown(), "34") << "three hits";
    board()->skip();
    frame();
    EXPECT_EQ(shown(), "1234") << "at the win";
    EXPECT_NE(tarn::test::docsPage("match3.md")
                  .find("`_match3_positive_effect = 200` gives five icons, `enemy_health_0` to `enemy_health_4`"),
              std::string::npos);
}

// scene.reset() on the board deals a new one: the board's count grows, the enemy's health and the clock are full.
// No handler hears that the clock ran out: the time gauge reads 0 from then until the new board is dealt.
TEST_F(Match3SceneTest, AResetDealsANewBoardAndATimeOutShowsOnlyInTheGauge)
{
    writeBoard({{"time", "3"}}, "_G.entries = (_G.entries or 0) + 1\n"
                                "function OnUpdate(dt) gauge = object.getProperty('intro.player_bar_progress', "
                                "'scale_y') end\n");
    start("intro.board");
    ASSERT_TRUE(settle());
    resolveCascadeSwap();
    ASSERT_LT(board()->getEnemyHealth(), 1000);
    run("scene.reset()");
    frame();
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(run("return entries"), "2") << "the file ran again";
    EXPECT_EQ(tarn::variables.get("inn_templar_count").getValue(), "2");
    EXPECT_EQ(board()->getEnemyHealth(), 1000);
    EXPECT_GT(board()->getTimeLeft(), 2.9f);
    while (!board()->isTimeUp())
    {
        frame();
    }
    frame();
    frame();
    EXPECT_TRUE(board()->isRestartPending());
    EXPECT_EQ(run("return intro.board.gauge"), "0");
    while (board()->isRestartPending())
    {
        frame();
    }
    EXPECT_EQ(tarn::variables.get("inn_templar_count").getValue(), "3");
    frame();
    EXPECT_NE(run("return intro.board.gauge"), "0");
    EXPECT_NE(tarn::test::docsPage("match3.md").find("`scene.reset()` on the board deals a new board"),
              std::string::npos);
}

TEST_F(Match3SceneTest, SoundsPlayInTheScenesChapter)
{
    vox::NoAudio_AudioManager audio(nullptr, 0.01f, "");
    vox::AudioManager* previous = vox::mainAudioManager;
    vox::mainAudioManager = &audio;
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    setBoard(CASCADE);
    click(2, 2);
    EXPECT_EQ(errorsLogged("Sound 'intro.click' does not exist"), 1);
    click(2, 3);
    EXPECT_EQ(errorsLogged("Sound 'intro.click' does not exist"), 2);
    // Each says where it was looked for, and how a sound file is placed.
    EXPECT_EQ(errorsLogged("Sound 'intro.click' does not exist! Looked for 'click.ogg' (or .wav, .flac) in the "
                           "category folders of 'data/chapters/intro/audio': a sound is a file "
                           "'data/chapters/intro/audio/<category>/click.ogg'"),
              2);
    // Ignored clicks play nothing.
    click(0, 0);
    EXPECT_EQ(errorsLogged("Sound 'intro.click' does not exist"), 2);
    while (board()->isResolvePending())
    {
        frame();
    }
    EXPECT_EQ(errorsLogged("Sound 'intro.good' does not exist"), 1);
    EXPECT_EQ(errorsLogged("Sound 'intro.bad' does not exist"), 0);
    vox::mainAudioManager = previous;
    EXPECT_EQ(errorShown(), "");
}

// The example paths docs/match3.md gives for the win sound and a board sound, as that page writes them.
std::vector<std::string> documentedSoundPaths()
{
    std::ifstream file(testpaths::match3Reference);
    std::stringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    std::vector<std::string> paths;
    for (const char* start : {"`data/ui/audio/fx/", "`audio/fx/"})
    {
        const std::size_t at = page.find(start);
        if (at != std::string::npos)
        {
            paths.push_back(page.substr(at + 1, page.find('`', at + 1) - at - 1));
        }
    }
    return paths;
}

// The files at the paths the reference gives are the sounds the board plays: the win sound of the UI and a board
// sound of the scene's chapter. Without the win sound a win logs no error.
TEST_F(Match3SceneTest, TheSoundPathsOfTheReferenceAreTheSoundsThatPlay)
{
    const std::vector<std::string> paths = documentedSoundPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "data/ui/audio/fx/minigame_solved.ogg");
    ASSERT_NE(paths[1].find("<name>"), std::string::npos) << paths[1];
    const std::string clickSound = paths[1].substr(0, paths[1].find("<name>")) + "click" +
                              paths[1].substr(paths[1].find("<name>") + 6);
    vox::NoAudio_AudioManager audio(nullptr, 0.01f, "");
    vox::AudioManager* previous = vox::mainAudioManager;
    vox::mainAudioManager = &audio;
    for (int withWinSound : {1, 0})
    {
        SCOPED_TRACE(withWinSound);
        if (withWinSound == 1)
        {
            game.write(paths[0], "sound");
            game.write("data/chapters/intro/" + clickSound, "sound");
        }
        else
        {
            std::filesystem::remove(game.path(paths[0]));
        }
        writeBoard({{"positive_effect", "1000"}});
        start("intro.board");
        EXPECT_EQ(audio.hasSound(Match3Scene::SOLVED_SOUND), withWinSound == 1);
        EXPECT_TRUE(audio.hasSound("intro.click"));
        ASSERT_TRUE(settle());
        winWithTheCascadeSwap();
        EXPECT_EQ(run("return intro.board.solved"), "1");
        EXPECT_EQ(errorsLogged("'intro.click' does not exist"), 0);
        EXPECT_EQ(errorsLogged("minigame_solved' does not exist"), 0);
        EXPECT_EQ(errorsLogged("No win sound 'ui.minigame_solved' to play."), 1 - withWinSound);
        TearDown();
        SetUp();
    }
    // The manager's sounds and categories are freed by clear(), as the engine's shut-down does.
    audio.clear();
    vox::mainAudioManager = previous;
}

TEST_F(Match3SceneTest, ActivatedAgainAfterASwitchAndAReset)
{
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    tarn::switchScene("intro.hall", "", 0.0f, "");
    frame();
    EXPECT_EQ(chapter("intro")->tryGetObject("0x_0_0"), nullptr);
    tarn::switchScene("intro.board", "", 0.0f, "");
    frame();
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(errorShown(), "");
    EXPECT_TRUE(board()->isPlayable());
    EXPECT_EQ(tarn::variables.get("inn_templar_count").getValue(), "2");
    EXPECT_EQ(chapter("intro")->getObject("0x_0_0"), board()->getTile(0, 0));
    board()->reset();
    EXPECT_EQ(errorShown(), "");
    EXPECT_TRUE(board()->isPlayable());
    EXPECT_EQ(tarn::variables.get("inn_templar_count").getValue(), "3");
    // Activated again on the same root, the tiles stay.
    Match3Element* tile = board()->getTile(1, 1);
    board()->onActivate();
    EXPECT_EQ(board()->getTile(1, 1), tile);
    EXPECT_EQ(errorShown(), "");
    ASSERT_TRUE(settle());
}

// The board takes a tile at its press: a finger (or the mouse) pressed on one tile, moved onto its neighbour and
// lifted there selects the first and swaps nothing; a tap on the neighbour then swaps the two. Input goes through
// the window's queues and the engine's delegate, each event in a frame of its own. The gauges are objects of the
// chapter's file, so the chapter's dataset has a root of its own, which holds no tile.
TEST_F(Match3SceneTest, ASwipeSelectsTheTileItStartsOnAndATapOnTheNeighbourSwaps)
{
    writeBoard();
    window.setMouseDelegate(&tarn::eventDelegate);
    window.setTouchDelegate(&tarn::eventDelegate);
    start("intro.board");
    ASSERT_TRUE(settle());
    // Cells 60 pixels apart from (100, 50), 50-pixel tiles.
    auto centre = [](int column, int row) { return planar::Vector2(125.0f + 60.0f * column, 75.0f + 60.0f * row); };
    struct Step
    {
        bool touch;
        int type; // of the mouse or the touch events
        int column;
        int row;
    };
    auto play = [&](std::initializer_list<Step> steps)
    {
        for (const Step& step : steps)
        {
            frame(0.01f);
            const planar::Vector2 at = centre(step.column, step.row);
            if (step.touch)
            {
                window.queueTouchEvent(step.type, at.x, at.y, 0);
            }
            else
            {
                window.queueMouseEvent(step.type, at.x, at.y, step.type == lumen::MouseEventType::MOUSE_MOVE ? 0 : 1);
            }
            window.checkEvents();
        }
        frame(0.01f);
    };
    using M = lumen::MouseEventType;
    using T = lumen::TouchEventType;
    for (const bool touch : {true, false})
    {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        setBoard(CASCADE);
        const int down = touch ? static_cast<int>(T::TOUCH_DOWN) : static_cast<int>(M::MOUSE_DOWN);
        const int move = touch ? static_cast<int>(T::TOUCH_MOVE) : static_cast<int>(M::MOUSE_MOVE);
        const int up = touch ? static_cast<int>(T::TOUCH_UP) : static_cast<int>(M::MOUSE_UP);
        play({{touch, move, 2, 2}, {touch, down, 2, 2}, {touch, move, 2, 3}, {touch, up, 2, 3}});
        EXPECT_EQ(board()->getSelectedColumn(), 2);
        EXPECT_EQ(board()->getSelectedRow(), 2);
        EXPECT_EQ(rowOf(2), "AANBC") << "the swipe swapped nothing";
        EXPECT_FALSE(board()->isResolvePending());
        play({{touch, down, 2, 3}, {touch, up, 2, 3}});
        EXPECT_EQ(board()->getSelectedColumn(), -1);
        EXPECT_TRUE(board()->isAnimating() || board()->isResolvePending()) << "the tap swapped the two";
        ASSERT_TRUE(settle());
    }
    window.setMouseDelegate(nullptr);
    window.setTouchDelegate(nullptr);
}

TEST_F(Match3SceneTest, ImpossibleBoardsAreDealtOnceTheAttemptsRunOut)
{
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> values;
    };
    const Case cases[] = {
        {"two by two", {{"columns", "2"}, {"rows", "2"}}},
        {"only negative kinds", {{"positive", "''"}, {"neutral", "''"}, {"negative", "'000000,0000FF'"}}},
    };
    for (const Case& c : cases)
    {
        tarn::test::LogCapture::clear();
        writeBoard(c.values);
        start("intro.board");
        EXPECT_EQ(errorShown(), "") << c.what;
        EXPECT_TRUE(board()->isPlayable()) << c.what;
        EXPECT_EQ(errorsLogged("no board without a match and with a possible move in 200 deals"), 1) << c.what;
        for (int i = 0; i < 100; ++i)
        {
            frame();
        }
        EXPECT_EQ(errorShown(), "") << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(Match3SceneTest, ConfigurationErrorsNameTheValue)
{
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(board()->isPlayable());
    struct Case
    {
        const char* key;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"image_base", "''", "'_match3_image_base' must not be empty"},
        {"image_base", "{}", "'_match3_image_base' must be a string or a number, not a table"},
        {"columns", "0", "'_match3_columns' must be a number from 1 to 16, not '0'"},
        {"rows", "17", "'_match3_rows' must be a number from 1 to 16, not '17'"},
        {"x", "'left'", "'_match3_x' must be a number"},
        {"width", "0", "'_match3_width' must be a number from 1"},
        {"height", "-60", "'_match3_height' must be a number from 1"},
        {"image_width", "-1", "'_match3_image_width' must be a number from 0"},
        {"time", "'soon'", "'_match3_time' must be a number, not 'soon'"},
        {"time", "86401", "'_match3_time' must be a number up to 86400, not '86401'"},
        {"time", "1e9", "'_match3_time' must be a number up to 86400, not '1000000000'"},
        {"positive_effect", "0", "'_match3_positive_effect' must be a number from 1 to 1000, not '0'"},
        {"negative_effect", "-10", "'_match3_negative_effect' must be a number from 1"},
        {"positive", "',,'", "are all empty"},
        {"click_sound", "true", "'_match3_click_sound' must be a string or a number, not a boolean"},
        {"health_points", "false", "'_match3_health_points' must be a string or a number, not a boolean"},
    };
    run("saved = {}; for k, v in pairs(intro.board) do saved[k] = v end");
    const std::string restore = "for k, v in pairs(saved) do intro.board[k] = v end";
    for (const Case& c : cases)
    {
        run(std::string("intro.board._match3_") + c.key + " = " + c.value);
        if (std::string(c.key) == "positive")
        {
            run("intro.board._match3_neutral = ''; intro.board._match3_negative = ''");
        }
        board()->onActivate();
        EXPECT_FALSE(board()->isPlayable()) << c.key;
        EXPECT_NE(errorShown().find(c.message), std::string::npos) << c.key << ": " << errorShown();
        EXPECT_NE(errorShown().find("Match-3 scene 'intro.board' cannot start"), std::string::npos);
        ui->dismissScriptError();
        run(restore);
    }
    // Every value must be there.
    for (const char* key :
         {"image_base", "x", "y", "columns", "rows", "width", "height", "image_width", "image_height", "positive",
          "neutral", "negative", "time", "positive_effect", "negative_effect", "health_points", "horizontal_bars",
          "click_sound", "positive_sound", "neutral_sound", "negative_sound"})
    {
        run(std::string("intro.board._match3_") + key + " = nil");
        board()->onActivate();
        EXPECT_FALSE(board()->isPlayable()) << key;
        EXPECT_NE(errorShown().find(std::string("'_match3_") + key + "' is not set: the scene script must set it"),
                  std::string::npos)
            << key << ": " << errorShown();
        ui->dismissScriptError();
        run(restore);
    }
    // Once each, in the log as on the error screen.
    EXPECT_EQ(errorsLogged("'_match3_x' is not set"), 1);
    board()->onActivate();
    EXPECT_TRUE(board()->isPlayable());
}

// The board's OnUpdate leaves the chapter for one whose dataset cannot be read: the board touches none of its
// objects gone with the chapter, the failure is on the error screen, and the game plays the board again.
TEST_F(Match3SceneTest, ASwitchFromTheBoardsUpdateToAChapterThatFailsToLoadLeavesTheGameOnTheBoard)
{
    game.write("data/chapters/bad/bad.datadef", "<Dataset>\n  <Object type=\"ImageBox\" name=\"x\"\n");
    game.write("data/chapters/bad/scenes/main.scene", "");
    writeBoard({}, "function OnUpdate()\n"
                   "  if _G.go then _G.go = false; scene._queued_switchScene('bad.main', 0, '') end\n"
                   "end\n");
    start("intro.board");
    ASSERT_TRUE(settle());
    run("_G.go = true");
    frame();
    EXPECT_NE(errorShown().find("Error while switching scene: "), std::string::npos) << errorShown();
    EXPECT_EQ(errorsLogged("Match-3 scene"), 0);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->getFullName(), "intro.board");
    EXPECT_FALSE(chapter("bad")->isLoaded());
    ui->dismissScriptError();
    for (int i = 0; i < 10 && ui->isLoading(); ++i)
    {
        frame();
    }
    EXPECT_TRUE(board()->isPlayable());
    EXPECT_TRUE(settle());
    EXPECT_EQ(errorShown(), "");
}

TEST_F(Match3SceneTest, ALaterFailureStopsTheBoardWithAScriptError)
{
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    chapter("intro")->destroyObjects(object("enemy_bar_progress"));
    frame();
    EXPECT_FALSE(board()->isPlayable());
    EXPECT_NE(errorShown().find("enemy_bar_progress"), std::string::npos) << errorShown();
}

// A script may destroy a tile of the board: the board forgets its tiles and stops with an error naming it, draws
// on without them and is whole again at its next activation (the sanitizer build reads no freed memory).
TEST_F(Match3SceneTest, ATileAScriptDestroysStopsTheBoardUntilItIsActivatedAgain)
{
    tarn::test::RecordingRenderer renderer;
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    click(1, 1);
    lumenui::Object* other = object("0x_2_2");
    EXPECT_EQ(run("object.destroy('intro.0x_1_1') return object.exists('intro.0x_1_1')"), "false");
    EXPECT_FALSE(board()->hasGrid());
    for (int i = 0; i < 5; ++i)
    {
        frame();
        ui->draw();
    }
    EXPECT_FALSE(board()->isPlayable());
    EXPECT_NE(errorShown().find("Match-3 scene 'intro.board' stopped: its tile '0x_1_1' was destroyed"),
              std::string::npos)
        << errorShown();
    // The tiles left take no clicks.
    lumenui::EventArgs args(other);
    board()->onTileMouseDown(&args);
    EXPECT_EQ(board()->getSelectedColumn(), -1);
    ui->dismissScriptError();

    board()->onActivate();
    EXPECT_TRUE(board()->isPlayable());
    EXPECT_EQ(errorShown(), "");
    EXPECT_EQ(board()->getTile(1, 1), object("0x_1_1"));
    ASSERT_TRUE(settle());
    // A copy of a tile is no tile: destroying it leaves the board alone, and clicking it does not reach the board.
    run("object.clone('intro.0x_0_0', nil, 'copy')");
    auto* copy = dynamic_cast<Match3Element*>(object("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getOwner(), nullptr);
    EXPECT_FALSE(copy->hasEvent("MouseDown"));
    run("object.destroy('intro.copy')");
    frame();
    ui->draw();
    EXPECT_TRUE(board()->isPlayable());
    EXPECT_EQ(errorShown(), "");
}

// The board's script handlers may destroy a tile, the tile's parent (the scene's root, refused), the board's gauges
// and the UI root's children: the board stops with a script error and the game goes on with nothing freed reached
// (the sanitizer build holds that).
TEST_F(Match3SceneTest, EveryBoardHandlerMayDestroyWhatItRunsIn)
{
    struct Case
    {
        const char* handler;
        const char* install; // Lua: makes the handler call wreck()
        std::function<void()> fire;
    };
    const Case cases[] = {
        {"OnSolved", "function intro.board.OnSolved() wreck() end", [this] { winWithTheCascadeSwap(); }},
        {"OnPointerPressed", "function intro.board.OnPointerPressed() wreck() end",
         [this] { board()->onPointerPressed(); }},
        {"OnUpdate", "function intro.board.OnUpdate() wreck() end", [this] { frame(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.handler);
        writeBoard({{"positive_effect", "1000"}});
        start("intro.board");
        ASSERT_TRUE(settle());
        run("hits, refusals = 0, '' function wreck() hits = hits + 1 "
            "for _, name in ipairs({'intro.0x_2_2', 'intro.board_sceneRootObject', 'intro.minigame_gui', "
            "'intro.enemy_bar_progress', 'ui.panel'}) do "
            "if object.exists(name) then local ok, e = pcall(object.destroy, name) "
            "if not ok then refusals = refusals .. e end end end "
            "for _, child in ipairs(object.childrenObjects('ui.root')) do pcall(object.destroy, child) end end "
            "object.create('ImageBox', 'panel', 'ui.root', {})");
        run(c.install);
        c.fire();
        for (int i = 0; i < 5; ++i)
        {
            frame();
            ui->draw();
        }
        EXPECT_NE(run("return hits"), "0");
        EXPECT_NE(run("return refusals").find("is the scene root object, which the engine owns"), std::string::npos)
            << run("return refusals");
        EXPECT_EQ(run("return tostring(object.exists('intro.0x_2_2') or object.exists('intro.minigame_gui') or "
                      "object.exists('ui.panel'))"),
                  "false");
        ASSERT_EQ(board(), tarn::activeScene);
        EXPECT_FALSE(board()->getRoot()->isRetired());
        EXPECT_FALSE(board()->isPlayable());
        EXPECT_NE(errorShown().find("Match-3 scene 'intro.board' stopped"), std::string::npos) << errorShown();
        TearDown();
        SetUp();
    }
}

// The gauges are found once per activation: the board drives a gauge taken out of the chapter's names, and finds a
// gauge that a script replaced once the old one is destroyed.
TEST_F(Match3SceneTest, GaugesAreFoundOnceAndAgainOnlyWhenOneGoes)
{
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(board()->hasGaugesResolved());
    lumenui::Object* enemy = object("enemy_bar_progress");
    chapter("intro")->unregisterObjects(enemy);
    resolveCascadeSwap();
    EXPECT_FLOAT_EQ(enemy->getScale().y, 0.9f);
    EXPECT_TRUE(board()->isPlayable());
    chapter("intro")->registerObjects(enemy);

    run("object.destroy('intro.player_bar_progress')");
    EXPECT_FALSE(board()->hasGaugesResolved());
    run("object.create('ImageBox', 'player_bar_progress', 'intro.minigame_gui', {})");
    frame();
    EXPECT_TRUE(board()->isPlayable());
    EXPECT_EQ(errorShown(), "");
    EXPECT_FLOAT_EQ(object("player_bar_progress")->getScale().y, board()->getTimeLeft() / 60.0f);
}

// A gauge a script destroys is freed at the frame's end; the board's gauge fields read null from the destroy on, so
// the updates after that frame find the gauges again by name (the one the script made in its place) and never reach
// the freed one (the sanitizer build holds that).
TEST_F(Match3SceneTest, AGaugeDestroyedByAScriptIsNeverReachedOnceFreed)
{
    struct Case
    {
        const char* gauge;
        const char* healthPoints;
    };
    const Case cases[] = {{"minigame_gui", "0"},
                          {"enemy_bar_progress", "0"},
                          {"player_bar_progress", "0"},
                          {"enemy_health_0", "1"},
                          {"player_health_2", "1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gauge);
        writeBoard({{"health_points", c.healthPoints}, {"time", "60"}});
        start("intro.board");
        ASSERT_TRUE(settle());
        ASSERT_TRUE(board()->hasGaugesResolved());
        run(std::string("object.destroy('intro.") + c.gauge + "')");
        EXPECT_FALSE(board()->hasGaugesResolved());
        // The frame's end frees it; the next frames update the board before the script puts another in its place.
        tarn::eventDelegate.onUpdate(0.05f);
        tarn::eventDelegate.onUpdate(0.05f);
        EXPECT_FALSE(board()->isPlayable());
        EXPECT_NE(errorShown().find(c.gauge), std::string::npos) << errorShown();
        ui->dismissScriptError();
        run(std::string("object.create('ImageBox', '") + c.gauge + "', nil, {})");
        board()->onActivate();
        tarn::eventDelegate.onUpdate(0.05f);
        EXPECT_TRUE(board()->isPlayable()) << errorShown();
        EXPECT_TRUE(board()->hasGaugesResolved());
        TearDown();
        SetUp();
    }
}

// The board drives only the objects it names; a game's own object called "minigame_selection" stays where and as the
// game put it while tiles are selected and deselected.
TEST_F(Match3SceneTest, AGamesOwnSelectionObjectIsLeftAlone)
{
    game.write("data/chapters/intro/intro.datadef",
               "<Dataset>\n"
               "  <Object type=\"ImageBox\" name=\"minigame_gui\"/>\n"
               "  <Object type=\"ImageBox\" name=\"enemy_bar_progress\"/>\n"
               "  <Object type=\"ImageBox\" name=\"player_bar_progress\"/>\n"
               "  <Object type=\"ImageBox\" name=\"minigame_selection\" rect=\"10,20,58,58\" zorder=\"5\"/>\n"
               "</Dataset>\n");
    writeBoard();
    start("intro.board");
    ASSERT_TRUE(settle());
    lumenui::Object* selection = object("minigame_selection");
    for (int clicks = 1; clicks <= 2; ++clicks)
    {
        click(3, 1);
        frame();
        EXPECT_EQ(board()->getSelectedColumn(), clicks == 1 ? 3 : -1);
        EXPECT_TRUE(selection->isVisible()) << clicks;
        EXPECT_EQ(selection->getPosition(), planar::Vector2(10.0f, 20.0f)) << clicks;
        EXPECT_EQ(selection->getZOrder(), 5) << clicks;
    }
}

} // namespace
} // namespace tarnplayer
