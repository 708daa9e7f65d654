// Clips a game cannot play, in a copy of the sample: the island's ripples missing, an Ogg file without video, a
// text, a clip cut short and a header the player refuses. Each is told once, naming the file and the cause, and the
// game goes on and ends normally.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/EndToEndSupport.h"
#include "video/tools/OgvClipEncoder.h"

using namespace tarn::test;

namespace
{

// One Ogg page holding one packet (under 255 bytes), its checksum set.
std::string oggPage(uint32_t serial, int sequence, bool first, const std::string& packet)
{
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(first ? 2 : 0);
    page += std::string(8, '\0'); // granule position
    for (int i = 0; i < 4; ++i)
    {
        page += static_cast<char>((serial >> (8 * i)) & 0xFF);
    }
    for (int i = 0; i < 4; ++i)
    {
        page += static_cast<char>((sequence >> (8 * i)) & 0xFF);
    }
    page += std::string(4, '\0'); // checksum
    page += '\1';
    page += static_cast<char>(packet.size());
    page += packet;
    uint32_t crc = 0;
    for (unsigned char byte : page)
    {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    return page;
}

std::string clip(int fpsNumerator)
{
    ogvtools::ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.frames = 50;
    spec.fpsNumerator = fpsNumerator;
    const std::vector<unsigned char> bytes = ogvtools::encodeClip(spec);
    return std::string(bytes.begin(), bytes.end());
}

int count(const std::string& log, const std::string& text)
{
    int n = 0;
    for (std::size_t found = log.find(text); found != std::string::npos; found = log.find(text, found + 1))
    {
        ++n;
    }
    return n;
}

TEST(EndToEnd, AClipThatCannotBePlayedIsToldOnceAndTheGameGoesOn)
{
    const std::string path = "data/chapters/lake/video/ripples.ogv";
    const std::string cut = clip(25);
    const struct
    {
        const char* label;
        bool present;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"missing", false, "", "Unable to find video file: data/chapters/lake/video/ripples.ogv"},
        {"an Ogg file with sound only", true, oggPage(7, 0, true, std::string("\x01vorbis", 7) + std::string(23, 'x')),
         "Unable to play video file 'data/chapters/lake/video/ripples.ogv': No Theora video stream found in: "
         "MEM:data/chapters/lake/video/ripples.ogv"},
        {"a text", true, "These are no pictures.\n",
         "Unable to play video file 'data/chapters/lake/video/ripples.ogv': No Theora video stream found in: "
         "MEM:data/chapters/lake/video/ripples.ogv"},
        {"cut short", true, cut.substr(0, cut.size() * 3 / 5),
         "MEM:data/chapters/lake/video/ripples.ogv ended early: the file is cut short, its last frames are missing"},
        {"2000 frames a second", true, clip(2000),
         "Unable to play video file 'data/chapters/lake/video/ripples.ogv': Invalid frame rate 2000/1 in: "
         "MEM:data/chapters/lake/video/ripples.ogv (1 to 1000 frames per second are played)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameFolder folder;
        folder.write("clip.ogv", c.bytes);
        // Past the landing page to the island, which shows the clip, for a while.
        folder.write("steps.txt", "4 key 27\n16 click 700 550\n72 click 400 415\n160 quit\n");
        const std::string replace = c.present ? "cp clip.ogv game/" + path : "rm game/" + path;
        const std::string script = copiedSampleGame(folder, replace) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                                   quoted(TARN_EXECUTABLE) + " game >game.log 2>&1; echo $? >game.rc\n";
        ASSERT_TRUE(runShell(script));
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
        EXPECT_EQ(count(log, c.told), 1) << log;
        EXPECT_EQ(count(log, "Unable to play video file") + count(log, "Unable to find video file"),
                  c.present && std::string(c.label) == "cut short" ? 0 : 1)
            << log;
        EXPECT_NE(log.find("[tarn] TARN destroyed"), std::string::npos) << log;
    }
}

} // namespace
