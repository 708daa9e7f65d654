// The tutorial's particle effect, which docs/authoring.md adds from docs/particles.md: fireflies over the pond.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

struct Box
{
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A lit firefly's colour: the white dot tinted C8FF50, drawn with alpha blending. Nothing else in the pond scene
// comes near it (sky 200,170,230, grass 80,150,70, water 50,110,180, the white square).
bool firefly(const Rgb& c)
{
    return std::abs(c.r - 200) <= 8 && std::abs(c.g - 255) <= 8 && std::abs(c.b - 80) <= 8;
}

struct Count
{
    int inside = 0;
    int outside = 0;
};

// Firefly pixels inside the box and elsewhere in the picture.
Count fireflies(const Picture& picture, const Box& box)
{
    Count count;
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            if (firefly(picture.at(x, y)))
            {
                ++(box.contains(x, y) ? count.inside : count.outside);
            }
        }
    }
    return count;
}

int differingPixels(const Picture& a, const Picture& b, const Box& box)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
    {
        for (int x = box.left; x < box.right; ++x)
        {
            count += a.at(x, y) == b.at(x, y) ? 0 : 1;
        }
    }
    return count;
}

// The pond scene's Particle object (400 x 120 with its centre at 400, 390) shows particles/fireflies.xml: lit
// fireflies in their yellow-green over the pond, only near the box they start in (its 400 x 120 and their drift of
// at most 60 pixels across and 40 up or down in a life), moving from one frame to the next, in both runs.
TEST(EndToEnd, TheTutorialsPondHasFirefliesFromItsParticleFile)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "12 click 400 350\n"
                              "42 click 400 415\n"
                              "70 click 620 510\n"
                              "102 click 400 415\n"
                              "122 click 50 560\n"
                              "130 click 400 350\n"
                              "170 screenshot " +
                                  at +
                                  "pond.png\n"
                                  "200 screenshot " +
                                  at +
                                  "later.png\n"
                                  "202 quit\n");
    folder.write("second.txt", "12 click 400 350\n"
                               "50 screenshot " +
                                   at +
                                   "again.png\n"
                                   "52 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::tutorialGame));

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(first.find("[lumenparticle] Loading system: data/chapters/garden/particles/fireflies.xml"),
              std::string::npos)
        << first;
    // The file as the guide writes it loads without a warning: every attribute, word and number is right.
    for (const char* complaint : {"[lumenparticle] WARNING", "[lumenuiparticle] WARNING", "Texture 'data/chapters"})
    {
        EXPECT_EQ(first.find(complaint), std::string::npos) << complaint << "\n" << first;
    }

    const Box near{100, 250, 700, 530};
    const Picture pond(at + "pond.png");
    const Picture later(at + "later.png");
    const Picture again(at + "again.png");
    for (const Picture* shot : {&pond, &later, &again})
    {
        ASSERT_EQ(shot->width, 800);
        const Count count = fireflies(*shot, near);
        EXPECT_GT(count.inside, 40) << "lit fireflies over the pond";
        EXPECT_EQ(count.outside, 0) << "no firefly far from the box they start in";
        // The scene itself is still there around them.
        EXPECT_EQ(shot->at(50, 50), (Rgb{255, 255, 255}));
        EXPECT_EQ(shot->at(400, 60), (Rgb{200, 170, 230}));
        EXPECT_EQ(shot->at(30, 560), (Rgb{80, 150, 70}));
    }
    EXPECT_GT(differingPixels(pond, later, near), 100) << "the fireflies move";
}

} // namespace
