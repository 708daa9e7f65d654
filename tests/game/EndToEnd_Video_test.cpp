// Clips a game cannot play, in a copy of the sample: the island's ripples missing, an Ogg file without video, a
// text, a clip cut short, one whose length is not found at its end and a header the player refuses. Each is told once, naming the file and the cause, and the
// game goes on and ends normally.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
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

struct BadClip
{
    const char* label;
    bool present;
    std::string bytes;
    // Told once in the log.
    std::string told;
    // Whether the player itself reports it as unplayable (once), rather than the script or the decoder.
    bool refused;
};

std::ostream& operator<<(std::ostream& out, const BadClip& c)
{
    return out << c.label;
}

class EndToEndBadClip : public testing::TestWithParam<BadClip>
{
};

// Past the landing page to the island, which shows the clip, for 300 frames; the game tells the clip's fault once,
// drawing after drawing, and ends with 0, or with 4 when the fault was a script error on the error screen. A clip cut
// short is found so only once its decoder has read to the cut, 1.2 s into the clip: a driven run's clip follows its
// frames, sound or not, and waits for the decoder, so the cut is met on the island whatever the machine's speed.
TEST_P(EndToEndBadClip, IsToldOnceAndTheGameGoesOn)
{
    const BadClip& c = GetParam();
    const std::string path = "data/chapters/lake/video/ripples.ogv";
    GameFolder folder;
    folder.write("clip.ogv", c.bytes);
    folder.write("steps.txt", "4 key 27\n16 click 700 550\n72 click 400 415\n400 quit\n");
    const std::string replace = c.present ? "cp clip.ogv game/" + path : "rm game/" + path;
    const std::string script = copiedSampleGame(folder, replace) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                               quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    // A fault the script meets is a script error on the error screen: the driven run then exits with code 4.
    const bool scriptError = c.told.find("Scripting Error") != std::string::npos;
    EXPECT_EQ(folder.read("game.rc"), scriptError ? "4\n" : "0\n") << log;
    EXPECT_EQ(count(log, c.told), 1) << log;
    EXPECT_EQ(count(log, "Unable to play video file"), c.refused ? 1 : 0) << log;
    EXPECT_EQ(count(log, "was not decoded within"), 0) << log;
    if (!c.present)
    {
        EXPECT_NE(log.find("<VideoObject:663> Unable to find video file: " + path), std::string::npos) << log;
    }
    EXPECT_NE(log.find("[tarn] TARN destroyed"), std::string::npos) << log;
}

std::vector<BadClip> badClips()
{
    const std::string whole = clip(25);
    const std::string refused =
        "[lumenvideo] ERROR: Unable to play video file 'data/chapters/lake/video/ripples.ogv': ";
    return {
        {"missing", false, "", "[scripting] Scripting Error: <data/chapters/lake/scenes/island.scene>:", false},
        {"sound only", true, oggPage(7, 0, true, std::string("\x01vorbis", 7) + std::string(23, 'x')),
         refused + "No Theora video stream found in: MEM:data/chapters/lake/video/ripples.ogv", true},
        {"text", true, "These are no pictures.\n",
         refused + "No Theora video stream found in: MEM:data/chapters/lake/video/ripples.ogv", true},
        {"cut short", true, whole.substr(0, whole.size() * 3 / 5),
         "[lumenvideo] MEM:data/chapters/lake/video/ripples.ogv ended early: the file is cut short, its last frames "
         "are missing",
         false},
        // The length is not found from the file's end: the looping clip learns it when it first rewinds, and its
        // next passes play, their frames due in turn, instead of holding every frame of the driven run.
        {"trailing bytes", true, whole + std::string(230000, 'x'),
         "[lumenvideo] MEM:data/chapters/lake/video/ripples.ogv: unable to determine file duration!", false},
        {"frame rate", true, clip(2000),
         refused + "Invalid frame rate 2000/1 in: MEM:data/chapters/lake/video/ripples.ogv (1 to 1000 frames per "
                   "second are played)",
         true},
    };
}

INSTANTIATE_TEST_SUITE_P(Clips, EndToEndBadClip, testing::ValuesIn(badClips()),
                         [](const testing::TestParamInfo<BadClip>& info) { return caseName(info.param.label); });

} // namespace
