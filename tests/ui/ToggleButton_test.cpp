// Toggle and option buttons: a click flips the state, option buttons keep at most one sibling on and refuse to be
// turned off, the toggled images stand in while on, and the properties.
#include <gtest/gtest.h>

#include "../base/LogCapture.h"
#include "StringPrinter.h"
#include "tests/ui/RecordingImage.h"
#include "tests/ui/WidgetScene.h"
#include "ui/widgets/ToggleButton.h"

using lumenui::ImageButton;
using lumenui::OptionButton;
using lumenui::ToggleButton;

namespace
{

// Buttons 40 x 40 placed side by side at x 0, 50, 100 inside a group container; images "off", "on", "on_hover".
class Toggles : public tarn::test::WidgetScene
{
protected:
    void SetUp() override
    {
        WidgetScene::SetUp();
        for (const char* name : {"off", "on", "on_hover", "on_pushed"})
        {
            // The images get the address of draws, a fixture member. It stays valid for their
            // whole life, because TearDown destroys the framework, and the dataset with it, before
            // the members go.
            dataset->registerImage(new tarn::test::RecordingImage(&draws, name, 20, 20));
        }
        group = add(new lumenui::Object("group"));
        group->setRect(0, 0, 400, 100);
    }

    // Creates the button as a child of group, so buttons made here are siblings, which is the
    // scope option buttons work in. The fixed 40 x 40 size is what click relies on to find the
    // middle.
    template <typename T> T* button(const stratum::String& name, float x)
    {
        T* made = add(new T(name), group);
        made->setRect(x, 0, 40, 40);
        return made;
    }
    void click(lumenui::Object* target)
    {
        // Half of the 40 x 40 size: a button at x 50 is clicked at (70, 20) when the group lies at
        // the origin.
        const planar::Vector2 point = target->getDerivedPosition() + planar::Vector2(20, 20);
        frame(point);
        press(point);
        release(point);
        // The release may only queue events; this last frame updates the buttons and then runs the
        // queue, so the tests can check the state straight after click.
        frame(point);
    }
    // The qualified call reads the image the box currently displays, while ImageButton's own
    // getImage returns the normal slot. The displayed image is brought up to date by the frame, so
    // call frame first; "" means nothing is shown.
    stratum::String shown(ImageButton* b) const
    {
        return b->ImageBox::getImage() != nullptr ? b->ImageBox::getImage()->getName() : "";
    }

    std::vector<tarn::test::ImageDraw> draws;
    lumenui::Object* group = nullptr;
};

TEST_F(Toggles, ClickFlipsAToggleButtonBothWays)
{
    ToggleButton* toggle = button<ToggleButton>("toggle", 0);
    click(toggle);
    EXPECT_TRUE(toggle->isToggled());
    EXPECT_EQ(toggle->getProperty("toggled"), "1");
    click(toggle);
    EXPECT_FALSE(toggle->isToggled());
    EXPECT_EQ(toggle->getProperty("toggled"), "0");
}

TEST_F(Toggles, OneOptionOnAmongSiblingsAndClickingItAgainOnlyLogs)
{
    // The refusal is logged at debug level, so debug mode has to be on for the log to hold it. The
    // setting is global and is put back at the end of the test.
    stratum::Log::setDebugMode(true);
    tarn::test::LogCapture log;
    OptionButton* options[] = {button<OptionButton>("a", 0), button<OptionButton>("b", 50),
                               button<OptionButton>("c", 100)};
    options[0]->setProperty("toggled", "true");
    // The property leaves siblings alone, so now both the first and the third option are on, and
    // the single click that follows has to turn off two of them.
    options[2]->setProperty("toggled", "1");
    click(options[1]);
    EXPECT_FALSE(options[0]->isToggled());
    EXPECT_TRUE(options[1]->isToggled());
    EXPECT_FALSE(options[2]->isToggled());
    log.clear();
    click(options[1]);
    EXPECT_TRUE(options[1]->isToggled());
    EXPECT_TRUE(log.lines().contains("[lumenui] DEBUG: Turning off option button 'b' manually is forbidden.")) << log.lines().joined("\n");
    // The refusal is not limited to mouse clicks: a direct turnOff call leaves the option on as
    // well.
    options[1]->turnOff();
    EXPECT_TRUE(options[1]->isToggled());
    stratum::Log::setDebugMode(false);
}

TEST_F(Toggles, ToggledPropertyWritesTheStateWithoutTurningSiblingsOff)
{
    OptionButton* a = button<OptionButton>("a", 0);
    OptionButton* b = button<OptionButton>("b", 50);
    OptionButton* c = button<OptionButton>("c", 100);
    a->setProperty("toggled", "true");
    b->setProperty("toggled", "TRUE");
    EXPECT_TRUE(a->isToggled());
    EXPECT_TRUE(b->isToggled());
    // Unlike the property, turnOn enforces the single choice: both a and b, left on together
    // above, go off.
    c->turnOn();
    EXPECT_FALSE(a->isToggled());
    EXPECT_FALSE(b->isToggled());
    EXPECT_TRUE(c->isToggled());
    for (const char* off : {"", "0", "false", "FALSE"})
    {
        c->setProperty("toggled", off);
        EXPECT_FALSE(c->isToggled()) << off;
        // Back on before the next value, so that each pass sees a real change from on to off and
        // not a state left over from the previous pass.
        c->setProperty("toggled", "1");
    }
}

TEST_F(Toggles, OptionCountCountsOptionSiblingsOnly)
{
    OptionButton lonely("lonely");
    // Without a parent there are no siblings to count, and the button does not count itself
    // either.
    EXPECT_EQ(lonely.getProperty("option_count"), "0");
    OptionButton* a = button<OptionButton>("a", 0);
    button<OptionButton>("b", 50);
    button<ImageButton>("plain", 100);
    button<OptionButton>("c", 150);
    // Within a parent the button asked is included: a, b and c give 3, and the plain ImageButton
    // is left out.
    EXPECT_EQ(a->getProperty("option_count"), "3");
}

TEST_F(Toggles, ToggledImagesStandInWhileOn)
{
    ToggleButton* toggle = button<ToggleButton>("toggle", 0);
    toggle->setProperty("image", "off");
    toggle->setProperty("toggled_image", "on");
    // The first point is the middle of the button; the second is still within the 400 x 400 root
    // but below the group, which is 100 high.
    const planar::Vector2 inside(20, 20), outside(300, 300);
    frame(outside);
    EXPECT_EQ(shown(toggle), "off");
    toggle->turnOn();
    frame(outside);
    EXPECT_EQ(shown(toggle), "on");
    // Only the toggled normal image: it shows also while hovered, pushed and disabled.
    frame(inside);
    EXPECT_EQ(shown(toggle), "on");
    press(inside);
    frame(inside);
    EXPECT_EQ(shown(toggle), "on");
    // Ends the press without a release, which would have flipped the button off and spoiled the
    // following checks.
    toggle->onMouseCancel(1);
    toggle->setEnabled(false);
    frame(inside);
    EXPECT_EQ(shown(toggle), "on");
    toggle->setEnabled(true);
    toggle->setProperty("toggled_hover_image", "on_hover");
    frame(inside);
    EXPECT_EQ(shown(toggle), "on_hover");
    // The button's own slots are untouched.
    EXPECT_EQ(toggle->getImage()->getName(), "off");
    EXPECT_EQ(toggle->getHoverImage(), nullptr);
    toggle->turnOff();
    frame(inside);
    EXPECT_EQ(shown(toggle), "off");
}

TEST_F(Toggles, OnWithoutToggledImageShowsNothing)
{
    ToggleButton* toggle = button<ToggleButton>("toggle", 0);
    toggle->setProperty("image", "off");
    toggle->turnOn();
    frame(planar::Vector2(300, 300));
    // The normal image is no fallback while the button is on: with no toggled image set, the box
    // is left empty.
    EXPECT_EQ(shown(toggle), "");
}

TEST_F(Toggles, ToggledImageNamesAndUsedImages)
{
    ToggleButton* toggle = button<ToggleButton>("toggle", 0);
    EXPECT_TRUE(toggle->trySetToggledImageByName("on"));
    // The image set above by its short name reads back with the dataset name in front, "ui.on";
    // asking for that same image again returns false.
    EXPECT_FALSE(toggle->trySetToggledImageByName("ui.on"));
    EXPECT_TRUE(toggle->setProperty("toggled_pushed_image", "on_pushed"));
    EXPECT_EQ(toggle->getProperty("toggled_image"), "ui.on");
    EXPECT_EQ(toggle->getProperty("toggled_pushed_image"), "ui.on_pushed");
    // Only the two toggled slots are filled, with "on" and "on_pushed", so the normal slots add
    // nothing.
    EXPECT_EQ(toggle->getUsedImages().size(), 2);
    EXPECT_THROW(toggle->setProperty("toggled_hover_image", "missing"), stratum::_Exception);
    toggle->setProperty("toggled_image", "");
    EXPECT_EQ(toggle->getToggledImage(), nullptr);
    EXPECT_EQ(toggle->getProperty("toggled_image"), "");
    const harray<stratum::String> names = toggle->getPropertyDescriptions().mapped(
        [](const lumenui::PropertyDescription& d) { return d.name; });
    EXPECT_TRUE(names.contains("toggled") && names.contains("toggled_disabled_image") && names.contains("pushed_image"));
    EXPECT_FALSE(names.contains("option_count"));
}

TEST_F(Toggles, ReleaseAfterAPressElsewhereFlipsOnlyWithAMouseUpHandler)
{
    ToggleButton* toggle = button<ToggleButton>("toggle", 0);
    const planar::Vector2 inside(20, 20), elsewhere(300, 300);
    frame(elsewhere);
    press(elsewhere);
    frame(inside);
    release(inside);
    EXPECT_FALSE(toggle->isToggled());
    // The same press outside and release inside is repeated; the registered handler is the only
    // difference between the two halves.
    listen(toggle, lumenui::Event::MouseUp);
    press(elsewhere);
    frame(inside);
    release(inside);
    EXPECT_TRUE(toggle->isToggled());
}

TEST_F(Toggles, CloneKeepsStateAndImages)
{
    ToggleButton* toggle = button<ToggleButton>("toggle", 0);
    toggle->setProperty("toggled_image", "on");
    toggle->turnOn();
    // The cast yields null if the clone is not an OptionButton, which the assertion below catches
    // before the pointer is used. The clones are never registered in the dataset, so the
    // unique_ptrs own them.
    std::unique_ptr<OptionButton> option(dynamic_cast<OptionButton*>(button<OptionButton>("o", 50)->clone()));
    std::unique_ptr<ToggleButton> copy(toggle->clone());
    EXPECT_TRUE(copy->isToggled());
    EXPECT_EQ(copy->getToggledImageName(), "ui.on");
    EXPECT_EQ(copy->getClassName(), "ToggleButton");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->getClassName(), "OptionButton");
}

} // namespace
