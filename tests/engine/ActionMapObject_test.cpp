// The action map object: colours under points from a map or a shape, clicks turned into the colour tables' actions
// (with held items, double clicks and presses that began elsewhere), its text properties and select mode.
#include <algorithm>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/TarnLumenEventDelegate.h"
#include "engine/objects/ActionMap.h"
#include "engine/objects/ActionMapObject.h"
#include "engine/objects/TarnImageBox.h"
#include "tests/engine/GameFixture.h"
#include "ui/CallbackEvent.h"
#include "ui/EventArgs.h"

namespace tarn::test
{
namespace
{

// The lambdas given to CallbackEvent capture nothing, so they count in these variables. SetUp sets
// them back to 0 for each test.
int clicksBelow = 0;
int doubleClicks = 0;

// The map "room" is 40 x 10 map pixels: red over x 0..9, green over x 10..19 and y 5..9, nothing over x 20..29,
// blue (which has no table) over x 30..39. The object shows it at (100, 100) with 400 x 100, so a map pixel is 10
// x 10 screen pixels: red at x 100..199, green at x 200..299 from y 150, blue at x 400..499.
class ActionMapObjectTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        const std::vector<std::string> full10(10, std::string(10, '#'));
        const std::vector<std::string> full5(5, std::string(10, '#'));
        game.write("data/chapters/my-chapter/action_maps/room.amp",
                   ampFile(40, 10,
                           {
                               AmpRegion{0xFF000000u, 0, 0, 9, 9, 5, 5, full10},
                               AmpRegion{0x00FF0000u, 10, 5, 19, 9, 15, 7, full5},
                               AmpRegion{0x0000FF00u, 30, 0, 39, 9, 35, 5, full10},
                           }));
        // The two tables differ on purpose: red takes no items and returns nothing, while green
        // allows items and returns true, which lets the player keep the held one. Both append to
        // "calls", so the order of the actions can be read back.
        game.write("data/chapters/my-chapter/scenes/room.scene",
                   "_FF0000 = { function() _G.calls = _G.calls .. 'red ' end }\n"
                   "_00FF00 = { function() _G.calls = _G.calls .. 'green(' .. ui.item() .. ') ' return true end,"
                   " allow_items = 1 }\n");
        clicksBelow = 0;
        doubleClicks = 0;
    }

    void TearDown() override
    {
        // The delegate pointer is taken off the window before the game goes down. The pressed
        // colour is static and would carry a press that a failed test left open into the next one.
        window.setMouseDelegate(nullptr);
        ActionMapObject::pressedColor = 0;
        GameFixture::TearDown();
    }

    void startGame()
    {
        tarn::config["target"] = "pc";
        // A chapter without objects of its own: a button's hover test asks the dataset's first object otherwise.
        start("my-chapter.room");
        window.setMouseDelegate(&tarn::eventDelegate);
        // Run after the start, when the scripts exist. Green's action calls ui.item, so it needs a
        // definition even in tests that hold no item.
        run("calls = ''\n"
            "function ui.item() return '' end\n"
            "function ui.OnUseItemFail(item) calls = calls .. 'fail(' .. item .. ') ' end");
        map = new ActionMapObject("amp");
        map->setRect(100.0f, 100.0f, 400.0f, 100.0f);
        Scene::attachObject(map);
        // The name stands for room.amp in the chapter's action_maps folder, written by SetUp.
        map->setProperty("file", "room");
    }

    // The objects' update, then the queued handlers and actions.
    void frame(float timeDelta = 0.0f)
    {
        lumenui::update(timeDelta);
        // Handlers and actions are queued by input and run here, so a test that looks at "calls"
        // needs a frame after the release.
        lumenui::processEvents();
    }

    // The pointer moves to the point, a frame passes (in which hover states are taken there), then the event.
    void mouse(int type, float x, float y, float timeDelta = 0.0f)
    {
        window.queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, x, y, 0);
        window.checkEvents();
        // The time passes before the event is sent, so timeDelta is the gap between the previous
        // event and this one. The event itself is handled, but what it queues waits for the next
        // frame.
        frame(timeDelta);
        window.queueMouseEvent(type, x, y, 1);
        window.checkEvents();
    }

    // A press and a release; then a frame runs the actions queued.
    void click(float pressX, float releaseX, float y = 175.0f)
    {
        // The default y of 175 is map row 7, which lies in red, green and blue alike, so x alone
        // picks the colour.
        mouse(lumen::MouseEventType::MOUSE_DOWN, pressX, y);
        mouse(lumen::MouseEventType::MOUSE_UP, releaseX, y);
        frame();
    }

    // Clears the record as it reads it, so each check sees just the actions since the last one.
    stratum::String takeCalls()
    {
        const stratum::String calls = run("return calls");
        run("calls = ''");
        return calls;
    }

    ActionMapObject* map = nullptr;
};

TEST_F(ActionMapObjectTest, ClicksRunTheReleasedColoursActionAsPressAndItemAllow)
{
    startGame();
    struct Case
    {
        const char* what;
        float pressX;
        float releaseX;
        const char* item;
        bool singleColorClick;
        const char* calls;
        const char* itemAfter;
    };
    // Without an item, press and release must be on the same colour, or the press must have begun
    // on no colour at all; single colour clicks take away that second way. With an item held the
    // press does not matter. Green returns true and keeps the item, while red, which allows none,
    // reports the failure and the item is dropped.
    for (const Case& c : {
             Case{"click on red", 150, 150, "", false, "red ", ""},
             Case{"press on red, release on green", 150, 250, "", false, "", ""},
             Case{"the same holding an item", 150, 250, "key", false, "green(key) ", "key"},
             Case{"an item held where items are not allowed", 150, 150, "key", false, "fail(key) ", ""},
             Case{"an item named 0 counts as held", 250, 250, "0", false, "green(0) ", "0"},
             Case{"press outside every map object, release on green", 50, 250, "", false, "green(none) ", ""},
             Case{"the same with single colour clicks", 50, 250, "", true, "", ""},
             Case{"press and release on green with single colour clicks", 250, 250, "", true, "green(none) ", ""},
             Case{"a colour without a table", 450, 450, "", false, "", ""},
         })
    {
        SCOPED_TRACE(c.what);
        run("function ui.item() return tarn_item or 'none' end");
        // tarn_item is this test's own variable, read by the ui.item defined above. The object
        // goes by the selected item set on the next line, so both are set alike for each case.
        run(stratum::String("tarn_item = ") + (c.item[0] != '\0' ? "'" + stratum::String(c.item) + "'" : "nil"));
        ui->setSelectedItem(c.item);
        map->setProperty("single_color_click", c.singleColorClick ? "1" : "0");
        click(c.pressX, c.releaseX);
        EXPECT_EQ(takeCalls(), c.calls);
        EXPECT_EQ(ui->getSelectedItem(), c.itemAfter);
        EXPECT_EQ(ui->getScriptErrorMessage(), "");
        // Out of double-click time before the next case.
        frame(1.0f);
    }
}

TEST_F(ActionMapObjectTest, QueuedActionTextNamesTheColourTableAndTheHeldItem)
{
    startGame();
    struct Case
    {
        const char* item;
        const char* text;
    };
    // The nil check makes a click on a colour without a table do nothing. With an item the text
    // also asks for allow_items. After the action, the item stays selected if the result is true
    // and is dropped otherwise; where items are not allowed it is dropped and ui.OnUseItemFail is
    // called if it exists.
    for (const Case& c : {
             Case{"", "if _FF0000 ~= nil then _FF0000[1]() end"},
             Case{"ring",
                  "if _FF0000 ~= nil and _FF0000['allow_items'] == 1 then\nret=_FF0000[1]()\n\t\t\tif ret ~= true then "
                  "\t\t\tui.selectItem('') \t\t\telse \t\t\tui.selectItem(\"ring\") \t\t\tend\n\t\t\telse "
                  "\t\t\tui.selectItem('') \t\t\tif ui.OnUseItemFail ~= nil then ui.OnUseItemFail(\"ring\") end "
                  "\t\t\tend"},
         })
    {
        ui->setSelectedItem(c.item);
        // The handlers are called directly, with no frame in between, so the action is still in
        // the queue when it is looked at.
        lumenui::setCursorPosition(planar::Vector2(150.0f, 150.0f));
        ASSERT_TRUE(map->onMouseDown(1));
        ASSERT_TRUE(map->onMouseUp(1));
        const harray<lumenui::Dataset::QueuedCall>& queue = map->getDataset()->getEventQueue();
        ASSERT_EQ(queue.size(), 1);
        EXPECT_EQ(queue[0].first, map->getEvent("Action"));
        EXPECT_EQ(queue[0].second->string, c.text);
        // Runs the queued text and so empties the queue, which must hold exactly one call again in
        // the next case.
        frame(1.0f);
    }
}

TEST_F(ActionMapObjectTest, TransparentPixelsLeaveTheClickToWhatLiesBelow)
{
    startGame();
    TarnImageBox* below = new TarnImageBox("below");
    below->setRect(100.0f, 100.0f, 400.0f, 100.0f);
    below->registerEvent("Click", new lumenui::CallbackEvent([](lumenui::EventArgs*) { ++clicksBelow; }));
    Scene::attachObject(below);
    // Both objects cover the same rectangle, so the order has to put this one underneath for the
    // map to get the click first.
    below->setZOrder(-1);
    // Screen x 350 is map column (350 - 100) / 10 = 25, where nothing is painted.
    click(350, 350);
    EXPECT_EQ(clicksBelow, 1);
    // Column 15 belongs to green, but y 120 is map row 2 and green starts at row 5. The mask
    // decides here, not the column.
    click(250, 250, 120);
    EXPECT_EQ(clicksBelow, 2);
    // Red is painted here, so the map keeps the click: the count below stays at 2 and red's action
    // runs.
    click(150, 150);
    EXPECT_EQ(clicksBelow, 2);
    EXPECT_EQ(takeCalls(), "red ");
}

TEST_F(ActionMapObjectTest, SecondClickOnAColourWithinHalfASecondRaisesItsDoubleClickEvent)
{
    startGame();
    // The event's name carries the colour, so a double click can be handled for one region and not
    // for the others.
    map->registerEvent("DoubleClick_FF0000", new lumenui::CallbackEvent([](lumenui::EventArgs*) { ++doubleClicks; }));
    struct Step
    {
        float wait;
        const char* calls;
        int doubleClicks;
    };
    // The wait passes before the press, and doubleClicks is a running total. The second click
    // comes 0.4 s after the first and raises the event in place of the action. That uses up the
    // pair, so the third is a first click again despite its wait of 0. At 0.6 s the last two come
    // too late to pair up.
    for (const Step& step : {
             Step{0.0f, "red ", 0},
             Step{0.4f, "", 1},
             Step{0.0f, "red ", 1},  // right after a double click: a first click again
             Step{0.6f, "red ", 1},
             Step{0.6f, "red ", 1},
         })
    {
        mouse(lumen::MouseEventType::MOUSE_DOWN, 150, 150, step.wait);
        mouse(lumen::MouseEventType::MOUSE_UP, 150, 150);
        frame();
        EXPECT_EQ(takeCalls(), step.calls) << step.wait;
        EXPECT_EQ(doubleClicks, step.doubleClicks) << step.wait;
    }
    // Green has no double-click event: both clicks run the action.
    click(250, 250);
    click(250, 250);
    EXPECT_EQ(takeCalls(), "green() green() ");
}

TEST_F(ActionMapObjectTest, WhileAPressIsHeldOnlyItsColourIsActive)
{
    startGame();
    mouse(lumen::MouseEventType::MOUSE_DOWN, 150, 175);
    // Colours are read as red, green, blue, alpha. The map file stores red with a zero fourth
    // byte, but a region reports it as FF.
    EXPECT_EQ(ActionMapObject::pressedColor, 0xFF0000FFu);
    EXPECT_EQ(map->getActiveColorAt(150, 175), 0xFF0000FFu);
    EXPECT_EQ(map->getActiveColorAt(250, 175), 0u);
    // getColorAt gives what is painted and takes no notice of the press, and raw_color is its text
    // form; getActiveColorAt and color leave out what cannot be clicked just now.
    EXPECT_EQ(map->getColorAt(250, 175), 0x00FF00FFu);
    EXPECT_EQ(map->getProperty("color:250,175"), "00000000");
    EXPECT_EQ(map->getProperty("raw_color:250,175"), "00FF00FF");
    ui->setSelectedItem("key");
    // With an item held, the release may land on another colour than the press, so green becomes
    // active although red is still pressed.
    EXPECT_EQ(map->getActiveColorAt(250, 175), 0x00FF00FFu);
    // The item is put down again before the release, so that red's plain action runs and not the
    // one for a held item.
    ui->setSelectedItem("");
    mouse(lumen::MouseEventType::MOUSE_UP, 150, 175);
    frame();
    EXPECT_EQ(ActionMapObject::pressedColor, 0u);
    EXPECT_EQ(map->getActiveColorAt(250, 175), 0x00FF00FFu);

    // Single colour clicks: a press that began on no colour makes every colour inactive while held.
    map->setProperty("single_color_click", "1");
    mouse(lumen::MouseEventType::MOUSE_DOWN, 50, 175);
    EXPECT_EQ(map->getActiveColorAt(250, 175), 0u);
    mouse(lumen::MouseEventType::MOUSE_UP, 50, 175);
    // The release ends the press at once, without waiting for a frame.
    EXPECT_EQ(map->getActiveColorAt(250, 175), 0x00FF00FFu);
    // The one call is from the first click. The second press was released outside the map and
    // queued nothing.
    EXPECT_EQ(takeCalls(), "red ");
}

TEST_F(ActionMapObjectTest, DestroyingTheObjectDropsItsQueuedAction)
{
    startGame();
    mouse(lumen::MouseEventType::MOUSE_DOWN, 150, 150);
    mouse(lumen::MouseEventType::MOUSE_UP, 150, 150);
    ASSERT_EQ(map->getDataset()->getEventQueue().size(), 1);
    // The queue refers to the object's event, so destroying the object has to take its waiting
    // calls along. The frame after this would otherwise run an action for an object that is gone.
    map->getDataset()->destroyObjects(map);
    frame();
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(ActionMapObjectTest, ActionsRunInTheObjectsEnvironmentAndReportTheirErrors)
{
    startGame();
    run("actions = { _FF0000 = { function() calls = calls .. 'env ' end } }\n"
        "actions._00FF00 = { function() error('broken') end }\n"
        "calls = ''");
    // The environment is the name of a global table that holds the colour tables. Its _FF0000
    // writes "env " where the scene's would write "red ", so the record tells which one ran.
    map->setProperty("environment", "actions");
    EXPECT_EQ(map->getProperty("environment"), "actions");
    // The environment's table runs, not the scene's.
    click(150, 150);
    EXPECT_EQ(takeCalls(), "env ");
    EXPECT_EQ(ui->getScriptErrorMessage(), "");
    frame(1.0f);
    click(250, 250);
    // The message names the environment, which tells a maintainer of the scripts which table the
    // failing action came from. The same error also goes to the log.
    EXPECT_TRUE(ui->getScriptErrorMessage().startsWith("Error while executing ActionMap action in namespace "
                                                       "'actions':\n\n"))
        << ui->getScriptErrorMessage();
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("broken"));
    const harray<stratum::String> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const stratum::String& line)
                            { return line.startsWith("[tarn] scripting error: ") && line.contains("broken"); }));
}

TEST_F(ActionMapObjectTest, TextPropertiesOfAMappedObject)
{
    startGame();
    struct Case
    {
        const char* name;
        const char* value;
    };
    // A colour's box is x, y, width and height in map pixels, with last minus first as the size:
    // green spans 10 to 19 and 5 to 9, hence 9 and 4. Colours are taken as RRGGBB or with 0x and
    // alpha. An unknown colour, a missing coordinate or one that is no number gives zeros, not an
    // error. "color" alone is the shape's own colour, while "color:" with a point looks up the
    // map.
    for (const Case& c : {
             Case{"file", "room"},
             Case{"colors", "FF0000,00FF00,0000FF"},
             Case{"color_rect:00FF00", "10,5,9,4"},
             Case{"color_rect:0x00FF00FF", "10,5,9,4"},
             Case{"color_rect:123456", "0,0,0,0"},
             Case{"color_rect", "0,0,0,0"},
             Case{"center:00FF00", "15,7"},
             Case{"color:250.9,175", "00FF00FF"},
             Case{"color:150", "00000000"},
             Case{"raw_color:x,y", "00000000"},
             Case{"shape", "none"},
             Case{"color", "000000"},
             Case{"select_mode", "0"},
             Case{"single_color_click", "0"},
         })
    {
        EXPECT_EQ(map->getProperty(c.name), c.value) << c.name;
    }
}

TEST_F(ActionMapObjectTest, SettingPropertiesChecksTheirValuesAndKeepsTheOldOnesOnError)
{
    startGame();
    struct Case
    {
        const char* name;
        const char* value;
        const char* error;
        const char* readName;
        const char* readValue;
    };
    // The rows share one object and build on each other: the two malformed centres must leave the
    // 3,4 set before them, and "colors" reads 123456 once the map is gone because the shape's
    // colour was set to that earlier.
    for (const Case& c : {
             Case{"center:00FF00", "3,4", "", "center:00FF00", "3,4"},
             Case{"center:00FF00", "3", "expecting value in format 'X,Y', got: 3", "center:00FF00", "3,4"},
             Case{"center:00FF00", "1,2,3", "expecting value in format 'X,Y', got: 1,2,3", "center:00FF00", "3,4"},
             Case{"center:00FF0000", "8,8", "", "center:00FF00", "3,4"},  // alpha 00: no region matches
             Case{"file", "nowhere", "ActionMap doesn't exist: nowhere in my-chapter", "file", "room"},
             Case{"shape", "circle", "Unknown ActionMapObject shape: circle", "shape", "none"},
             Case{"shape", "ellipse", "", "shape", "ellipse"},
             Case{"color", "12345", "Color format must be", "color", "000000"},
             Case{"color", "0x12345680", "", "color", "123456"},
             Case{"select_mode", "yes", "", "select_mode", "0"},
             Case{"single_color_click", "1", "", "single_color_click", "1"},
             Case{"file", "", "", "colors", "123456"},
             Case{"center:FF0000", "7.5,2", "", "center:FF0000", "7,2"},
         })
    {
        SCOPED_TRACE(stratum::String(c.name) + "=" + c.value);
        stratum::String error;
        try
        {
            // A malformed value throws, so the check on the return value counts for the accepted
            // ones, including those that change nothing, such as a centre for a colour no region
            // has.
            EXPECT_TRUE(map->setProperty(c.name, c.value));
        }
        catch (const stratum::_Exception& e)
        {
            error = e.getMessage();
        }
        // An error must come exactly when the case names one; the text is compared as a part,
        // since some messages say more than the table does.
        EXPECT_EQ(error == "", c.error[0] == '\0') << error;
        EXPECT_TRUE(error.contains(c.error)) << error;
        EXPECT_EQ(map->getProperty(c.readName), c.readValue);
    }
    // Without a map the centre is the pivot, and the box the object's own.
    EXPECT_EQ(map->getPivot(), planar::Vector2(7.5f, 2.0f));
    EXPECT_EQ(map->getProperty("color_rect"), "0,0,400,100");
}

TEST_F(ActionMapObjectTest, SelectModeLendsTheColourMaskToTheParent)
{
    startGame();
    lumenui::Object* panel = new lumenui::Object("panel");
    panel->setRect(0.0f, 0.0f, 800.0f, 600.0f);
    Scene::attachObject(panel);
    // The object already hangs in the scene, so it leaves its parent before it joins the panel.
    // The panel starts at (0, 0), which leaves the map's place on the screen unchanged.
    map->getParent()->removeChild(map);
    panel->addChild(map);
    map->setProperty("select_mode", "1");
    // In select mode the object takes itself out of hit testing and installs its callback on the
    // parent, so the panel is hit just where the wanted colour is painted.
    EXPECT_EQ(map->getHitTest(), lumenui::Object::DisabledRecursive);
    EXPECT_EQ(panel->getIsPointInsideCallback(), &ActionMapObject::isPointInsideCallback);
    struct Case
    {
        const char* wanted;
        float x;
        bool hit;
    };
    for (const Case& c : {
             Case{"000000", 150, true},  // 0,0,0,0 after the colour set below: any colour
             Case{"000000", 250, true},
             Case{"000000", 350, false},
             Case{"00FF00", 150, false},
             Case{"00FF00", 250, true},
         })
    {
        // The short form would give black with full alpha. The eight zeros give 0,0,0,0, which
        // stands for any painted colour, though x 350 still misses because nothing is painted
        // there.
        map->setProperty("color", stratum::String(c.wanted) == "000000" ? "00000000" : c.wanted);
        EXPECT_EQ(panel->isPointInside(planar::Vector2(c.x, 175.0f)), c.hit) << c.wanted << " " << c.x;
    }
    map->setProperty("select_mode", "0");
    EXPECT_EQ(map->getHitTest(), lumenui::Object::Enabled);
    EXPECT_EQ(panel->getIsPointInsideCallback(), nullptr);

    // A parent without action map children falls back to its rectangle, with a warning.
    EXPECT_TRUE(ActionMapObject::isPointInsideCallback(map, planar::Vector2(110.0f, 110.0f)));
    EXPECT_FALSE(ActionMapObject::isPointInsideCallback(map, planar::Vector2(90.0f, 110.0f)));
    EXPECT_TRUE(log.lines().contains("[tarn] WARNING: ActionMapObject::isPointInsideCallback - no ActionMapObject found in "
                                     "children of object 'amp'"));

    map->setProperty("select_mode", "1");
    // Destroyed while still lending its mask, the object must take the callback back from the
    // panel, or the panel would go on asking for a mask that no longer exists.
    map->getDataset()->destroyObjects(map);
    EXPECT_EQ(panel->getIsPointInsideCallback(), nullptr);
}

TEST_F(ActionMapObjectTest, CloneKeepsMapShapeAndModesButNotTheEnvironment)
{
    startGame();
    // No table called "actions" is defined in this test, so a copy that took over the environment
    // could not run red's action at the end.
    map->setProperty("environment", "actions");
    map->setProperty("single_color_click", "1");
    map->setProperty("color", "102030");
    ActionMapObject* copy = map->clone();
    copy->setName("copy");
    Scene::attachObject(copy);
    EXPECT_EQ(copy->getClassName(), "tarn.ActionMap");
    // Both objects use the same loaded map, so it has to stay usable after the original is
    // destroyed.
    EXPECT_EQ(copy->getActionMap(), map->getActionMap());
    EXPECT_EQ(copy->getProperty("environment"), "");
    EXPECT_EQ(copy->getProperty("single_color_click"), "1");
    EXPECT_EQ(copy->getProperty("color"), "102030");
    // The copy's own action runs in the scene, after the original is gone.
    map->getDataset()->destroyObjects(map);
    copy->setProperty("single_color_click", "0");
    click(150, 150);
    EXPECT_EQ(takeCalls(), "red ");
}

// Shapes without a map, on an object at the origin: rectangle and ellipse bounds in local coordinates.
TEST(ActionMapObjectShape, ShapesHaveTheirColourOnlyInsideTheirBounds)
{
    ActionMapObject object("shape");
    object.setRect(0.0f, 0.0f, 100.0f, 50.0f);
    object.setShapeColor(lumen::Color(1, 2, 3, 4));
    struct Case
    {
        ActionMapObject::Shape shape;
        float x;
        float y;
        bool inside;
    };
    // The rectangle includes its left and top edges but not x 100 or y 50. The ellipse leaves out
    // its rim: (50, 0) is exactly on it, while (99, 25) gives (49 / 50)² = 0.96 and is inside. At
    // (5, 5) the sum is 0.81 + 0.64 = 1.45, so the corner is outside although the rectangle would
    // have it.
    for (const Case& c : {
             Case{ActionMapObject::ShapeEllipse, 50, 25, true},
             Case{ActionMapObject::ShapeEllipse, 100, 25, false},
             Case{ActionMapObject::ShapeEllipse, 99, 25, true},
             Case{ActionMapObject::ShapeEllipse, 50, 0, false},
             Case{ActionMapObject::ShapeEllipse, 5, 5, false},
             Case{ActionMapObject::ShapeRect, 0, 0, true},
             Case{ActionMapObject::ShapeRect, 99.9f, 49.9f, true},
             Case{ActionMapObject::ShapeRect, 100, 10, false},
             Case{ActionMapObject::ShapeRect, -0.1f, 10, false},
             Case{ActionMapObject::ShapeNone, 50, 25, false},
         })
    {
        object.setShape(c.shape);
        // The colour 1, 2, 3, 4 is packed with red in the highest byte and alpha in the lowest. 0
        // means no colour, and hit testing follows the same bounds.
        EXPECT_EQ(object.getColorAt(c.x, c.y), c.inside ? 0x01020304u : 0u) << c.shape << " " << c.x << "," << c.y;
        EXPECT_EQ(object.isPointInside(planar::Vector2(c.x, c.y)), c.inside);
    }
    // A shape coloured 0,0,0,0 never has a colour.
    object.setShapeColor(lumen::Color(0, 0, 0, 0));
    object.setShape(ActionMapObject::ShapeRect);
    // The point is inside the rectangle, but a colour of 0,0,0,0 packs to 0, the same value that
    // means no colour.
    EXPECT_EQ(object.getColorAt(10.0f, 10.0f), 0u);
    EXPECT_EQ(object.getProperty("colors"), "000000");
    // Without a map the centre is the pivot.
    EXPECT_EQ(object.getProperty("center:FF0000"), "50,25");
}

} // namespace
} // namespace tarn::test
