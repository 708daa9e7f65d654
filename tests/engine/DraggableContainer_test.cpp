// The draggable container: a press on one of its children, the travel threshold, the drag and its events, and
// clicks that pass through it.
#include <gtest/gtest.h>

#include "engine/Session.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/objects/DraggableContainer.h"
#include "engine/objects/TarnImageBox.h"
#include "tests/engine/GameFixture.h"
#include "tests/base/PlanarPrinters.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"

namespace tarn::test
{
namespace
{

// The string is a function-local static, so it outlives each test and gathers the words in the
// order the events execute. SetUp empties it, and a test that checks a second gesture empties it
// again. Each entry ends with a space, so a full drag reads "begin end ".
stratum::String& journal()
{
    static stratum::String text;
    return text;
}

// Adds its word to the journal when it runs.
class JournalEntry : public lumenui::Event
{
public:
    explicit JournalEntry(const char* entry) : entry(entry) {}
    JournalEntry* clone() const override { return new JournalEntry(entry); }
    void execute(lumenui::EventArgs*) override { journal() += stratum::String(entry) + " "; }

private:
    // Only the pointer is kept, and clone() passes the same one on, so the text must outlive every
    // clone. The callers pass string literals.
    const char* entry;
};

lumenui::Event* journalling(const char* entry)
{
    return new JournalEntry(entry);
}

// A 100 x 100 container "drag" at (100, 100) in the UI whose child "piece" covers its left half, over a button
// "below" that fills the same square.
class DraggableContainerTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        journal() = "";
        start();
        // Mouse events queued on the window reach the UI through this delegate. TearDown detaches
        // it before the base fixture takes the rest down.
        window.setMouseDelegate(&tarn::eventDelegate);
        Chapter* uiChapter = ui->getChapter();
        below = new TarnImageBox("below");
        below->setRect(100.0f, 100.0f, 100.0f, 100.0f);
        uiChapter->registerObjects(below);
        ui->getRootObject()->addChild(below);
        drag = new DraggableContainer("drag");
        drag->setRect(100.0f, 100.0f, 100.0f, 100.0f);
        // Both objects fill the same square, so the higher order puts the container in front of
        // "below", and a press there meets the container first.
        drag->setZOrder(1);
        uiChapter->registerObjects(drag);
        ui->getRootObject()->addChild(drag);
        auto* piece = new lumenui::Object("piece");
        // The rectangle is relative to the container: in the UI it spans x 100 to 150 and y 100 to
        // 200. A press at x 120 therefore lands on the piece and one at x 180 misses it.
        piece->setRect(0.0f, 0.0f, 50.0f, 100.0f);
        drag->registerChild(piece);
        drag->registerEvent("BeginDrag", journalling("begin"));
        drag->registerEvent("EndDrag", journalling("end"));
    }

    void TearDown() override
    {
        window.setMouseDelegate(nullptr);
        GameFixture::TearDown();
    }

    // One pointer event, then the frame that watches it.
    void mouse(int type, float x, float y)
    {
        // Queueing alone delivers nothing: checkEvents() hands the event to the delegate, and the
        // update then lets the container react to the new pointer state.
        window.queueMouseEvent(type, x, y, 1);
        window.checkEvents();
        ui->update(0.01f);
    }

    // Raw pointers to objects registered with the UI's dataset; the fixture never deletes them
    // itself.
    TarnImageBox* below = nullptr;
    DraggableContainer* drag = nullptr;
};

TEST_F(DraggableContainerTest, ADragStartsPastATenthOfTheSideAndFollowsThePointer)
{
    mouse(lumen::MouseEventType::MOUSE_DOWN, 120.0f, 150.0f);
    EXPECT_TRUE(drag->isPressed());
    // Exactly 10 is not farther than a tenth of the square root of the area.
    mouse(lumen::MouseEventType::MOUSE_MOVE, 130.0f, 150.0f);
    EXPECT_FALSE(drag->isDragging());
    mouse(lumen::MouseEventType::MOUSE_MOVE, 131.0f, 150.0f);
    EXPECT_TRUE(drag->isDragging());
    // Crossing the threshold moves nothing yet. The offset counts from the pointer where the drag
    // began, (131, 150), so the move to (200, 180) adds (69, 30) and gives (169, 130).
    EXPECT_EQ(drag->getPosition(), planar::Vector2(100.0f, 100.0f));
    mouse(lumen::MouseEventType::MOUSE_MOVE, 200.0f, 180.0f);
    EXPECT_EQ(drag->getPosition(), planar::Vector2(169.0f, 130.0f));
    mouse(lumen::MouseEventType::MOUSE_UP, 200.0f, 180.0f);
    EXPECT_FALSE(drag->isDragging());
    ui->update(0.01f);
    EXPECT_EQ(journal(), "begin end ");
}

TEST_F(DraggableContainerTest, OnlyAnUncoveredChildCanBeGrabbed)
{
    // The right half of the rectangle holds no child.
    mouse(lumen::MouseEventType::MOUSE_DOWN, 180.0f, 150.0f);
    EXPECT_FALSE(drag->isPressed());
    mouse(lumen::MouseEventType::MOUSE_UP, 180.0f, 150.0f);

    auto* cover = new lumenui::Object("cover");
    // The cover spans 100 to 130 on both axes. The press at (110, 110) would hit the piece as
    // well, so only the cover in front can refuse it, while (120, 170) below lies clear of it.
    cover->setRect(100.0f, 100.0f, 30.0f, 30.0f);
    cover->setZOrder(5);
    ui->getChapter()->registerObjects(cover);
    ui->getRootObject()->addChild(cover);
    mouse(lumen::MouseEventType::MOUSE_DOWN, 110.0f, 110.0f);
    EXPECT_FALSE(drag->isPressed());
    mouse(lumen::MouseEventType::MOUSE_UP, 110.0f, 110.0f);

    // A press released without moving raises nothing.
    mouse(lumen::MouseEventType::MOUSE_DOWN, 120.0f, 170.0f);
    EXPECT_TRUE(drag->isPressed());
    mouse(lumen::MouseEventType::MOUSE_UP, 120.0f, 170.0f);
    EXPECT_FALSE(drag->isPressed());
    ui->update(0.01f);
    EXPECT_EQ(journal(), "");
}

TEST_F(DraggableContainerTest, PausingOrSwitchingDraggableOffEndsTheDrag)
{
    for (int way = 0; way < 2; ++way)
    {
        SCOPED_TRACE(way == 0 ? "pause" : "draggable off");
        journal() = "";
        mouse(lumen::MouseEventType::MOUSE_DOWN, 120.0f, 150.0f);
        mouse(lumen::MouseEventType::MOUSE_MOVE, 140.0f, 150.0f);
        ASSERT_TRUE(drag->isDragging());
        if (way == 0)
        {
            tarn::paused = true;
        }
        else
        {
            drag->setProperty("draggable", "0");
        }
        // The container notices the changed state on this next event and frame, not at the moment
        // the flag or property is set.
        mouse(lumen::MouseEventType::MOUSE_MOVE, 160.0f, 150.0f);
        EXPECT_FALSE(drag->isDragging());
        tarn::paused = false;
        drag->setProperty("draggable", "1");
        mouse(lumen::MouseEventType::MOUSE_UP, 160.0f, 150.0f);
        ui->update(0.01f);
        // A single "end" shows that the later release does not end the drag a second time.
        EXPECT_EQ(journal(), "begin end ");
        // The second pass presses at the same coordinates, so the piece has to be back under x
        // 120.
        drag->setPosition(100.0f, 100.0f);
    }
}

TEST_F(DraggableContainerTest, AnUpdatePositionHandlerPlacesTheContainerItself)
{
    drag->registerEvent("UpdatePosition", journalling("update"));
    mouse(lumen::MouseEventType::MOUSE_DOWN, 120.0f, 150.0f);
    mouse(lumen::MouseEventType::MOUSE_MOVE, 140.0f, 150.0f);
    mouse(lumen::MouseEventType::MOUSE_MOVE, 150.0f, 170.0f);
    EXPECT_EQ(drag->getPosition(), planar::Vector2(100.0f, 100.0f));
    // With a handler registered, the position the drag would give is only offered in these
    // properties: from the start at (140, 150) the pointer went (10, 20), so 100 + 10 and 100 +
    // 20. Scripts or tests cannot set them, as the refused setProperty shows.
    EXPECT_EQ(drag->getProperty("new_x"), "110.000000");
    EXPECT_EQ(drag->getProperty("new_y"), "120.000000");
    EXPECT_FALSE(drag->setProperty("new_x", "5"));
    mouse(lumen::MouseEventType::MOUSE_UP, 150.0f, 170.0f);
    ui->update(0.01f);
    // Two moves give one "update", because the first of them only starts the drag.
    EXPECT_EQ(journal(), "begin update end ");
}

TEST_F(DraggableContainerTest, WithClickThroughAClickReachesTheObjectBelowAndADragCancelsIt)
{
    below->registerEvent("Click", journalling("below-click"));
    drag->setProperty("clickThrough", "1");
    EXPECT_EQ(drag->getProperty("clickThrough"), "1");
    mouse(lumen::MouseEventType::MOUSE_DOWN, 120.0f, 150.0f);
    mouse(lumen::MouseEventType::MOUSE_UP, 120.0f, 150.0f);
    ui->update(0.01f);
    EXPECT_EQ(journal(), "below-click ");

    journal() = "";
    mouse(lumen::MouseEventType::MOUSE_DOWN, 120.0f, 150.0f);
    mouse(lumen::MouseEventType::MOUSE_MOVE, 140.0f, 150.0f);
    EXPECT_TRUE(drag->isDragging());
    mouse(lumen::MouseEventType::MOUSE_MOVE, 150.0f, 160.0f);
    EXPECT_EQ(drag->getPosition(), planar::Vector2(110.0f, 110.0f));
    mouse(lumen::MouseEventType::MOUSE_UP, 150.0f, 160.0f);
    ui->update(0.01f);
    // No "below-click" here: once the press became a drag, its release no longer counts as a click
    // for the object behind.
    EXPECT_EQ(journal(), "begin end ");
}

} // namespace
} // namespace tarn::test
