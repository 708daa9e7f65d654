// A video object drawn on the GL device in an offscreen window: the pixels on screen are those of the clip's frame
// due at the clock, and a reset device that lost every texture gets them back filled with a decoded frame.
#include <gtest/gtest.h>

#include <memory>

#include "base/hresource.h"
#include "engine/objects/TarnVideoObject.h"
#include "platform/Image.h"
#include "tests/base/TempFolder.h"
#include "tests/engine/VideoClips.h"
#include "tests/ui/UiGLWindow.h"
#include "tests/ui/WidgetScene.h"
#include "ui/Texture.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoClip.h"
#include "video/ui/lumenvideo.h"

namespace tarn::test
{
namespace
{

class VideoObjectGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write("video/clip.ogv", greyClip(10));
        previousDirectory = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(folder.path());
        ASSERT_NO_FATAL_FAILURE(gl.create(80, 64, "video test"));
        lumenvideo::init(2);
        auto* dataset = new SceneDataset("window");
        root = new lumenui::Object("root");
        root->setRect(0, 0, 80, 64);
        dataset->registerObjects(root);
        dataset->setRoot(root);
        video = new TarnVideoObject("film");
        video->setRect(8, 8, 64, 48);
        video->setPivot(planar::Vector2());
        root->registerChild(video);
        video->setProperty("loop", "0");
        video->setProperty("video", "clip");
    }

    void TearDown() override
    {
        lumenvideo::destroy();
        gl.destroy();
        stratum::Resource::setWorkingDirectory(previousDirectory);
    }

    // Advances the clock by the step, once the clip's next frames are decoded, draws the frame and reads the grey
    // in the middle of the video.
    int drawAndRead(float step)
    {
        if (video->getClip() != nullptr && video->getClip()->getFrameQueue()->getReadyCount() < 2 &&
            !video->getClip()->isEndOfFile())
        {
            video->getClip()->waitForCache(0.25f, 0.5f);
        }
        root->update(step);
        gl.rs->clear(false, planar::Rectangle(0, 0, 80, 64), lumen::Color(0, 0, 0));
        root->draw();
        const std::unique_ptr<lumen::Image> frame(gl.rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
        if (frame == nullptr)
        {
            return -1;
        }
        const unsigned char* pixel = frame->data + (32 * frame->width + 40) * 4;
        EXPECT_NEAR(pixel[0], pixel[2], 3) << "a grey picture";
        return pixel[1];
    }

    TempFolder folder;
    stratum::String previousDirectory;
    lumenui_test::UiGLWindow gl;
    lumenui::Object* root = nullptr;
    TarnVideoObject* video = nullptr;
};

TEST_F(VideoObjectGLTest, ShowsTheFrameDueAtTheClock)
{
    EXPECT_NEAR(drawAndRead(0.0f), greyOf(greyLuma(0)), 4) << "the first frame shows at once";
    ASSERT_NE(video->getClip(), nullptr);
    lumenui::Texture* first = video->getCurrentTexture();
    for (int i = 1; i <= 3; ++i)
    {
        // One frame of the 25 fps clip per step.
        EXPECT_NEAR(drawAndRead(0.04f), greyOf(greyLuma(i)), 4) << "frame " << i;
    }
    EXPECT_NE(video->getCurrentTexture(), first) << "frames alternate between the two textures";
}

TEST_F(VideoObjectGLTest, AResetDeviceGetsItsTexturesBackFilledWithADecodedFrame)
{
    drawAndRead(0.0f);
    drawAndRead(0.04f);
    const int shown = drawAndRead(0.04f);
    ASSERT_NEAR(shown, greyOf(greyLuma(2)), 4);
    video->getClip()->getTimer()->pause();
    gl.rs->reset();
    ASSERT_FALSE(video->getCurrentTexture()->getTexture()->isLoaded());
    // Nothing is due while the clock stands: the frame waiting in the queue fills the restored texture (the lost
    // one's pixels are gone) and stays queued for its time.
    EXPECT_NEAR(drawAndRead(0.0f), greyOf(greyLuma(3)), 4) << "restored with a decoded frame, not left blank";
    EXPECT_TRUE(video->getCurrentTexture()->getTexture()->isLoaded());
    video->getClip()->getTimer()->play();
    EXPECT_NEAR(drawAndRead(0.04f), greyOf(greyLuma(3)), 4) << "the waiting frame is shown at its time";
}

} // namespace
} // namespace tarn::test
