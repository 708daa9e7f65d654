// What the sample tells and shows the player beyond its scenes: the menu button of the landing page, captions for
// what happens (in English and German), the chained boat, the item in hand, and the island's note kept unread until
// it is closed. The screenshots a person should look at are kept as test artefacts.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

const std::string SAMPLE_FOLDER = testpaths::sampleGame;

void keepShot(const GameFolder& folder, const std::string& shot, const std::string& as)
{
    const std::filesystem::path kept = std::filesystem::path(testpaths::testArtefacts) / "feedback";
    std::filesystem::create_directories(kept);
    std::error_code ignored;
    std::filesystem::copy_file(folder.at + shot, kept / as, std::filesystem::copy_options::overwrite_existing, ignored);
}

// Pixels of the rectangle that are light (the captions' cream text) and dark (their plate over any scene).
int pixelsWhere(const Picture& shot, int left, int top, int width, int height, bool (*wanted)(const Rgb&))
{
    int count = 0;
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
        {
            count += wanted(shot.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

int lightPixels(const Picture& shot, int left, int top, int width, int height)
{
    return pixelsWhere(shot, left, top, width, height,
                       [](const Rgb& c) { return c.r > 170 && c.g > 160 && c.b > 130; });
}

int darkPixels(const Picture& shot, int left, int top, int width, int height)
{
    return pixelsWhere(shot, left, top, width, height, [](const Rgb& c) { return std::max({c.r, c.g, c.b}) < 70; });
}

// The landing page's menu button at the top right opens the options over the landing page, whose choices work
// there; the cross closes the panel and the play button still leads to the shore.
TEST(EndToEnd, TheLandingPagesMenuButtonOpensTheOptions)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "3 screenshot " + at +
                                  "landing.png\n"
                                  "5 click 745 30\n"
                                  "12 screenshot " +
                                  at +
                                  "menu.png\n"
                                  "14 click 402 232\n"
                                  "16 click 570 170\n"
                                  "22 screenshot " +
                                  at +
                                  "closed.png\n"
                                  "24 click 200 520\n"
                                  "60 screenshot " +
                                  at +
                                  "shore.png\n"
                                  "61 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " " + quoted(SAMPLE_FOLDER) +
                         " >game.log 2>&1\necho $? >game.rc\n"));
    keepShot(folder, "menu.png", "landing-menu.png");
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;

    // The panel's wood covers the landing page's middle, then the landing page shows there again.
    const Picture panel(SAMPLE_FOLDER + "/data/ui/options_panel.png");
    const Picture backdrop(SAMPLE_FOLDER + "/data/nimbra/system/more-games/panel.png");
    const Picture landing(at + "landing.png");
    const Picture menu(at + "menu.png");
    const Picture closed(at + "closed.png");
    EXPECT_LT(pixelsLike(landing, panel, 210, 200, 140, 30, -200, -140), 400) << "no panel before the click";
    EXPECT_GT(pixelsLike(menu, panel, 210, 200, 140, 30, -200, -140), 140 * 30 * 9 / 10) << "the panel opened";
    EXPECT_GT(pixelsLike(menu, Picture(SAMPLE_FOLDER + "/data/ui/options.png"), 700, 10, 90, 40, -700, -10), 3200)
        << "the button stays shown";
    EXPECT_LT(pixelsLike(closed, panel, 210, 200, 140, 30, -200, -140), 400) << "the cross closed it";
    EXPECT_GT(pixelsLike(closed, backdrop, 380, 250, 40, 100), 40 * 100 * 9 / 10) << "the landing page shows again";
    // The music switch works on the landing page, and Play still leads on.
    EXPECT_NE(log.find("[scripting] Music off"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] At the lake shore"), std::string::npos) << log;
    EXPECT_GT(pixelsLike(Picture(at + "shore.png"), Picture(SAMPLE_FOLDER + "/data/chapters/lake/shore.png"), 220, 240,
                         340, 40),
              340 * 40 * 9 / 10)
        << "the panel stays closed over the shore";
}

// On the shore, in either language: a click on the chained boat with empty hands, the shell held and used on the
// sky, and the bottle held and put on the shell each show a caption on a dark plate near the top, which fades after
// a few seconds. The boat wears its chain and padlock; the slot of the item in hand is framed, keeping the item and
// the slot seen, and the item's name shows on a plate above the inventory.
TEST(EndToEnd, CaptionsTellThePlayerWhatHappensInEitherLanguage)
{
    struct Case
    {
        const char* locale;
        const char* chained;
        const char* nothing;
        const char* key;
    };
    const Case cases[] = {
        {"en", "The boat is chained to the jetty", "Nothing happens with the shell", "The bottle held a key"},
        {"de", "Das Boot ist am Steg angekettet", "Mit der Muschel passiert nichts",
         "In der Flasche lag ein Schlüssel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        GameFolder folder;
        const std::string& at = folder.at;
        folder.write("steps.txt", "4 key 27\n"
                                  "20 click 418 398\n"
                                  "26 screenshot " +
                                      at +
                                      "chained.png\n"
                                      "30 click 482 462\n"
                                      "36 click 135 377\n"
                                      "60 screenshot " +
                                      at +
                                      "reset.png\n"
                                      "110 screenshot " +
                                      at +
                                      "faded.png\n"
                                      "112 click 55 555\n"
                                      "140 screenshot " +
                                      at +
                                      "held.png\n"
                                      "142 click 300 60\n"
                                      "148 screenshot " +
                                      at +
                                      "nothing.png\n"
                                      "150 click 125 555\n"
                                      "156 press 55 555\n"
                                      "158 release 55 555\n"
                                      "164 screenshot " +
                                      at +
                                      "key.png\n"
                                      "165 quit\n");
        const std::string settings = std::string("printf '\\nlocale: ") + c.locale + "\\n' >>game/cfg/tarn.cfg";
        ASSERT_TRUE(runShell(copiedSampleGame(folder, settings) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                             quoted(testpaths::game) + " game >game.log 2>&1\necho $? >game.rc\n"));
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
        for (const char* told : {c.chained, c.nothing, c.key})
        {
            EXPECT_NE(log.find(std::string("[scripting] ") + told + "\n"), std::string::npos) << told << "\n" << log;
        }
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        keepShot(folder, "chained.png", std::string("caption-") + c.locale + ".png");
        keepShot(folder, "held.png", std::string("item-in-hand-") + c.locale + ".png");

        // Each caption: cream text on the dark plate across the middle of the band at y 150 to 194; the first one
        // outlasts the shore's reset after the two finds, and the sky shows again once it has faded.
        const Picture shore(SAMPLE_FOLDER + "/data/chapters/lake/shore.png");
        for (const char* shot : {"chained.png", "reset.png", "nothing.png", "key.png"})
        {
            const Picture caption(at + shot);
            EXPECT_GT(darkPixels(caption, 300, 156, 200, 32), 4000) << shot << ": its plate";
            EXPECT_GT(lightPixels(caption, 300, 156, 200, 32), 150) << shot << ": its text";
        }
        EXPECT_LT(pixelsLike(Picture(at + "chained.png"), shore, 300, 156, 200, 32), 200 * 32 / 2);
        EXPECT_GT(pixelsLike(Picture(at + "faded.png"), shore, 300, 156, 200, 32), 200 * 32 * 9 / 10) << "faded";

        // The chain's brass padlock hangs at the boat's bow while the boat is chained.
        EXPECT_GT(pixelsNear(Picture(at + "chained.png"), 360, 401, 16, 14, Rgb{226, 180, 64}), 40);

        // The shell in hand: its slot keeps the slot's own dark wood around the shell inside a golden frame, and
        // the shell's name stands in cream on a plate above the inventory.
        const Picture held(at + "held.png");
        EXPECT_GT(pixelsNear(held, 20, 520, 70, 70, Rgb{240, 225, 195}), 150) << "the shell is seen";
        EXPECT_GT(pixelsNear(held, 20, 520, 70, 70, Rgb{255, 206, 84}), 200) << "the frame";
        EXPECT_GT(pixelsNear(held, 30, 574, 50, 10, Rgb{68, 46, 28}), 100) << "the slot's wood below the shell";
        EXPECT_EQ(pixelsNear(held, 20, 520, 70, 70, Rgb{255, 127, 0}), 0) << "no flat orange block";
        EXPECT_GT(darkPixels(held, 340, 488, 100, 24), 1000) << "its plate";
        EXPECT_GT(lightPixels(held, 340, 488, 100, 24), 40) << "the name";
    }
}

// The island's note counts as read once its OK button closes it: a run that ends while it shows greets the player
// with it again on the island, and a run that closed it saves it read and the next run shows the island alone.
TEST(EndToEnd, TheIslandsNoteIsReadWhenClosedNotWhenShown)
{
    for (const bool closed : {false, true})
    {
        SCOPED_TRACE(closed ? "closed" : "quit while shown");
        GameFolder folder;
        const std::string& at = folder.at;
        folder.write("first.txt", std::string("4 key 27\n"
                                              "16 click 700 550\n") +
                                      (closed ? "72 click 400 415\n" : "") + "110 screenshot " + at +
                                      "first.png\n"
                                      "111 quit\n");
        folder.write("second.txt", "4 key 27\n"
                                   "72 screenshot " +
                                       at +
                                       "second.png\n"
                                       "73 quit\n");
        ASSERT_NO_FATAL_FAILURE(playTwice(folder, SAMPLE_FOLDER));
        EXPECT_EQ(folder.read("first.rc"), "0\n") << folder.read("first.log");
        EXPECT_EQ(folder.read("second.rc"), "0\n") << folder.read("second.log");
        const std::string saved = folder.read("home/data/Vostra Games/Tarn Sample/Player/vars.diff");
        EXPECT_NE(saved.find("scene_reached: lake.island\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("island_note_read: 1\n") != std::string::npos, closed) << saved;

        const Picture parchment(SAMPLE_FOLDER + "/data/ui/note.png");
        const int note = 420 * 30;
        const int firstNote = pixelsLike(Picture(at + "first.png"), parchment, 190, 180, 420, 30, -180, -170);
        const int secondNote = pixelsLike(Picture(at + "second.png"), parchment, 190, 180, 420, 30, -180, -170);
        EXPECT_EQ(firstNote > note * 8 / 10, !closed) << firstNote;
        EXPECT_EQ(secondNote > note * 8 / 10, !closed) << secondNote;
        EXPECT_NE(folder.read("second.log").find("[scripting] The island at dusk"), std::string::npos)
            << folder.read("second.log");
    }
}

} // namespace
