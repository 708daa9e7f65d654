// The island's clip plays inside the scene.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The island plays a clip of ripples with its chime in a frame at the right: screenshots apart show different
// frames of it, while the sky around it stays put. The clip keeps time with its sound, which plays in real time,
// while the test frames run as fast as they can: 60 of them took well under a second, often too little for the next
// frame. So the game holds after the first screenshot until 0.7 s of real time have passed. Once the two-second
// sound has ended the clip goes on in game time, 1/30 s a frame, so a later screenshot may land a whole loop on:
// two later screenshots, half a second of game time apart, cannot both do so.
TEST(EndToEnd, TheIslandsRipplesPlay)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "16 click 700 550\n"
                              "72 click 400 415\n"
                              "90 screenshot " +
                                  at +
                                  "early.png\n"
                                  "91 hold " +
                                  at +
                                  "waited\n"
                                  "105 screenshot " +
                                  at +
                                  "later.png\n"
                                  "120 screenshot " +
                                  at +
                                  "last.png\n"
                                  "121 quit\n");
    const std::string game = leakChecked() + quoted(testpaths::game) + " " + quoted(testpaths::sampleGame);
    // Gives up after 20 s, as the hold step does.
    const std::string waiter = "(i=0; while [ ! -s " + quoted(at + "early.png") +
                               " ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; sleep 0.7; : >" +
                               quoted(at + "waited") + ") &\n";
    const std::string script = inHeadlessFolder(folder) + waiter + "TARN_TEST_SCRIPT=steps.txt " + game +
                               " >game.log 2>&1; echo $? >game.rc; wait\n";
    ASSERT_TRUE(runShell(script));

    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const Picture early(at + "early.png");
    const Picture later(at + "later.png");
    const Picture last(at + "last.png");
    ASSERT_GT(early.width, 0) << log;
    ASSERT_GT(later.width, 0) << log;
    ASSERT_GT(last.width, 0) << log;
    // The clip's frame has a wooden back in the island's painting: the clip covers it.
    const Picture painted(std::string(testpaths::sampleGame) + "/data/chapters/lake/island.png");
    int covered = 0;
    int changed = 0;
    int changedLast = 0;
    for (int y = 60; y < 180; y += 2)
    {
        for (int x = 620; x < 780; x += 2)
        {
            covered += pixelsLike(early, painted, x, y, 1, 1) == 0 ? 1 : 0;
            changed += early.at(x, y) == later.at(x, y) ? 0 : 1;
            changedLast += early.at(x, y) == last.at(x, y) ? 0 : 1;
        }
    }
    EXPECT_GT(covered, 4000) << "the clip covers its rectangle";
    EXPECT_GT(std::max(changed, changedLast), 400) << "a later screenshot shows another frame\n" << log;
    EXPECT_GT(pixelsLike(early, painted, 0, 0, 600, 280), 600 * 280 * 9 / 10);
    EXPECT_GT(pixelsLike(later, painted, 0, 0, 600, 280), 600 * 280 * 9 / 10);
}

} // namespace
