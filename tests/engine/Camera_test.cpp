#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/CameraState.h"
#include "platform/lumen.h"
#include "tests/DocPage.h"
#include "tests/engine/GameFixture.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

// A 1000 × 600 window on the pc idiom with the scene "intro.gallery", which zooms up to 3.
class CameraTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        game.write("data/chapters/intro/scenes/gallery.scene", "__maxZoomScale = 3\n");
        window.width = 1000;
        window.height = 600;
        tarn::config["target"] = "pc";
    }

    void startGallery()
    {
        start("intro.gallery");
        ASSERT_NE(root(), nullptr);
        ASSERT_EQ(root()->getSize(), planar::Vector2(1000.0f, 600.0f));
    }

    lumenui::Object* root() const { return tarn::activeScene != nullptr ? tarn::activeScene->getRoot() : nullptr; }
    CameraState& camera() const { return *ui->getCameraState(); }

    void pointAt(float x, float y)
    {
        window.queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, x, y, 0);
        window.checkEvents();
    }

    // Sets a field of the active scene's table.
    void setSceneField(const stratum::String& assignment) { run("chapter.scene." + assignment); }
};

TEST_F(CameraTest, PlacementKeepsTheSceneCoveringTheViewport)
{
    startGallery();
    struct Case
    {
        float scale;
        planar::Rectangle shown;
        planar::Vector2 asked;
        planar::Vector2 placed;
    };
    const planar::Rectangle whole(0.0f, 0.0f, 1.0f, 1.0f);
    const Case cases[] = {
        {2.0f, whole, {500.0f, 300.0f}, {0.0f, 0.0f}},
        {2.0f, whole, {-400.0f, -250.0f}, {-400.0f, -250.0f}},
        {2.0f, whole, {-1000.0f, -600.0f}, {-1000.0f, -600.0f}},
        {2.0f, whole, {-1500.0f, -900.0f}, {-1000.0f, -600.0f}},
        {1.0f, whole, {-30.0f, 20.0f}, {0.0f, 0.0f}},
        // The scene shows in the right half: the left edge may not come further in than that half's start.
        {2.0f, {0.5f, 0.0f, 0.5f, 1.0f}, {0.0f, 0.0f}, {-500.0f, 0.0f}},
        {2.0f, {0.5f, 0.0f, 0.5f, 1.0f}, {-2000.0f, 0.0f}, {-1000.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        tarn::viewport->normalisedViewport = c.shown;
        setSceneRootPosition(c.scale, c.asked.x, c.asked.y);
        EXPECT_EQ(root()->getPosition(), c.placed) << c.scale << " " << c.asked.x << "," << c.asked.y;
    }
}

TEST_F(CameraTest, PlacementStopsARunningCameraAnimation)
{
    startGallery();
    root()->setScale(planar::Vector2(2.0f, 2.0f));
    pointAt(500.0f, 300.0f);
    root()->move(-800.0f, -400.0f, 0.5f);
    ASSERT_TRUE(root()->isAnimated());
    setSceneRootPosition(2.0f, -100.0f, -50.0f);
    EXPECT_FALSE(root()->isAnimated());
    lumenui::update(0.5f);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-100.0f, -50.0f));
}

TEST_F(CameraTest, WheelZoomKeepsThePointUnderThePointerAndReturnsHomeAtScaleOne)
{
    startGallery();
    pointAt(700.0f, 300.0f);
    const planar::Vector2 pointer(700.0f, 300.0f);
    for (int i = 1; i <= 4; ++i)
    {
        camera().onMouseScroll(0.0f, -1.0f);
        const float scale = root()->getScale().x;
        EXPECT_NEAR(scale, std::pow(1.1f, static_cast<float>(i)), 1e-4f);
        EXPECT_EQ(root()->getScale().y, scale);
        // The scene point under the pointer is (700, 300) at every zoom.
        const planar::Vector2 underPointer = (pointer - root()->getPosition()) / scale;
        EXPECT_NEAR(underPointer.x, 700.0f, 0.01f);
        EXPECT_NEAR(underPointer.y, 300.0f, 0.01f);
    }
    EXPECT_EQ(camera().mode, CameraState::Zooming);
    ASSERT_NE(root()->getPosition(), planar::Vector2(0.0f, 0.0f));
    for (int i = 0; i < 8; ++i)
    {
        camera().onMouseScroll(0.0f, 1.0f);
        const planar::Vector2 position = root()->getPosition();
        const float scale = root()->getScale().x;
        EXPECT_GE(scale, 1.0f);
        EXPECT_LE(position.x, 0.0f);
        EXPECT_GE(position.x, 1000.0f - 1000.0f * scale - 0.01f);
    }
    EXPECT_EQ(root()->getScale(), planar::Vector2(1.0f, 1.0f));
    EXPECT_EQ(root()->getPosition(), planar::Vector2(0.0f, 0.0f));
}

// A zoom that lands on exactly 1 places the root as every zoom-out does, then clamps it: a scene of the window's size
// goes back to the origin, a larger one keeps the player's place instead of jumping to its top-left corner, and an
// axis on which the scene is no larger than the window starts at 0.
TEST_F(CameraTest, ZoomLandingOnOneKeepsThePlaceOnALargeScene)
{
    struct Case
    {
        const char* gesture;
        planar::Vector2 size;
        planar::Vector2 from; // at scale 1.04
        planar::Vector2 placed;
    };
    // The zoom-out placement: x + w * (1.04 - 1) * -x / (w * 1.04 - 1000), and the same for y with h and 600.
    const Case cases[] = {
        {"pinch", {3000.0f, 2000.0f}, {-1106.0f, -829.0f}, {-1043.396f, -784.189f}},
        {"wheel", {3000.0f, 2000.0f}, {-1106.0f, -829.0f}, {-1043.396f, -784.189f}},
        {"pinch", {1000.0f, 600.0f}, {-20.0f, -12.0f}, {0.0f, 0.0f}},
        {"wheel", {1000.0f, 600.0f}, {-40.0f, -24.0f}, {0.0f, 0.0f}},
        // No larger than the window on an axis: that axis starts at 0, not against the far edge.
        {"wheel", {1000.0f, 500.0f}, {-40.0f, -20.0f}, {0.0f, 0.0f}},
        {"pinch", {800.0f, 500.0f}, {-32.0f, -20.0f}, {0.0f, 0.0f}},
        {"wheel", {3000.0f, 500.0f}, {-1106.0f, -20.0f}, {-1043.396f, 0.0f}},
        {"pinch", {900.0f, 2000.0f}, {-36.0f, -829.0f}, {0.0f, -784.189f}},
    };
    startGallery();
    pointAt(500.0f, 300.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.gesture) + " on a scene " + std::to_string(static_cast<int>(c.size.x)) + " wide");
        camera().onTouch({});
        root()->setSize(c.size);
        root()->setScale(planar::Vector2(1.04f, 1.04f));
        root()->setPosition(c.from);
        if (std::string(c.gesture) == "pinch")
        {
            camera().onTouch({{400.0f, 300.0f}, {600.0f, 300.0f}});
            camera().onTouch({{410.0f, 300.0f}, {590.0f, 300.0f}});
        }
        else
        {
            camera().onMouseScroll(0.0f, 1.0f);
        }
        EXPECT_EQ(root()->getScale(), planar::Vector2(1.0f, 1.0f));
        if (c.placed == planar::Vector2(0.0f, 0.0f))
        {
            EXPECT_EQ(root()->getPosition(), c.placed);
            continue;
        }
        EXPECT_NEAR(root()->getPosition().x, c.placed.x, 0.01f);
        EXPECT_NEAR(root()->getPosition().y, c.placed.y, 0.01f);
    }
}

TEST_F(CameraTest, WheelZoomStopsAtTheMaximum)
{
    startGallery();
    pointAt(500.0f, 300.0f);
    for (int i = 0; i < 20; ++i)
    {
        camera().onMouseScroll(0.0f, -1.0f);
    }
    EXPECT_EQ(root()->getScale(), planar::Vector2(3.0f, 3.0f));
    EXPECT_NEAR(root()->getPosition().x, -1000.0f, 0.01f);
    EXPECT_NEAR(root()->getPosition().y, -600.0f, 0.01f);
}

// Booleans count as 1 and 0; other types are ignored with a warning instead of ending the input handling.
TEST_F(CameraTest, SceneSettingsOfEveryType)
{
    startGallery();
    struct Case
    {
        const char* assignment;
        float maxZoom;
        bool panning;
        bool warned;
    };
    const Case cases[] = {
        {"__zoomPanningEnabled = 1", 3.0f, true, false},
        {"__zoomPanningEnabled = '0'", 3.0f, false, false},
        {"__zoomPanningEnabled = true", 3.0f, true, false},
        {"__zoomPanningEnabled = false", 3.0f, false, false},
        {"__zoomPanningEnabled = {}", 3.0f, true, true},
        {"__zoomPanningEnabled = print", 3.0f, true, true},
        {"__zoomPanningEnabled = nil", 3.0f, true, false},
        {"__maxZoomScale = '2.5'", 2.5f, true, false},
        {"__maxZoomScale = 'lots'", 0.0f, true, false},
        {"__maxZoomScale = true", 1.0f, true, false},
        {"__maxZoomScale = {}", 1.0f, true, true},
        {"__maxZoomScale = nil", 1.0f, true, false},
    };
    for (const Case& c : cases)
    {
        setSceneField(c.assignment);
        log.clear();
        EXPECT_EQ(getMaxZoomScale(), c.maxZoom) << c.assignment;
        EXPECT_EQ(isZoomPanningEnabled(), c.panning) << c.assignment;
        bool warned = false;
        for (const stratum::String& line : log.lines())
        {
            warned = warned || (line.startsWith("[tarn] WARNING: ") && line.endsWith(", not a number; ignoring it"));
        }
        EXPECT_EQ(warned, c.warned) << c.assignment;
    }
}

TEST_F(CameraTest, BooleanPanningSwitchTakesPartInADrag)
{
    startGallery();
    setSceneField("__zoomPanningEnabled = true");
    root()->setScale(planar::Vector2(2.0f, 2.0f));
    setSceneRootPosition(2.0f, -500.0f, -300.0f);
    pointAt(500.0f, 300.0f);
    camera().onPointerPressed();
    EXPECT_EQ(camera().mode, CameraState::PanArmed);
    // Less than 1% of the viewport diagonal (11.7 pixels) only arms.
    pointAt(505.0f, 305.0f);
    camera().onPointerMoved();
    EXPECT_EQ(camera().mode, CameraState::PanArmed);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-500.0f, -300.0f));
    pointAt(600.0f, 350.0f);
    camera().onPointerMoved();
    EXPECT_EQ(camera().mode, CameraState::Panning);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-400.0f, -250.0f));
    EXPECT_FALSE(ui->isPrimaryPointerDown());
    camera().onPointerReleased();
    EXPECT_EQ(camera().mode, CameraState::Idle);

    setSceneField("__zoomPanningEnabled = false");
    camera().onPointerPressed();
    pointAt(800.0f, 500.0f);
    camera().onPointerMoved();
    EXPECT_EQ(camera().mode, CameraState::Idle);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-400.0f, -250.0f));
}

TEST_F(CameraTest, DragPastTheBorderWaitsForThePointerToComeBack)
{
    startGallery();
    root()->setScale(planar::Vector2(2.0f, 2.0f));
    setSceneRootPosition(2.0f, -100.0f, -300.0f);
    pointAt(500.0f, 300.0f);
    camera().onPointerPressed();
    pointAt(700.0f, 300.0f);
    camera().onPointerMoved();
    EXPECT_EQ(root()->getPosition(), planar::Vector2(0.0f, -300.0f));
    // The clamped axis kept its anchor at 500: the scene waits until the pointer is back over it.
    pointAt(550.0f, 300.0f);
    camera().onPointerMoved();
    EXPECT_EQ(root()->getPosition(), planar::Vector2(0.0f, -300.0f));
    pointAt(450.0f, 300.0f);
    camera().onPointerMoved();
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-50.0f, -300.0f));
    pointAt(400.0f, 300.0f);
    camera().onPointerMoved();
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-100.0f, -300.0f));
}

TEST_F(CameraTest, InputReachesTheCameraThroughTheUI)
{
    startGallery();
    pointAt(500.0f, 300.0f);
    ui->onMouseScroll(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(root()->getScale().x, 1.1f);

    root()->setScale(planar::Vector2(2.0f, 2.0f));
    setSceneRootPosition(2.0f, -500.0f, -300.0f);
    ui->onPointerPressed(500.0f, 300.0f, 1);
    pointAt(600.0f, 350.0f);
    ui->onPointerMoved(600.0f, 350.0f);
    EXPECT_EQ(ui->getCameraMode(), CameraState::Panning);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-400.0f, -250.0f));
    ui->onPointerReleased(600.0f, 350.0f, 1);
    EXPECT_EQ(ui->getCameraMode(), CameraState::Idle);

    // A script's touch handler that answers false keeps the fingers from the camera.
    run("function ui.OnTouch(touches) return #touches ~= 2 or touches[1].x > 300 end");
    ui->onTouch({{400.0f, 300.0f}, {600.0f, 300.0f}});
    ui->onTouch({{300.0f, 300.0f}, {700.0f, 300.0f}});
    EXPECT_EQ(root()->getScale(), planar::Vector2(2.0f, 2.0f));
    // The camera measures from the last fingers it saw, 200 apart.
    ui->onTouch({{375.0f, 300.0f}, {625.0f, 300.0f}});
    EXPECT_FLOAT_EQ(root()->getScale().x, 2.5f);
}

TEST_F(CameraTest, SceneWithoutMaximumZoomIgnoresEveryGesture)
{
    start("intro.hall");
    ASSERT_NE(root(), nullptr);
    pointAt(500.0f, 300.0f);
    camera().onMouseScroll(0.0f, -1.0f);
    camera().onPointerPressed();
    pointAt(700.0f, 300.0f);
    camera().onPointerMoved();
    camera().onTouch({{400.0f, 300.0f}, {600.0f, 300.0f}});
    camera().onTouch({{300.0f, 300.0f}, {700.0f, 300.0f}});
    ui->update(1.0f);
    EXPECT_EQ(root()->getScale(), planar::Vector2(1.0f, 1.0f));
    EXPECT_EQ(root()->getPosition(), planar::Vector2(0.0f, 0.0f));
    EXPECT_EQ(camera().mode, CameraState::Idle);
}

TEST_F(CameraTest, PinchZoomsByTheFingerRatioAroundTheirMidpoint)
{
    startGallery();
    camera().onTouch({{400.0f, 300.0f}, {600.0f, 300.0f}});
    EXPECT_EQ(camera().mode, CameraState::Zooming);
    camera().onTouch({{350.0f, 300.0f}, {650.0f, 300.0f}});
    EXPECT_FLOAT_EQ(root()->getScale().x, 1.5f);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-250.0f, -150.0f));
    // One finger lifted: the pinch goes on as a pan.
    camera().onTouch({{350.0f, 300.0f}});
    EXPECT_EQ(camera().mode, CameraState::Panning);
    camera().onTouch({{400.0f, 320.0f}});
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-200.0f, -130.0f));
    camera().onTouch({});
    EXPECT_EQ(camera().mode, CameraState::Idle);
}

// Zooming out does not keep the point between the fingers: the shrink is shared by the two sides in proportion to
// how far the scene overhangs the viewport on each, so the scene keeps covering it.
TEST_F(CameraTest, ZoomingOutSharesTheShrinkByTheOverhangOnEachSide)
{
    startGallery();
    root()->setScale(planar::Vector2(2.0f, 2.0f));
    setSceneRootPosition(2.0f, -600.0f, -300.0f);
    camera().onTouch({{300.0f, 300.0f}, {700.0f, 300.0f}});
    camera().onTouch({{350.0f, 300.0f}, {650.0f, 300.0f}});
    EXPECT_FLOAT_EQ(root()->getScale().x, 1.5f);
    // x: 600 of the 1000 pixels of overhang are on the left, so 300 of the 500 the scene shrinks by; y: 300 of 600,
    // so 150 of 300. Keeping the scene point between the fingers, (550, 300), would have put x at -325.
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-300.0f, -150.0f));
    // The wheel alike: out from (-300, -150) at 1.5 to 1.5 / 1.1.
    pointAt(900.0f, 100.0f);
    camera().onMouseScroll(0.0f, 1.0f);
    const float scale = 1.5f / 1.1f;
    EXPECT_NEAR(root()->getScale().x, scale, 1e-5f);
    EXPECT_NEAR(root()->getPosition().x, -300.0f + 1000.0f * (1.5f - scale) * 300.0f / 500.0f, 0.01f);
    EXPECT_NEAR(root()->getPosition().y, -150.0f + 600.0f * (1.5f - scale) * 150.0f / 300.0f, 0.01f);
    EXPECT_NE(
        docsPage("authoring.md")
            .find("From zoom 2 at (−600, −300) in a 1000 × 600 window and scene, a pinch out to 1.5 puts the root "
                  "at (−300, −150), wherever the fingers are (keeping the point between them at (500, 300) would "
                  "have put it at (−325, −150))"),
        std::string::npos);
}

TEST_F(CameraTest, PinchFromOneSpotChangesNothing)
{
    startGallery();
    camera().onTouch({{500.0f, 300.0f}, {500.0f, 300.0f}});
    camera().onTouch({{400.0f, 300.0f}, {600.0f, 300.0f}});
    EXPECT_EQ(root()->getScale(), planar::Vector2(1.0f, 1.0f));
    EXPECT_EQ(root()->getPosition(), planar::Vector2(0.0f, 0.0f));
    // From there on the fingers have a distance and zoom as usual.
    camera().onTouch({{300.0f, 300.0f}, {700.0f, 300.0f}});
    EXPECT_FLOAT_EQ(root()->getScale().x, 2.0f);
}

TEST_F(CameraTest, CloseFingersZoomByAShareOfTheirRatio)
{
    startGallery();
    camera().zoomPhaseInDistance = 1.0f;
    const float dpi = lumen::getSystemInfo().displayDpi;
    ASSERT_GT(dpi, 0.0f);
    // Twice the distance, ending a quarter of the phase-in distance apart.
    const float apart = dpi / 4.0f;
    camera().onTouch({{500.0f - apart / 4.0f, 300.0f}, {500.0f + apart / 4.0f, 300.0f}});
    camera().onTouch({{500.0f - apart / 2.0f, 300.0f}, {500.0f + apart / 2.0f, 300.0f}});
    EXPECT_NEAR(root()->getScale().x, 1.0f + (0.98f * 0.25f + 0.02f), 1e-5f);
    // Beyond the phase-in distance the ratio counts in full.
    camera().zoomPhaseInDistance = 0.1f;
    const float before = root()->getScale().x;
    camera().onTouch({{500.0f - apart, 300.0f}, {500.0f + apart, 300.0f}});
    EXPECT_NEAR(root()->getScale().x, before * 2.0f, 1e-4f);
}

TEST_F(CameraTest, TouchGesturesWaitWhileTheSceneIsLocked)
{
    startGallery();
    tarn::sceneLocked = true;
    camera().onTouch({{400.0f, 300.0f}, {600.0f, 300.0f}});
    camera().onTouch({{300.0f, 300.0f}, {700.0f, 300.0f}});
    tarn::sceneLocked = false;
    EXPECT_EQ(root()->getScale(), planar::Vector2(1.0f, 1.0f));
}

TEST_F(CameraTest, ZoomPhaseInDistanceSetting)
{
    struct Case
    {
        const char* value;
        bool set;
        float distance;
    };
    const Case cases[] = {{"0.75", true, 0.75f}, {"far", true, 0.0f}, {"", false, 0.0f}};
    for (const Case& c : cases)
    {
        if (c.set)
        {
            tarn::config["zoomPhaseInDistance"] = c.value;
        }
        start("");
        EXPECT_EQ(camera().zoomPhaseInDistance, c.set ? c.distance : 0.0f) << c.value;
        TearDown();
        SetUp();
    }
}

TEST_F(CameraTest, EdgePanningMovesAViewportPerSecondAtTheEdge)
{
    startGallery();
    root()->setScale(planar::Vector2(2.0f, 2.0f));
    setSceneRootPosition(2.0f, -500.0f, -300.0f);
    pointAt(0.0f, 300.0f);
    ui->update(0.1f);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-400.0f, -300.0f));
    pointAt(999.0f, 599.0f);
    ui->update(0.1f);
    EXPECT_NEAR(root()->getPosition().x, -400.0f - 95.0f, 0.01f);
    EXPECT_NEAR(root()->getPosition().y, -300.0f - 55.0f, 0.01f);
    // Away from the edges nothing moves, and at the edge an unzoomed scene does not either.
    pointAt(500.0f, 300.0f);
    const planar::Vector2 before = root()->getPosition();
    ui->update(0.1f);
    EXPECT_EQ(root()->getPosition(), before);
    root()->setScale(planar::Vector2(1.0f, 1.0f));
    root()->setPosition(0.0f, 0.0f);
    pointAt(0.0f, 0.0f);
    ui->update(0.1f);
    EXPECT_EQ(root()->getPosition(), planar::Vector2(0.0f, 0.0f));
}

TEST_F(CameraTest, FocusAnimatesThePointToTheCentre)
{
    startGallery();
    pointAt(500.0f, 300.0f);
    focusScenePoint(true, planar::Vector2(800.0f, 450.0f), -1.0f, 2.0f);
    EXPECT_TRUE(root()->isAnimated());
    // The frame's edge panning would stop the animation at once were the cursor at an edge.
    for (int i = 0; i < 20; ++i)
    {
        ui->update(0.1f);
        lumenui::update(0.1f);
    }
    EXPECT_EQ(root()->getScale(), planar::Vector2(2.0f, 2.0f));
    // (500, 300) − (1600, 900) would uncover the viewport; clamped to (−1000, −600).
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-1000.0f, -600.0f));
    focusScenePoint(false, planar::Vector2(500.0f, 300.0f), 4.0f, 9.0f);
    lumenui::update(0.25f);
    EXPECT_EQ(root()->getScale(), planar::Vector2(3.0f, 3.0f));
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-1000.0f, -600.0f));
}

// The speed is the root's travel in viewport pixels: by default the viewport's diagonal each second (1166.2 in the
// 1000 × 600 window), so at zoom 2.5 a scene point passes the screen at 2.5 times its speed in scene pixels. Frames
// of 1/30 s, as a driven run steps them.
TEST_F(CameraTest, FocusMovesTheRootAtItsSpeedInViewportPixels)
{
    const float diagonal = std::hypot(1000.0f, 600.0f);
    struct Case
    {
        const char* arguments;
        float pixelsPerSecond;
    };
    const Case cases[] = {
        {"", diagonal},
        {", -1", diagonal},
        {", 300", 300.0f},
        // Not scaled: the animators' own speed, 2 runs of the trip a second.
        {", 2, -1, false", 2.0f * std::hypot(1500.0f, 450.0f)},
    };
    startGallery();
    pointAt(500.0f, 300.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        root()->setScale(planar::Vector2(2.5f, 2.5f));
        root()->setPosition(0.0f, 0.0f);
        // (500, 300) − (900, 300) × 2.5 is clamped to x −1500, so the trip is 1566 pixels.
        run(stratum::String("scene.focusPoint(900, 300") + c.arguments + ")");
        const planar::Vector2 target(-1500.0f, -450.0f);
        const float trip = std::hypot(target.x, target.y);
        const int frames = static_cast<int>(std::ceil(trip / c.pixelsPerSecond * 30.0f));
        for (int frame = 1; frame < frames; ++frame)
        {
            ui->update(1.0f / 30.0f);
            const planar::Vector2 at = root()->getPosition();
            ASSERT_NEAR(std::hypot(at.x, at.y), c.pixelsPerSecond * frame / 30.0f, 0.5f) << "frame " << frame;
        }
        ui->update(1.0f / 30.0f);
        EXPECT_EQ(root()->getPosition(), target);
        EXPECT_EQ(root()->getScale(), planar::Vector2(2.5f, 2.5f));
    }
}

// A trip that also zooms takes the root's travel in viewport pixels divided by the speed, and the zoom changes along
// with the move, both ending together; the zoom the camera starts from is the root's scale_x.
TEST_F(CameraTest, AZoomingFocusTripTakesTheRootsTravelOverTheSpeed)
{
    startGallery();
    pointAt(500.0f, 300.0f);
    // To (500, 300) - (800, 450) x 2, clamped to (-1000, -600): 1166.2 pixels at 500 a second, 2.33 seconds.
    run("scene.focusPoint(800, 450, 500, 2)");
    const float seconds = std::hypot(1000.0f, 600.0f) / 500.0f;
    const int half = static_cast<int>(seconds / 2.0f * 30.0f);
    for (int frame = 0; frame < half; ++frame)
    {
        ui->update(1.0f / 30.0f);
    }
    const float done = half / 30.0f / seconds;
    EXPECT_NEAR(root()->getPosition().x, -1000.0f * done, 0.5f);
    EXPECT_NEAR(root()->getScale().x, 1.0f + done, 1e-3f);
    const int frames = static_cast<int>(std::ceil(seconds * 30.0f));
    for (int frame = half; frame < frames; ++frame)
    {
        ui->update(1.0f / 30.0f);
    }
    EXPECT_EQ(root()->getScale(), planar::Vector2(2.0f, 2.0f));
    EXPECT_EQ(root()->getPosition(), planar::Vector2(-1000.0f, -600.0f));
    EXPECT_NE(docsPage("authoring.md")
                  .find(stratum::format("`scene.focusPoint(800, 450, 500, 2)` in a 1000 × 600 window and scene moves "
                                        "the root to (−1000, −600), %.0f pixels, in %.1f seconds, the zoom passing 1.5 "
                                        "half way",
                                        std::hypot(1000.0f, 600.0f), seconds)
                            .c_str()),
              std::string::npos);
    // A root scaled on y alone is unzoomed to the camera: a trip without a zoom of its own does nothing.
    root()->setScale(planar::Vector2(1.0f, 2.0f));
    root()->setPosition(0.0f, 0.0f);
    run("scene.focusPoint(800, 450)");
    EXPECT_FALSE(root()->isAnimated());
    root()->setScale(planar::Vector2(2.0f, 1.0f));
    run("scene.focusPoint(800, 450)");
    EXPECT_TRUE(root()->isAnimated());
    EXPECT_NE(docsPage("authoring.md").find("a root scaled on y alone counts as unzoomed"), std::string::npos);
}

} // namespace
} // namespace tarn::test
