// The executable plays the sample game offscreen: a click on its button takes it to the second scene, whose
// picture the screen then shows, and it quits with exit code 0; a second game started meanwhile is turned away.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/base/TempFolder.h"

namespace
{

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
    {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// One pixel of a binary PPM image; (-1, -1, -1) when the file is not one or the point lies outside.
Rgb pixelAt(const std::string& path, int x, int y)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (!in || magic != "P6" || maximum != 255 || x < 0 || y < 0 || x >= width || y >= height)
    {
        return {-1, -1, -1};
    }
    in.seekg(static_cast<std::streamoff>((static_cast<long>(y) * width + x) * 3), std::ios::cur);
    unsigned char rgb[3] = {0, 0, 0};
    in.read(reinterpret_cast<char*>(rgb), 3);
    return in ? Rgb{rgb[0], rgb[1], rgb[2]} : Rgb{-1, -1, -1};
}

TEST(EndToEnd, AClickOnTheButtonShowsTheSecondSceneAndASecondGameIsTurnedAway)
{
    tarn::test::TempFolder folder;
    folder.makeFolder("home");
    folder.makeFolder("run");
    const std::string at = folder.path() + "/";
    folder.write("first.txt", "3 screenshot " + at + "shore.ppm\n"
                              "4 click 700 550\n"
                              "60 screenshot " + at + "island.ppm\n"
                              "61 hold " + at + "second.done\n"
                              "62 quit\n");
    const std::string game = quoted(TARN_EXECUTABLE) + " " + quoted(TARN_SAMPLE_GAME);
    const std::string script =
        "cd " + quoted(folder.path()) + " || exit 9\n"
        "export HOME=" + quoted(at + "home") + " XDG_DATA_HOME=" + quoted(at + "home/data") +
        " XDG_RUNTIME_DIR=" + quoted(at + "run") + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy\n"
        "{ TARN_TEST_SCRIPT=first.txt " + game + " >first.log 2>&1; echo $? >first.rc; } &\n"
        "i=0; while [ ! -e shore.ppm ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n" +
        game + " >second.log 2>&1; echo $? >second.rc\n"
        "touch second.done\n"
        "wait\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_NE(first.find("[scripting] At the lake shore"), std::string::npos) << first;
    EXPECT_NE(first.find("[scripting] The island at dusk"), std::string::npos) << first;
    EXPECT_NE(first.find("[tarn] TARN destroyed"), std::string::npos) << first;

    // The shore's sky, then the island's evening sky; the button stays where it was clicked.
    EXPECT_EQ(pixelAt(at + "shore.ppm", 100, 100), (Rgb{110, 170, 225}));
    EXPECT_EQ(pixelAt(at + "shore.ppm", 400, 500), (Rgb{60, 150, 60}));
    EXPECT_EQ(pixelAt(at + "island.ppm", 100, 100), (Rgb{235, 140, 70}));
    EXPECT_EQ(pixelAt(at + "island.ppm", 400, 500), (Rgb{60, 50, 120}));
    EXPECT_EQ(pixelAt(at + "island.ppm", 650, 530), (Rgb{250, 210, 60}));

    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(second.find("Warning: Cannot launch 'TARN', already running!"), std::string::npos) << second;
    EXPECT_EQ(second.find("Initializing"), std::string::npos) << second;
}

} // namespace
