// A run of the sample stopped on any of its scenes, the match-3 board of another chapter included, resumes there.
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The first run goes past the landing page and stops on the case's scene (the island's note closed on the way);
// the second run, past the landing page again, activates that scene and no other scene of the game. The board had
// resumed on the island: a match-3 scene runs no OnActivate, and only the lake's scenes remembered themselves.
TEST(EndToEnd, ARunStoppedOnAnySceneResumesOnIt)
{
    struct Case
    {
        const char* scene;
        const char* steps;
    };
    const Case cases[] = {
        {"shore", ""},
        {"island", "16 click 700 550\n72 click 400 415\n"},
        {"board", "16 click 700 550\n72 click 400 415\n112 click 700 550\n"},
    };
    const std::string activating = "[tarn] activating scene ";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        GameFolder folder;
        folder.write("first.txt", "4 key 27\n" + std::string(c.steps) + "200 quit\n");
        folder.write("second.txt", "4 key 27\n60 quit\n");
        ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::sampleGame));
        const std::string first = folder.read("first.log");
        const std::string second = folder.read("second.log");
        ASSERT_EQ(folder.read("first.rc"), "0\n") << first;
        ASSERT_EQ(folder.read("second.rc"), "0\n") << second;

        const std::string stopped = activating + c.scene + "\n";
        ASSERT_NE(first.find(stopped), std::string::npos) << first;
        EXPECT_EQ(first.rfind(activating), first.rfind(stopped)) << "the first run ends elsewhere\n" << first;
        for (const std::string scene : {"shore", "island", "board"})
        {
            EXPECT_EQ(second.find(activating + scene + "\n") != std::string::npos, scene == c.scene) << scene << "\n"
                                                                                                     << second;
        }
    }
}

} // namespace
