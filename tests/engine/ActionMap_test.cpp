// The action map file: reading, the colour lookup over masks, centres, saving and refusing malformed files.
#include <gtest/gtest.h>

#include "base/hexception.h"
#include "base/hresource.h"
#include "engine/objects/ActionMap.h"
#include "tests/base/LogCapture.h"
#include "tests/base/TempFolder.h"
#include "tests/engine/AmpFile.h"

namespace tarn::test
{
namespace
{

class ActionMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousDirectory = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(folder.path());
    }
    void TearDown() override { stratum::Resource::setWorkingDirectory(previousDirectory); }

    stratum::String loadError(ActionMap& map)
    {
        try
        {
            map.load();
        }
        catch (const stratum::_Exception& e)
        {
            return e.getMessage();
        }
        return "";
    }

    TempFolder folder;
    LogCapture log;
    stratum::String previousDirectory;
};

// Red: a 3-wide rectangle at (10, 5), so its second row starts in the middle of the first byte. Green overlaps
// red's bottom right pixel and comes later, so red wins there. The black regions differ in their fourth byte.
std::string sampleMap()
{
    return ampFile(40, 20,
                   {
                       AmpRegion{0xFF000000u, 10, 5, 12, 7, 11, 6, {"#.#", ".##", "..#"}},
                       AmpRegion{0x00FF0000u, 12, 7, 13, 8, 13, 8, {"##", "##"}},
                       AmpRegion{0x00000000u, 0, 0, 1, 0, 0, 0, {"##"}},
                       AmpRegion{0x00000001u, 0, 1, 1, 1, 0, 1, {"##"}},
                   });
}

TEST_F(ActionMapTest, LookupFollowsMaskBitsInclusiveEdgesAndFileOrder)
{
    folder.write("maps/room.amp", sampleMap());
    ActionMap map("maps/room.amp");
    EXPECT_EQ(map.getName(), "room");
    EXPECT_FALSE(map.isLoaded());
    struct Case
    {
        int x;
        int y;
        std::uint32_t colour;
    };
    for (const Case& c : {
             Case{10, 5, 0xFF0000FFu},  // top left corner
             Case{11, 5, 0},            // a clear bit inside the rectangle
             Case{12, 5, 0xFF0000FFu},  // right edge, inclusive
             Case{11, 6, 0xFF0000FFu},  // second row: bit 4, still in the first byte
             Case{12, 7, 0xFF0000FFu},  // bottom right, where green overlaps: the earlier region wins
             Case{13, 7, 0x00FF00FFu},  // one past red's right edge, inside green
             Case{12, 8, 0x00FF00FFu},  // one past red's bottom edge
             Case{9, 5, 0},             // one before the left edge
             Case{14, 8, 0},            // one past green
             Case{0, 0, 0},             // stored as 0: never matches
             Case{1, 1, 0x000000FFu},   // black with a fourth byte: matches, reported with alpha FF
             Case{-1, -1, 0},
         })
    {
        EXPECT_EQ(map.getColorAt(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
    EXPECT_TRUE(map.isLoaded());
    EXPECT_EQ(map.getWidth(), 40);
    EXPECT_EQ(map.getHeight(), 20);
    EXPECT_TRUE(log.lines().contains("[tarn] Loading ActionMap room: maps/room.amp"));
}

TEST_F(ActionMapTest, SavedMapReadsBackWithMovedCentreAndAClearedFourthByte)
{
    folder.write("room.amp", sampleMap());
    ActionMap map("room.amp");
    // Only the colour with alpha FF matches, whatever the stored fourth byte.
    map.setCenter(0x00FF0000u, 1, 1);
    map.setCenter(0x000000FFu, 7, 9);
    map.setCenter(0x00FF00FFu, -3, 300);
    map.save("");
    map.save("copy.amp");

    ActionMap again("room.amp");
    const harray<ActionMap::Region>& original = map.getRegions();
    const harray<ActionMap::Region>& read = again.getRegions();
    ASSERT_EQ(read.size(), original.size());
    for (int i = 0; i < read.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].colour, original[i].colour & 0xFFFFFF00u);
        EXPECT_EQ(read[i].left, original[i].left);
        EXPECT_EQ(read[i].top, original[i].top);
        EXPECT_EQ(read[i].right, original[i].right);
        EXPECT_EQ(read[i].bottom, original[i].bottom);
        EXPECT_EQ(read[i].centerX, original[i].centerX);
        EXPECT_EQ(read[i].centerY, original[i].centerY);
        ASSERT_EQ(read[i].maskSize, original[i].maskSize);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read[i].mask), read[i].maskSize),
                  std::string(reinterpret_cast<const char*>(original[i].mask), original[i].maskSize));
    }
    EXPECT_EQ(read[1].centerX, -3);
    EXPECT_EQ(read[1].centerY, 300);
    EXPECT_EQ(read[0].centerX, 11);
    // The first region whose colour reads 000000FF is the one stored as 0.
    EXPECT_EQ(read[2].centerX, 7);
    EXPECT_EQ(read[2].centerY, 9);
    EXPECT_EQ(read[3].centerX, 0);
    // The black region lost its fourth byte, so it no longer matches.
    EXPECT_EQ(again.getColorAt(1, 1), 0u);
    EXPECT_EQ(folder.read("copy.amp"), folder.read("room.amp"));
}

TEST_F(ActionMapTest, DummyMapAnswersEmptyWithoutTouchingTheDisk)
{
    ActionMap map("dummy");
    EXPECT_EQ(map.getName(), "dummy");
    EXPECT_EQ(map.getColorAt(0, 0), 0u);
    EXPECT_EQ(map.getRegions().size(), 0);
    EXPECT_EQ(map.idleTime, 60.0f);
    EXPECT_EQ(log.lines().size(), 0);
}

TEST_F(ActionMapTest, MalformedFilesAreRefusedAndLeaveTheMapUnloaded)
{
    const std::string good = ampFile(8, 8, {AmpRegion{0xFF000000u, 0, 0, 7, 0, 0, 0, {"########"}}});
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"wrong magic", "VostraAMPv2" + good.substr(11), "bad.amp: magic string doesn't match: 'VostraAMPv2', should be 'VostraAMPv3'"},
        {"empty file", "", "bad.amp: magic string doesn't match: '', should be 'VostraAMPv3'"},
        {"header cut", good.substr(0, 20), "bad.amp: the header ends early"},
        {"region cut", good.substr(0, 35), "bad.amp: region 0 of 1 ends early"},
        {"mask cut", good.substr(0, good.size() - 1), "bad.amp: region 0's mask of 1 bytes does not fit the file"},
        {"total beyond file", ampFile(8, 8, {}, 100), "bad.amp: declares 100 mask bytes in a file of 27 bytes"},
        {"negative total", ampFile(8, 8, {}).replace(23, 4, "\xff\xff\xff\xff"),
         "bad.amp: declares -1 mask bytes in a file of 27 bytes"},
        {"mask beyond total",
         ampFile(8, 8, {AmpRegion{0xFF000000u, 0, 0, 7, 1, 0, 0, {"#"}}}, 1),
         "bad.amp: region 0's mask of 2 bytes does not fit the file"},
        {"negative mask size",
         ampFile(8, 8, {AmpRegion{0xFF000000u, 0, 0, 7, 0, 0, 0, {"#"}, 0}}).replace(43, 4, "\xff\xff\xff\xff"),
         "bad.amp: region 0's mask of -1 bytes does not fit the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.write("bad.amp", c.bytes);
        ActionMap map("bad.amp");
        EXPECT_TRUE(loadError(map).contains(c.message)) << loadError(map);
        EXPECT_FALSE(map.isLoaded());
        EXPECT_THROW(map.getColorAt(0, 0), stratum::_Exception);
    }
    ActionMap missing("gone/none.amp");
    EXPECT_TRUE(loadError(missing).endsWith("Unable to load ActionMap 'none', path 'gone/none.amp' not found"));
    // The next query tries again and finds the file now there.
    folder.write("gone/none.amp", good);
    EXPECT_EQ(missing.getColorAt(7, 0), 0xFF0000FFu);
}

TEST_F(ActionMapTest, ShortMaskReadsAsClearAndStrayRectanglesStayHarmless)
{
    // A 16 x 2 rectangle with only one mask byte: the rest reads clear. A rectangle with right < left covers nothing.
    folder.write("short.amp", ampFile(16, 4,
                                      {
                                          AmpRegion{0xFF000000u, 0, 0, 15, 1, 0, 0, {"########"}, 1},
                                          AmpRegion{0x00FF0000u, 5, 3, 2, 3, 0, 0, {"#"}, 1},
                                      }));
    ActionMap map("short.amp");
    EXPECT_EQ(map.getColorAt(7, 0), 0xFF0000FFu);
    EXPECT_EQ(map.getColorAt(8, 0), 0u);
    EXPECT_EQ(map.getColorAt(0, 1), 0u);
    EXPECT_EQ(map.getColorAt(3, 3), 0u);
    EXPECT_EQ(map.getColorAt(5, 3), 0u);
}

TEST_F(ActionMapTest, PaintWritesTheRegionColourWithHalfAlphaInsideTheRaster)
{
    // The rectangle reaches past the raster on the left and right.
    folder.write("paint.amp", ampFile(3, 2, {AmpRegion{0x11223300u, -1, 0, 3, 1, 0, 0, {"#.###", "##..#"}}}));
    ActionMap map("paint.amp");
    std::vector<unsigned char> raster(3 * 2 * 4, 9);
    map.getRegions()[0].paint(raster.data(), 3, 2);
    const std::vector<unsigned char> painted = {0x11, 0x22, 0x33, 127};
    const std::vector<unsigned char> untouched = {9, 9, 9, 9};
    const std::vector<std::vector<unsigned char>> expected = {untouched, painted, painted, painted, untouched, untouched};
    for (int pixel = 0; pixel < 6; ++pixel)
    {
        EXPECT_EQ(std::vector<unsigned char>(raster.begin() + pixel * 4, raster.begin() + pixel * 4 + 4),
                  expected[pixel])
            << pixel;
    }
}

} // namespace
} // namespace tarn::test
