// The multitouch debug cursor through the engine UI: Alt brings it, the mouse presses and releases its simulated
// fingers, Ctrl adds the anchor and Shift moves the anchor with the pointer.
#include <gtest/gtest.h>

#include <cstring>

#include "debug/MultiTouchDebugCursor.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/lua/LuaInterface.h"
#include "host/gfx/Faults.h"
#include "platform/RenderSystem.h"
#include "tests/debug/DebugFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/lumenui.h"

namespace tarn::test
{
namespace
{

class MultiTouchTest : public DebugFixture
{
protected:
    // On pc, with the script's touch handler writing every list it gets as "x,y;x,y" into touchLog, and Alt held.
    void startWithCursor()
    {
        tarn::config["target"] = "pc";
        startDebug();
        LuaInterface::execute(LuaInterface::mainState,
                              "touchLog = {} function ui.OnTouch(t) local s = {} for i, p in ipairs(t) do "
                              "s[#s + 1] = string.format('%g,%g', p.x, p.y) end "
                              "touchLog[#touchLog + 1] = table.concat(s, ';') return true end");
        ui->onKeyDown(ALT);
        moveTo(400.0f, 300.0f);
        ASSERT_NE(MultiTouchDebugCursor::instance, nullptr);
    }

    // The pointer moves there and the UI moves its cursor container with it.
    void moveTo(float x, float y)
    {
        debugWindow.setCursor(x, y);
        ui->updateCursor();
    }

    // Every list the UI was sent, joined with "|".
    stratum::String sentLists() { return run("return table.concat(touchLog, '|')"); }

    stratum::String touchesText()
    {
        harray<stratum::String> points;
        for (const planar::Vector2& point : MultiTouchDebugCursor::instance->getTouches())
        {
            points.add(stratum::format("%g,%g", point.x, point.y));
        }
        return points.joined(";");
    }
};

TEST_F(MultiTouchTest, TouchesArePointerMirrorAndWithCtrlTheAnchor)
{
    startWithCursor();
    EXPECT_EQ(MultiTouchDebugCursor::instance->getAnchor(), planar::Vector2(400.0f, 300.0f));
    EXPECT_EQ(touchesText(), "400,300;400,300") << "at the anchor both fingers coincide";
    moveTo(300.0f, 300.0f);
    EXPECT_EQ(touchesText(), "300,300;500,300");
    ui->onKeyDown(CTRL);
    EXPECT_EQ(touchesText(), "300,300;500,300;400,300");
}

TEST_F(MultiTouchTest, PressAndReleaseSendOneListEachAndNoEmulatedTouch)
{
    startWithCursor();
    moveTo(300.0f, 250.0f);
    TarnLumenEventDelegate delegate;
    delegate.onMouseDown(1);
    EXPECT_TRUE(MultiTouchDebugCursor::instance->isPressed());
    EXPECT_FALSE(tarn::mouseDownForTouch) << "the mouse stands for the simulated fingers, not for one touch";
    delegate.onMouseUp(1);
    EXPECT_FALSE(MultiTouchDebugCursor::instance->isPressed());
    EXPECT_EQ(sentLists(), "300,250;500,350|");
    EXPECT_EQ(MultiTouchDebugCursor::instance->getSentTouches().size(), 0);

    ui->onKeyDown(CTRL);
    delegate.onMouseDown(1);
    delegate.onMouseUp(1);
    EXPECT_EQ(sentLists(), "300,250;500,350||300,250;500,350;400,300|");
}

TEST_F(MultiTouchTest, ReleasingAltWhilePressedLiftsTheFingers)
{
    startWithCursor();
    ui->onPointerPressed(0.0f, 0.0f, 1);
    ui->onKeyUp(ALT);
    ui->updateCursor();
    EXPECT_EQ(MultiTouchDebugCursor::instance, nullptr);
    EXPECT_EQ(sentLists(), "400,300;400,300|");
}

TEST_F(MultiTouchTest, DrawingTracksThePointerAndSendsChangedTouchesWhilePressed)
{
    RecordingRenderer renderer;
    startWithCursor();
    ui->draw();
    ui->onPointerPressed(0.0f, 0.0f, 1);
    moveTo(350.0f, 300.0f);
    ui->draw();
    ui->draw();
    // Until the release the current list goes out every frame it differs from the one sent at the press.
    EXPECT_EQ(sentLists(), "400,300;400,300|350,300;450,300|350,300;450,300");

    // Shift carries the anchor along: both fingers move by the same amount and keep their distance.
    ui->onPointerReleased(0.0f, 0.0f, 1);
    ui->onKeyDown(SHIFT);
    moveTo(380.0f, 320.0f);
    ui->draw();
    EXPECT_EQ(MultiTouchDebugCursor::instance->getAnchor(), planar::Vector2(430.0f, 320.0f));
    EXPECT_EQ(touchesText(), "380,320;480,320");

    // One filled square per finger, a strip of two triangles each, a fiftieth of the root's width wide and centred
    // on the finger (the drawing is relative to the pointer): yellow, orange, then red for the anchor.
    ui->onKeyDown(CTRL);
    renderer.setup->log.clear();
    ui->draw();
    harray<stratum::String> squares;
    for (const host::gfx::CallLog::Draw& draw : renderer.setup->log.draws)
    {
        if (draw.type == host::gfx::PrimitiveType::TriangleStrip && draw.primitiveCount == 2 &&
            draw.stride == static_cast<int>(sizeof(lumen::ColoredVertex)))
        {
            lumen::ColoredVertex corners[4];
            std::memcpy(corners, draw.vertices.data(), sizeof(corners));
            squares.add(stratum::format("%g,%g %gx%g %08X", corners[0].x, corners[0].y, corners[3].x - corners[0].x,
                                        corners[3].y - corners[0].y, corners[0].color));
        }
    }
    lumen::RenderSystem* system = renderer.renderSystem.get();
    const harray<stratum::String> expected = {
        stratum::format("-8,-8 16x16 %08X", system->getNativeColorUInt(lumen::Color(0xFF, 0xFF, 0x00, 0xC8))),
        stratum::format("92,-8 16x16 %08X", system->getNativeColorUInt(lumen::Color(0xFF, 0x80, 0x00, 0xC8))),
        stratum::format("42,-8 16x16 %08X", system->getNativeColorUInt(lumen::Color(0xFF, 0x01, 0x00, 0xC8)))};
    EXPECT_EQ(squares, expected);
}

} // namespace
} // namespace tarn::test
