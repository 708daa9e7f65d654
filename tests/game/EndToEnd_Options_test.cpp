// The sample's options panel.
#include <string>

#include <gtest/gtest.h>

#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// Past the landing page, the options button opens the options panel over the shore: the music switch on (green), the middle of the three
// speeds chosen (yellow) and the volume bar four fifths full (blue). A click turns the music off, the fast speed
// replaces the middle one, and a click at a quarter of the bar sets the volume there.
TEST(EndToEnd, TheOptionsScreenSwitchesChoosesAndSetsTheVolume)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "15 screenshot " + at + "closed.png\n"
                              "16 click 745 30\n"
                              "22 screenshot " + at + "open.png\n"
                              "23 click 392 196\n"
                              "25 click 504 256\n"
                              "27 click 410 316\n"
                              "32 screenshot " + at + "changed.png\n"
                              "33 quit\n");
    const std::string script =
        inHeadlessFolder(folder) +
        "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(TARN_EXECUTABLE) + " " + quoted(TARN_SAMPLE_GAME) +
        " >game.log 2>&1\n"
        "echo $? >game.rc\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] Music off"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Speed fast"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Volume 25%"), std::string::npos) << log;

    const Rgb sky{110, 170, 225}, on{40, 200, 80}, off{90, 90, 90}, chosen{250, 210, 60}, fill{60, 120, 230},
        empty{50, 50, 70};
    EXPECT_EQ(pixelAt(at + "closed.png", 392, 196), sky);
    EXPECT_EQ(pixelAt(at + "closed.png", 710, 45), (Rgb{140, 140, 140}));
    struct Probe
    {
        int x, y;
        Rgb open, changed;
    };
    const Probe probes[] = {
        {392, 196, on, off},        // the music switch
        {444, 256, chosen, off},    // the middle speed
        {504, 256, off, chosen},    // the fast speed
        {400, 316, fill, fill},     // the volume bar's first fifth
        {450, 316, fill, empty},    // past a quarter
        {540, 316, empty, empty},   // past four fifths
    };
    for (const Probe& probe : probes)
    {
        EXPECT_EQ(pixelAt(at + "open.png", probe.x, probe.y), probe.open) << probe.x << ", " << probe.y;
        EXPECT_EQ(pixelAt(at + "changed.png", probe.x, probe.y), probe.changed) << probe.x << ", " << probe.y;
    }
}

} // namespace
