// The sample's options panel.
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The options button at the top right opens a panel over the shore: the music switch on (green), the quick scene
// fades chosen (yellow) and the volume bar four fifths full (blue). A click turns the music off, "Off" replaces the
// quick fades, a click at a quarter of the bar sets the volume there, and the panel's cross closes it. Each click
// comes as the driver's own (the pointer moved, pressed, released a frame later), as a jump-click (the window
// system's move and press in one frame, far from where the pointer was: a touch screen's tap) and as a tap (move,
// press and release in one frame): all act where they happen.
class EndToEndOptionsClicks : public testing::TestWithParam<const char*>
{
};

TEST_P(EndToEndOptionsClicks, TheOptionsScreenSwitchesChoosesAndSetsTheVolume)
{
    const std::string click = GetParam();
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "15 screenshot " +
                                  at + "closed.png\n16 " + click + " 745 30\n" + "22 screenshot " + at +
                                  "open.png\n23 " + click + " 402 232\n25 " + click + " 550 292\n27 " + click +
                                  " 420 382\n32 screenshot " + at + "changed.png\n33 " + click +
                                  " 570 170\n"
                                  "38 screenshot " +
                                  at +
                                  "shut.png\n"
                                  "39 quit\n");
    const std::string script = inHeadlessFolder(folder) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                               quoted(testpaths::game) + " " + quoted(testpaths::sampleGame) +
                               " >game.log 2>&1\n"
                               "echo $? >game.rc\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] Music off"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Scene fades off"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Volume 25%"), std::string::npos) << log;

    const Picture painted(std::string(testpaths::sampleGame) + "/data/chapters/lake/shore.png");
    const int panelTop = 40 * 320;
    EXPECT_GT(pixelsLike(Picture(at + "closed.png"), painted, 240, 150, 320, 40), panelTop * 9 / 10);
    const Picture button(std::string(testpaths::sampleGame) + "/data/ui/options.png");
    EXPECT_GT(pixelsLike(Picture(at + "closed.png"), button, 700, 10, 90, 40, -700, -10), 3200);
    const Rgb on{40, 200, 80}, off{90, 90, 90}, chosen{250, 210, 60}, fill{60, 120, 230}, empty{50, 50, 70};
    struct Probe
    {
        int x, y;
        Rgb open, changed;
    };
    const Probe probes[] = {
        {402, 232, on, off},      // the music switch
        {474, 292, chosen, off},  // the quick fades
        {550, 292, off, chosen},  // no fades
        {400, 382, fill, fill},   // the volume bar's first fifth
        {450, 382, fill, empty},  // past a quarter
        {540, 382, empty, empty}, // past four fifths
    };
    for (const Probe& probe : probes)
    {
        EXPECT_EQ(pixelAt(at + "open.png", probe.x, probe.y), probe.open) << probe.x << ", " << probe.y;
        EXPECT_EQ(pixelAt(at + "changed.png", probe.x, probe.y), probe.changed) << probe.x << ", " << probe.y;
    }
    EXPECT_LT(pixelsLike(Picture(at + "changed.png"), painted, 240, 150, 320, 40), panelTop / 10);
    EXPECT_GT(pixelsLike(Picture(at + "shut.png"), painted, 240, 150, 320, 40), panelTop * 9 / 10) << "closed again";
}

INSTANTIATE_TEST_SUITE_P(Deliveries, EndToEndOptionsClicks, testing::Values("click", "jump-click", "tap"),
                         [](const testing::TestParamInfo<const char*>& info)
                         {
                             std::string name = info.param;
                             return name == "jump-click" ? std::string("jump_click") : name;
                         });

} // namespace
