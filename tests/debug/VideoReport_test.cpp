// The video tab's report: each video object's size, format, memory and queue fill, green while it plays.
#include "debug/VideoReport.h"

#include "tests/debug/DebugTabFixture.h"
#include "ui/PropertyDescription.h"

namespace tarn::test
{
namespace
{

// An object of the engine's video object class with its two properties the tab reads.
class VideoStandIn : public lumenui::Object
{
public:
    VideoStandIn(const stratum::String& name, const stratum::String& video) : Object(name), video(video) {}
    stratum::String getClassName() const override { return "tarn.VideoObject"; }
    // The two properties are added to the base class's list, so a caller that goes through the
    // descriptions finds them beside the usual ones.
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override
    {
        harray<lumenui::PropertyDescription> result = Object::getPropertyDescriptions();
        result.add(lumenui::PropertyDescription("video", lumenui::PropertyDescription::STRING));
        result.add(lumenui::PropertyDescription("video_alpha", lumenui::PropertyDescription::BOOL));
        return result;
    }
    stratum::String getProperty(const stratum::String& name) override
    {
        if (name == "video")
        {
            return video;
        }
        return name == "video_alpha" ? "0" : Object::getProperty(name);
    }

    stratum::String video;
};

// Builds facts for a playing object and leaves the alpha, seek, done and hidden flags at their
// defaults, so each case below changes just the flag it is about.
VideoReport::Facts clip(int width, int height, int queue, int ready)
{
    VideoReport::Facts facts;
    facts.name = "intro";
    facts.videoName = "logo";
    facts.hasClip = true;
    facts.frameWidth = width;
    facts.frameHeight = height;
    facts.queueSize = queue;
    facts.readyCount = ready;
    return facts;
}

TEST(VideoReport, RowsShowSizeFormatMemoryAndFill)
{
    struct Case
    {
        const char* what;
        VideoReport::Facts facts;
        const char* row;
        float mb;
    };
    // 524288 bytes are 0.5 MB. The row shows 1.0 MB because the texture counts twice, even with no
    // clip and no queue.
    VideoReport::Facts noClip;
    noClip.name = "bare";
    noClip.videoName = "none";
    noClip.frameTextureBytes = 524288;
    // A clip with alpha carries colour and alpha next to each other, so a frame 1024 wide is
    // reported as 512 wide. Memory is then 512 x 512 x 4 bytes x 8 queued frames = 8.0 MB.
    VideoReport::Facts alpha = clip(1024, 512, 8, 4);
    alpha.clipAlpha = true;
    alpha.videoAlpha = true;
    // Five frames are ready here, yet the row must show 0 / 8 while the seek is pending.
    VideoReport::Facts seeking = clip(256, 256, 8, 5);
    seeking.seekPending = true;
    VideoReport::Facts done = clip(256, 256, 8, 8);
    done.done = true;
    VideoReport::Facts hidden = clip(256, 256, 8, 8);
    hidden.hiddenForPlayback = true;
    // With a queue size of 0 the fill must come out as 0%, not as a division by zero. The row
    // stays green, since colour depends on playing and not on the fill.
    VideoReport::Facts emptyQueue = clip(256, 256, 0, 0);
    // RGB rows take 3 bytes a pixel: 512 x 512 x 3 x 8 frames = 6.0 MB, and 256 x 256 x 3 x 8 =
    // 1.5 MB. A fill of 3 / 8 is 37.5%, shown as 38%.
    const Case cases[] = {
        {"no clip, its texture counted twice", noClip, "bare | none | 0 x 0 | RGB | 1.0 MB | 0% | 0 / 0", 1.0f},
        {"3 of 8 rounds up", clip(512, 512, 8, 3),
         "[c:00FF00]intro | logo | 512 x 512 | RGB | 6.0 MB | 38% | 3 / 8[/c]", 6.0f},
        {"alpha side by side", alpha, "[c:00FF00]intro | logo | 512 x 512 | RGBA | 8.0 MB | 50% | 4 / 8[/c]", 8.0f},
        {"a pending seek has nothing ready", seeking,
         "[c:00FF00]intro | logo | 256 x 256 | RGB | 1.5 MB | 0% | 0 / 8[/c]", 1.5f},
        {"done", done, "intro | logo | 256 x 256 | RGB | 1.5 MB | 100% | 8 / 8", 1.5f},
        {"hidden for playback", hidden, "intro | logo | 256 x 256 | RGB | 1.5 MB | 100% | 8 / 8", 1.5f},
        {"no queue", emptyQueue, "[c:00FF00]intro | logo | 256 x 256 | RGB | 0.0 MB | 0% | 0 / 0[/c]", 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starting from 0.5 instead of 0 shows that formatRow adds the row's megabytes to the
        // running total rather than overwriting it.
        float mb = 0.5f;
        EXPECT_EQ(VideoReport::formatRow(c.facts, mb), c.row) << c.what;
        EXPECT_FLOAT_EQ(mb, 0.5f + c.mb) << c.what;
    }
}

class VideoReportTest : public DebugTabFixture
{
};

TEST_F(VideoReportTest, ListsTheVideoObjectsOfTheUITree)
{
    // Taken before any video object exists: the stats text still has both lines, with zeros.
    EXPECT_EQ(VideoReport::collect().formatStats(), "RAM usage: [c:FFCC00]0.0 MB[/c]\nCount: [c:FFCC00]0[/c]\n");

    auto* panel = new lumenui::Object("panel");
    ui->getChapter()->registerObjects(panel);
    ui->getRootObject()->addChild(panel);
    auto* first = new VideoStandIn("first", "logo");
    auto* second = new VideoStandIn("second", "credits");
    ui->getChapter()->registerObjects(first);
    ui->getChapter()->registerObjects(second);
    panel->addChild(first);
    panel->addChild(second);

    const VideoReport report = VideoReport::collect();
    // No clip reaches the tab from a plain video object: its figures are zeros, in the default colour.
    const harray<stratum::String> expected = {
        "first | logo | 0 x 0 | RGB | 0.0 MB | 0% | 0 / 0",
        "second | credits | 0 x 0 | RGB | 0.0 MB | 0% | 0 / 0",
    };
    // The panel holding both objects gets no row of its own, and the rows follow the order in
    // which the children were added.
    EXPECT_EQ(report.rows, expected);
    EXPECT_EQ(report.formatStats(), "RAM usage: [c:FFCC00]0.0 MB[/c]\nCount: [c:FFCC00]2[/c]\n");
}

} // namespace
} // namespace tarn::test
