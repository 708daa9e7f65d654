// The sample's languages as a player reaches them: chosen in the options and kept for the next start.
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

std::size_t findInOrder(const std::string& log, const std::initializer_list<const char*>& lines)
{
    std::size_t from = 0;
    for (const char* line : lines)
    {
        from = log.find(line, from);
        if (from == std::string::npos)
        {
            ADD_FAILURE() << "missing in order: " << line << "\n" << log;
            return from;
        }
    }
    return from;
}

// The button at the top left of the options panel names the language and switches to the next: German, back to
// English, German again. The player's settings keep the last choice, so the second run starts in German, its switch
// caption too, with no warning about the player's settings.
TEST(EndToEnd, TheSamplesLanguageIsChosenInTheOptionsAndKeptForTheNextStart)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "4 key 27\n"
                              "16 click 745 30\n"
                              "22 screenshot " +
                                  at +
                                  "english.png\n"
                                  "23 click 268 170\n"
                                  "27 click 268 170\n"
                                  "31 click 268 170\n"
                                  "36 screenshot " +
                                  at +
                                  "german.png\n"
                                  "37 quit\n");
    folder.write("second.txt", "4 key 27\n"
                               "16 click 745 30\n"
                               "22 screenshot " +
                                   at +
                                   "again.png\n"
                                   "23 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::sampleGame));

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    findInOrder(first, {"[scripting] Welcome to the lake.", "[scripting] Language: Deutsch",
                        "[scripting] Language: English", "[scripting] Language: Deutsch"});
    EXPECT_EQ(folder.read("home/data/Vostra Games/Tarn Sample/tarn.cfg"), "locale: de\n");

    EXPECT_EQ(second.find("Welcome to the lake."), std::string::npos) << second;
    EXPECT_NE(second.find("[scripting] Willkommen am See."), std::string::npos) << second;
    EXPECT_EQ(second.find("WARNING"), std::string::npos) << second;

    // The button lies on the panel, in the switch's row the caption reads "On" in English and "An" in German: the
    // second run's panel looks as the first one's after the switch, not as before it.
    const Picture button(std::string(testpaths::sampleGame) + "/data/ui/button.png");
    EXPECT_GT(pixelsLike(Picture(at + "english.png"), button, 214, 154, 110, 34, -212, -152), 110 * 34 * 3 / 4);
    const Picture english(at + "english.png"), german(at + "german.png"), again(at + "again.png");
    const auto sameCaption = [](const Picture& a, const Picture& b)
    { return pixelsLike(a, b, 446, 216, 100, 32) == 100 * 32; };
    EXPECT_FALSE(sameCaption(english, german));
    EXPECT_TRUE(sameCaption(german, again));
    EXPECT_FALSE(pixelsLike(english, german, 214, 154, 110, 34) == 110 * 34) << "the button's own caption";
}

} // namespace
