// Image boxes and image buttons: image sizing and names, the button's state table with its events, the image
// shown in each state, darkening while pushed and the hover highlight.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/ui/UiDeviceFixture.h"
#include "tests/ui/UiFramework.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/Image.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"

using lumenui::ImageBox;
using lumenui::ImageButton;
using lumenui::Object;

namespace
{

// One draw, copied at the moment it happens. The blend mode has to be kept here because the button
// changes it only for the highlight and then puts it back.
struct DrawCall
{
    stratum::String image;
    planar::Rectangle rect;
    lumen::Color color;
    lumen::BlendMode blendMode;
};

// Shared by all recording images, which know nothing of the fixture that reads them. The fixtures
// clear it, as it outlives a single test.
std::vector<DrawCall> drawCalls;
harray<stratum::String> events;

// An image that records its draws instead of rendering.
class RecordingImage : public lumenui::Image
{
public:
    // There is no texture because nothing is rendered; the rectangle still supplies the size that
    // an image box takes over.
    RecordingImage(const stratum::String& name, float w, float h) : Image(nullptr, name, planar::Rectangle(0, 0, w, h))
    {
    }
    RecordingImage* clone() const override { return new RecordingImage(*this); }
    void draw(const planar::Rectangle& rect, lumen::Color color) override
    {
        drawCalls.push_back({name, rect, color, getBlendMode()});
    }
};

// Journals "<event>" followed by the key code or the text the event carries.
class ButtonEvent : public lumenui::Event
{
public:
    explicit ButtonEvent(const stratum::String& type) : type(type) {}
    ButtonEvent* clone() const override { return new ButtonEvent(*this); }
    void execute(lumenui::EventArgs* args) override
    {
        // A key code other than 0 wins over the text. A click with key 1 becomes "Click 1", while
        // an event with neither is journaled by its type alone, such as "HoverStarted".
        stratum::String detail = args->keyCode != 0 ? stratum::String(args->keyCode) : args->string;
        events.add(detail != "" ? type + " " + detail : type);
    }
    stratum::String type;
};

// Marks itself loaded without a file and lets the test choose the root.
class TestDataset : public lumenui::Dataset
{
public:
    explicit TestDataset(const stratum::String& name) : Dataset("", name) { loaded = true; }
    void setRoot(Object* object) { root = object; }
};

// The button covers 10 to 60 on both axes. The outside point misses it but is still within the 200
// x 200 root.
const planar::Vector2 inside(20, 20);
const planar::Vector2 outside(150, 150);

// A dataset with a 200 x 200 root holding a button at (10, 10, 50, 50) and the four 20 x 10 images "normal",
// "hover", "pushed" and "disabled"; every button event is journaled.
class Buttons : public tarn::test::UiFramework
{
protected:
    void SetUp() override
    {
        UiFramework::SetUp();
        // Both journals are globals and may hold entries from the previous test.
        drawCalls.clear();
        events.clear();
        dataset = new TestDataset("ui");
        for (const char* name : {"normal", "hover", "pushed", "disabled"})
        {
            dataset->registerImage(new RecordingImage(name, 20, 10));
        }
        root = new Object("root");
        root->setRect(0, 0, 200, 200);
        button = new ImageButton("button");
        button->setRect(10, 10, 50, 50);
        root->addChild(button);
        dataset->registerObjects(root);
        dataset->setRoot(root);
        for (const stratum::String& type :
             {lumenui::Event::MouseDown, lumenui::Event::MouseUp, lumenui::Event::Click, lumenui::Event::ButtonDown,
              lumenui::Event::ButtonUp, lumenui::Event::ButtonTrigger, lumenui::Event::HoverStarted,
              lumenui::Event::HoverFinished})
        {
            // Each event type gets its own object, since the type it was made with is what it
            // writes to the journal.
            button->registerEvent(type, new ButtonEvent(type));
        }
    }

    void TearDown() override
    {
        // The cursor and the hover switch are global, so they are put back here; a test that
        // changed them would otherwise affect the next.
        lumenui::setCursorPosition(planar::Vector2());
        lumenui::hoverEffectEnabled = true;
        UiFramework::TearDown();
    }

    // One frame with the cursor at point, running the events queued so far.
    void frame(planar::Vector2 point)
    {
        lumenui::setCursorPosition(point);
        lumenui::update(0.0f);
        lumenui::processEvents();
    }
    void setAllImages()
    {
        button->setProperty("image", "normal");
        button->setProperty("hover_image", "hover");
        button->setProperty("pushed_image", "pushed");
        button->setProperty("disabled_image", "disabled");
    }
    // The qualified call gives the image shown at present. The button's own getImage keeps
    // returning the normal image, even while another one is shown.
    stratum::String shown()
    {
        return button->ImageBox::getImage() != nullptr ? button->ImageBox::getImage()->getName() : "";
    }

    TestDataset* dataset = nullptr;
    Object* root = nullptr;
    ImageButton* button = nullptr;
};

using Step = std::function<void(Object& root, ImageButton& button)>;

// One row of the table: what is done to the button, the events that must follow in exactly this
// order, and whether it is still pushed at the end.
struct StateCase
{
    // Becomes part of the test's name, so it must be unique and free of spaces.
    const char* name;
    // Steps run between frames; each entry is a cursor position for the frame after its step.
    std::vector<std::pair<Step, planar::Vector2>> steps;
    harray<stratum::String> expectedEvents;
    bool pushedAfter;
};

class ButtonStates : public Buttons, public testing::WithParamInterface<StateCase>
{
};

TEST_P(ButtonStates, RaiseTheseEvents)
{
    // A step runs before its frame moves the cursor, so it acts at the previous entry's point. In
    // {leftDown, outside} after an inside frame, the press lands on the button and only then does
    // the pointer leave.
    for (const auto& [step, point] : GetParam().steps)
    {
        step(*root, *button);
        frame(point);
    }
    EXPECT_EQ(events, GetParam().expectedEvents);
    EXPECT_EQ(button->isPushed(), GetParam().pushedAfter);
}

void nothing(Object&, ImageButton&) {}
void leftDown(Object& root, ImageButton&)
{
    // Input goes to the root, which passes it on to the button, as with real input.
    root.onMouseDown(1);
}
void leftUp(Object& root, ImageButton&)
{
    root.onMouseUp(1);
}
void rightDown(Object& root, ImageButton&)
{
    root.onMouseDown(3);
}
void rightUp(Object& root, ImageButton&)
{
    root.onMouseUp(3);
}
void padDown(Object& root, ImageButton&)
{
    // The code comes back as the detail of the journaled events, as in "ButtonDown 11".
    root.onButtonDown(11);
}
void padUp(Object& root, ImageButton&)
{
    root.onButtonUp(11);
}
void cancel(Object& root, ImageButton&)
{
    root.onMouseCancel(1);
}
void disable(Object&, ImageButton& button)
{
    button.setEnabled(false);
}

// A click needs press and release on the button, though the pointer may leave in between. A
// release outside raises neither MouseUp nor Click. In PressedOutside the release also happens
// outside, because the cursor moves in only afterwards. The right key raises no MouseDown but does
// raise MouseUp. A cancel raises MouseUp without Click, and the later release adds nothing.
// Disabling ends the hover with an event but the press without one, and a new press is then
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonStates,
    testing::Values(
        StateCase{"ClickInside",
                  {{nothing, inside}, {leftDown, inside}, {leftUp, inside}},
                  {"HoverStarted", "MouseDown 1", "MouseUp 1", "Click 1"},
                  false},
        StateCase{"RightKeyOnlyReleases",
                  {{nothing, inside}, {rightDown, inside}, {rightUp, inside}},
                  {"HoverStarted", "MouseUp 3"},
                  false},
        StateCase{"ReleasedOutside",
                  {{nothing, inside}, {leftDown, outside}, {leftUp, outside}},
                  {"HoverStarted", "MouseDown 1", "HoverFinished"},
                  false},
        StateCase{"OutAndBackIn",
                  {{nothing, inside}, {leftDown, outside}, {nothing, inside}, {leftUp, inside}},
                  {"HoverStarted", "MouseDown 1", "HoverFinished", "HoverStarted", "MouseUp 1", "Click 1"},
                  false},
        StateCase{
            "PressedOutside", {{nothing, outside}, {leftDown, outside}, {leftUp, inside}}, {"HoverStarted"}, false},
        StateCase{"StillPushed", {{nothing, inside}, {leftDown, inside}}, {"HoverStarted", "MouseDown 1"}, true},
        StateCase{"CancelEndsThePress",
                  {{nothing, inside}, {leftDown, inside}, {cancel, inside}, {leftUp, inside}},
                  {"HoverStarted", "MouseDown 1", "MouseUp 1"},
                  false},
        StateCase{"DisablingEndsHoverAndPress",
                  {{nothing, inside}, {leftDown, inside}, {disable, inside}, {leftDown, inside}},
                  {"HoverStarted", "MouseDown 1", "HoverFinished"},
                  false},
        StateCase{"ControllerButton",
                  {{nothing, inside}, {padDown, inside}, {padUp, inside}},
                  {"HoverStarted", "ButtonDown 11", "ButtonUp 11", "ButtonTrigger 11"},
                  false}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

TEST_F(Buttons, ImageShownInEachState)
{
    setAllImages();
    frame(outside);
    EXPECT_EQ(shown(), "normal");
    frame(inside);
    EXPECT_EQ(shown(), "hover");
    // With the effect switched off the normal image is shown even though the pointer is on the
    // button.
    lumenui::hoverEffectEnabled = false;
    frame(inside);
    EXPECT_EQ(shown(), "normal");
    lumenui::hoverEffectEnabled = true;
    root->onMouseDown(1);
    frame(inside);
    EXPECT_EQ(shown(), "pushed");
    // The button has not been released, but the pushed image is shown only while the pointer is
    // over it.
    frame(outside);
    EXPECT_EQ(shown(), "normal");
    button->setEnabled(false);
    frame(inside);
    EXPECT_EQ(shown(), "disabled");
    // The state changes what is shown, not the image that was set as the normal one.
    EXPECT_EQ(button->getImage()->getName(), "normal");
    // The image was set as "disabled" and reads back with its dataset's name in front.
    EXPECT_EQ(button->getProperty("disabled_image"), "ui.disabled");
}

TEST_F(Buttons, FocusedObjectWithTheSameIndexMakesTheButtonHovered)
{
    Object* field = new Object("field");
    dataset->registerObjects(field);
    field->setFocusIndex(2);
    button->setFocusIndex(2);
    field->setFocused(true);
    // The pointer is away from the button, so the hover can only come from the focused field that
    // shares index 2.
    frame(outside);
    EXPECT_TRUE(button->isHovered());
    // Hiding the focused field is enough to end the hover; its focus is not taken away explicitly.
    field->setVisible(false);
    frame(outside);
    EXPECT_FALSE(button->isHovered());
}

// A button of the dataset outside its root's tree (a scene's button, whose chapter's root is the first object the
// chapter's file declares) finds the pointer through its own topmost ancestor, and is hovered and pressed.
TEST_F(Buttons, AButtonOutsideItsDatasetsRootTreeIsHoveredAndPressed)
{
    Object* stage = new Object("stage");
    // The stage starts at x = 300, so its button covers 310 to 360 across and cannot overlap the
    // root's button at 10 to 60.
    stage->setRect(300, 0, 200, 200);
    ImageButton* outsider = new ImageButton("outsider");
    outsider->setRect(10, 10, 50, 50);
    stage->addChild(outsider);
    dataset->registerObjects(stage);
    outsider->registerEvent(lumenui::Event::Click, new ButtonEvent(lumenui::Event::Click));
    const planar::Vector2 onOutsider(320, 20);
    frame(onOutsider);
    // The stage is not in the root's tree, so the test updates it and sends it the mouse input
    // itself.
    stage->update(0.0f);
    EXPECT_TRUE(outsider->isHovered());
    EXPECT_FALSE(button->isHovered());
    stage->onMouseDown(1);
    stage->onMouseUp(1);
    lumenui::processEvents();
    // Only Click is registered on this button. The other one journals all its events, so a single
    // entry also shows that the root's button reacted to nothing.
    EXPECT_EQ(events, harray<stratum::String>({"Click 1"}));
    // The root's own button keeps its hover from the root's tree.
    frame(inside);
    stage->update(0.0f);
    EXPECT_TRUE(button->isHovered());
    EXPECT_FALSE(outsider->isHovered());
}

TEST_F(Buttons, ImageBoxTakesTheImageSizeOnlyWhereItHasNone)
{
    ImageBox* box = new ImageBox("box");
    ImageBox* wide = new ImageBox("wide");
    // With a width set and no height, only the height may come from the image: 100 x 10.
    wide->setWidth(100);
    dataset->registerObjects(box);
    dataset->registerObjects(wide);
    // The bare name and the one with the dataset's name in front lead to the same image.
    box->setProperty("image", "normal");
    wide->setProperty("image", "ui.normal");
    EXPECT_EQ(box->getSize(), planar::Vector2(20, 10));
    // The pivot is moved to the middle of the new size: half of 20 x 10 is (10, 5).
    EXPECT_EQ(box->getPivot(), planar::Vector2(10, 5));
    EXPECT_EQ(wide->getSize(), planar::Vector2(100, 10));
    EXPECT_EQ(wide->getPivot(), planar::Vector2(50, 5));
    EXPECT_EQ(box->getProperty("image"), "ui.normal");
    // Setting what it shows again does nothing; the empty name clears it.
    EXPECT_FALSE(box->trySetImageByName("ui.normal"));
    EXPECT_TRUE(box->setProperty("image", ""));
    EXPECT_EQ(box->getImage(), nullptr);
    // An unknown name throws, unlike the empty one, which is a valid way to show nothing.
    EXPECT_THROW(box->setProperty("image", "missing"), stratum::_Exception);
    // Outside a dataset there is nowhere to look the name up, so the box stays without an image
    // and nothing is thrown.
    ImageBox loose("loose");
    loose.setProperty("image", "normal");
    EXPECT_EQ(loose.getImage(), nullptr);
}

TEST_F(Buttons, UsedImagesListEveryStateOnce)
{
    setAllImages();
    // After this frame the box shows the normal image, so that image is in use both as the one
    // shown and as the normal one, yet must be listed once.
    frame(outside);
    harray<stratum::String> names =
        button->getUsedImages().mapped([](lumenui::BaseImage* image) { return image->getName(); });
    EXPECT_EQ(names, harray<stratum::String>({"normal", "pushed", "hover", "disabled"}));
}

// Draws the button for real against recording images. The button is itself the root, so its
// rectangle is also its place on the screen.
class ButtonDrawing : public tarn::test::UiDeviceFixture
{
protected:
    void SetUp() override
    {
        UiDeviceFixture::SetUp();
        // The UI is started after the device and is destroyed before it in TearDown.
        lumenui::init();
        drawCalls.clear();
        dataset = new TestDataset("ui");
        dataset->registerImage(new RecordingImage("normal", 20, 10));
        button = new ImageButton("button");
        button->setRect(10, 10, 50, 50);
        // The four channels scale to whole numbers, so the darkening and the alpha changes can be
        // compared exactly.
        button->setColor(lumen::Color(200, 100, 40, 200));
        dataset->registerObjects(button);
        dataset->setRoot(button);
        button->setProperty("image", "normal");
    }
    void TearDown() override
    {
        lumenui::setCursorPosition(planar::Vector2());
        lumenui::destroy();
        UiDeviceFixture::TearDown();
    }
    // The record is cleared after the update, so the result holds only this draw's calls. It is
    // returned as a copy, and a later call does not change it.
    std::vector<DrawCall> drawAt(planar::Vector2 point)
    {
        lumenui::setCursorPosition(point);
        lumenui::update(0.0f);
        drawCalls.clear();
        button->draw();
        return drawCalls;
    }
    TestDataset* dataset = nullptr;
    ImageButton* button = nullptr;
};

TEST_F(ButtonDrawing, HoverHighlightDarkeningAndDisabledAlpha)
{
    std::vector<DrawCall> calls = drawAt(outside);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].color, lumen::Color(200, 100, 40, 200));
    EXPECT_EQ(calls[0].rect.w, 50);

    calls = drawAt(inside);
    // The first call is the image itself, the second the highlight: same colour, a quarter of the
    // alpha (200 / 4 = 50), added to what is below.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].color, lumen::Color(200, 100, 40, 50));
    EXPECT_EQ(calls[1].blendMode, lumen::BlendMode::Add);
    // The additive mode must not stay on the image, or its next normal draw would be added as
    // well. The cast is needed because getImage returns the base type.
    EXPECT_EQ(dynamic_cast<lumenui::Image*>(button->getImage())->getBlendMode(), calls[0].blendMode);

    button->onMouseDown(1);
    calls = drawAt(inside);
    ASSERT_EQ(calls.size(), 1u);
    // Three quarters of each colour channel: 200, 100 and 40 become 150, 75 and 30, while the
    // alpha stays 200. The highlight is gone while the button is pushed.
    EXPECT_EQ(calls[0].color, lumen::Color(150, 75, 30, 200));
    // The press remains outside, but the darkening stops.
    calls = drawAt(outside);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].color, lumen::Color(200, 100, 40, 200));

    // Ends the press first, so the disabled drawing is checked on a button that is not pushed.
    button->onMouseCancel(1);
    button->setEnabled(false);
    calls = drawAt(inside);
    ASSERT_EQ(calls.size(), 1u);
    // Without a disabled image the normal one stands in at half alpha: 200 / 2 = 100.
    EXPECT_EQ(calls[0].color, lumen::Color(200, 100, 40, 100));

    dataset->registerImage(new RecordingImage("off", 20, 10));
    button->setProperty("disabled_image", "off");
    calls = drawAt(inside);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].image, "off");
    // An image made for the disabled state is drawn with the full tint; the halved alpha applies
    // only when there is none.
    EXPECT_EQ(calls[0].color, lumen::Color(200, 100, 40, 200));
}

} // namespace
