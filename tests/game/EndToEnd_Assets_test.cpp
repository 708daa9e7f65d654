// Broken game data in a copy of the sample: a picture cut short and a font file that is no font.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// A picture cut short in a copy of the sample: the shore draws it every frame, but its failure is told once, as a
// truncated file, and the texture is not read again until its file changes; put back whole, it shows whole.
TEST(EndToEnd, ABrokenPictureIsToldOnceAndShowsOnceItsFileIsMended)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "15 screenshot " +
                                  at +
                                  "broken.png\n"
                                  "200 screenshot " +
                                  at +
                                  "held.png\n"
                                  "201 hold " +
                                  at +
                                  "mended.txt\n"
                                  "210 screenshot " +
                                  at +
                                  "mended.png\n"
                                  "211 quit\n");
    const std::string shore = "game/data/chapters/lake/shore.png";
    const std::string script =
        copiedSampleGame(folder, "cp " + shore + " whole.png && head -c 1000 whole.png >" + shore) +
        "{ TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
        " game >game.log 2>&1; echo $? >game.rc; } &\n"
        "i=0; while [ ! -e held.png ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
        "cp whole.png " +
        shore +
        "; touch mended.txt\n"
        "wait\n";
    ASSERT_TRUE(runShell(script));

    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const auto count = [&](const std::string& text)
    {
        int n = 0;
        for (std::size_t found = log.find(text); found != std::string::npos; found = log.find(text, found + 1))
        {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("[lumen] ERROR: PNG 'data/chapters/lake/shore.png': the file is truncated (it ends early)\n"), 1)
        << log;
    EXPECT_EQ(count("[lumen] ERROR: Failed to load texture: 'data/chapters/lake/shore.png'"), 1) << log;
    EXPECT_EQ(count("does not fit its data"), 0) << log;
    EXPECT_EQ(count("Texture 'data/chapters/lake/shore.png' has"), 0) << log;
    // Read when the scene starts, once more when the file changed.
    EXPECT_EQ(count("[lumen] Loading texture: 'data/chapters/lake/shore.png'"), 2) << log;
    // The shore's picture is missing until the file is whole again: then its sky shows in the top left corner, left
    // of the list of finds, and its hills further in; the picture drawn from the region it had while broken (none)
    // would be its first pixel stretched over the screen, sky there too.
    const Picture painted(std::string(testpaths::sampleGame) + "/data/chapters/lake/shore.png");
    const int area = 10 * 10;
    EXPECT_LT(pixelsLike(Picture(at + "broken.png"), painted, 0, 0, 10, 10), area / 10);
    EXPECT_LT(pixelsLike(Picture(at + "held.png"), painted, 0, 0, 10, 10), area / 10);
    const Picture mended(at + "mended.png");
    EXPECT_GT(pixelsLike(mended, painted, 0, 0, 10, 10), area * 9 / 10);
    EXPECT_GT(pixelsLike(mended, painted, 140, 222, 10, 10), area * 9 / 10);
    EXPECT_GT(pixelsLike(mended, painted, 340, 400, 10, 10), area * 9 / 10);
}

// A copy of the sample whose font file holds a text: the ui script's font.create fails with a script error that
// names the file, instead of registering a font that leaves every text blank; the game goes on, and the driven run
// ends with 4 for the script error.
TEST(EndToEnd, AFontFileThatIsNoFontIsAScriptErrorNamingIt)
{
    GameFolder folder;
    folder.write("steps.txt", "4 key 27\n40 quit\n");
    const std::string script =
        copiedSampleGame(folder, "printf 'These are no glyphs.\\n' >game/data/ui/fonts/DejaVuSans.ttf") +
        "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
        " game >game.log 2>&1\n"
        "echo $? >game.rc\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    // A script error reached the error screen: the driven run says so with its exit code.
    EXPECT_EQ(folder.read("game.rc"), "4\n") << log;
    // Told once, naming the line of ui.lua that creates the font.
    std::ifstream uiScript(std::string(testpaths::sampleGame) + "/data/lib/ui.lua");
    int lineNumber = 0;
    int fontLine = 0;
    for (std::string line; fontLine == 0 && std::getline(uiScript, line);)
    {
        ++lineNumber;
        fontLine = line.find("font.create(") != std::string::npos ? lineNumber : 0;
    }
    ASSERT_GT(fontLine, 0);
    const std::string error = "[scripting] Scripting Error: <data/lib/ui.lua>:" + std::to_string(fontLine) +
                              ": Unable to create font resource 'data/ui/fonts/DejaVuSans.ttf', file is not a font!\n";
    const std::size_t told = log.find(error);
    EXPECT_NE(told, std::string::npos) << log;
    EXPECT_EQ(log.find(error, told + 1), std::string::npos) << log;
    EXPECT_NE(log.find("[scribttf] ERROR: Could not read face 0 in: data/ui/fonts/DejaVuSans.ttf"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Registering font: DejaVu Sans"), std::string::npos) << log;
    EXPECT_NE(log.find("[tarn] TARN destroyed"), std::string::npos) << log;
}

} // namespace
