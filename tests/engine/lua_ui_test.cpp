// The script table "ui": the device idiom, the selected item, the cursor and the pointer, and the guard that stops
// them before the UI exists.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "LuaFixture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

// Checks the script's "ui" functions in two settings: on the plain LuaFixture, where calls with
// valid arguments fail with this message, and on BindingFixture, where they work on the live
// controller. The live tests usually act on one side and look from the other, such as a script
// selecting an item that ui->getSelectedItem() then gives. failureOf() returns the error text of a
// snippet, which is empty when it succeeds. Each test calls start() itself, which leaves room to
// change tarn::config first.
const char* const NO_UI = "Lua function needs to access the UI instance, but UI hasn't been initialised yet.";

class UiWithoutUiTest : public LuaFixture
{
};

// The argument check comes before the guard.
TEST_F(UiWithoutUiTest, EveryFunctionNeedsTheUi)
{
    start();
    struct Case
    {
        const char* code;
        const char* error;
    };
    for (const Case& c : {
             Case{"ui.getUIIdiom()", NO_UI},
             Case{"ui.selectItem('key')", NO_UI},
             Case{"ui.getSelectedItem()", NO_UI},
             Case{"ui.getCursorPos()", NO_UI},
             Case{"ui.setCursorPos(1, 2)", NO_UI},
             Case{"ui.isPointerPressed()", NO_UI},
             Case{"ui.selectItem()", "Error calling selectItem(string) with 0 arguments, function expects 1 arguments)"},
             Case{"ui.selectItem({})", "Error calling selectItem(string), passed argument 1 as a table, expected string"},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(errorOf(c.code), c.error);
    }
}

class UiTest : public BindingFixture
{
};

class UiIdiomTest : public BindingFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(UiIdiomTest, IdiomNamesTheTargetSetting)
{
    // Set before start(), so that the engine already has this target when it comes up.
    tarn::config["target"] = GetParam();
    start();
    EXPECT_EQ(run("return ui.getUIIdiom()"), GetParam());
}

// Each value runs as a test with its own fixture, and the script must get the same word back.
INSTANTIATE_TEST_SUITE_P(Targets, UiIdiomTest, ::testing::Values("pc", "mobile", "tablet"));

TEST_F(UiTest, SelectedItemIsTheUisAndUnchecked)
{
    start();
    EXPECT_EQ(run("return ui.getSelectedItem()"), "");
    // No object has this name, yet the call succeeds and the name is stored as given.
    EXPECT_EQ(failureOf("ui.selectItem('no such item')"), "");
    EXPECT_EQ(ui->getSelectedItem(), "no such item");
    ui->setSelectedItem("key");
    EXPECT_EQ(run("return ui.getSelectedItem()"), "key");
    // A number is refused although Lua itself would turn it into a string, and the selection stays
    // at "key".
    EXPECT_EQ(failureOf("ui.selectItem(5)"),
              "Error calling selectItem(string), passed argument 1 as a number, expected string");
    EXPECT_EQ(ui->getSelectedItem(), "key");
    // An empty name is valid and clears the selection.
    EXPECT_EQ(failureOf("ui.selectItem('')"), "");
    EXPECT_EQ(ui->getSelectedItem(), "");
}

// Whatever the root's place and scale, a position written is read back unchanged and the framework's cursor
// stands where the root shows that point.
TEST_F(UiTest, SetCursorPosIsTheInverseOfGetCursorPos)
{
    start();
    lumenui::Object* root = ui->getRootObject();
    struct Case
    {
        const char* what;
        planar::Vector2 position;
        planar::Vector2 scale;
    };
    for (const Case& c : {
             Case{"at the origin", planar::Vector2(0.0f, 0.0f), planar::Vector2(1.0f, 1.0f)},
             Case{"offset", planar::Vector2(100.0f, 50.0f), planar::Vector2(1.0f, 1.0f)},
             Case{"scaled", planar::Vector2(0.0f, 0.0f), planar::Vector2(2.0f, 0.5f)},
             Case{"offset and scaled", planar::Vector2(100.0f, 50.0f), planar::Vector2(2.0f, 0.5f)},
         })
    {
        SCOPED_TRACE(c.what);
        root->setPosition(c.position);
        root->setScale(c.scale);
        EXPECT_EQ(run("ui.setCursorPos(123, 45) local x, y = ui.getCursorPos() return x .. ',' .. y"), "123,45");
        // Reading back what was written would also succeed if both functions ignored the root, so
        // the framework's own cursor is compared too. With the root at (100, 50) and scale 1, the
        // script's (123, 45) stands at (223, 95).
        const planar::Vector2 shown = root->transformToAncestorSpace(planar::Vector2(123.0f, 45.0f));
        EXPECT_FLOAT_EQ(lumenui::getCursorPosition().x, shown.x);
        EXPECT_FLOAT_EQ(lumenui::getCursorPosition().y, shown.y);
    }
    // Numeric strings count; anything else is 0.
    root->setPosition(0.0f, 0.0f);
    // Scale and position are put back, so the numbers below are not changed by the last row.
    root->setScale(planar::Vector2(1.0f, 1.0f));
    EXPECT_EQ(run("ui.setCursorPos('7', {}) local x, y = ui.getCursorPos() return x .. ',' .. y"), "7,0");
    // Missing arguments count as 0 as well: x goes from the 7 just written to 0.
    EXPECT_EQ(run("ui.setCursorPos() local x, y = ui.getCursorPos() return x .. ',' .. y"), "0,0");
}

TEST_F(UiTest, PointerPressedLastsFromThePressToItsReleaseOrCancel)
{
    start();
    EXPECT_EQ(run("return ui.isPointerPressed()"), "false");
    ui->onPointerPressed(10.0f, 10.0f, 1);
    EXPECT_EQ(run("return ui.isPointerPressed()"), "true");
    ui->onPointerReleased(10.0f, 10.0f, 1);
    EXPECT_EQ(run("return ui.isPointerPressed()"), "false");
    // A second press, ended this time by a cancel with no release, since either of them must clear
    // the state.
    ui->onPointerPressed(10.0f, 10.0f, 1);
    ui->onPointerCanceled(1);
    EXPECT_EQ(run("return ui.isPointerPressed()"), "false");
}

} // namespace
} // namespace tarn::test
