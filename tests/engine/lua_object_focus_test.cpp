// Handlers assigned from scripts in their three forms, triggered events, and the one focus across datasets.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "ui/Event.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

// Sets up one object in each of two datasets, the door in the chapter and the field in the UI,
// because handlers and focus behave differently across them. The handlers report by appending to
// the Lua global _G.j.
class ObjectFocusTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        door = chapter("intro")->getObject("door");
        Scene::attachObject(door);
        field = new lumenui::ImageBox("field");
        ui->getRootObject()->registerChild(field);
        // The journal must be a string before a handler runs, as concatenating to nil is an error
        // in Lua.
        run("_G.j = ''");
    }

    // Runs the queued handlers of every dataset and gives the journal they wrote.
    stratum::String journal()
    {
        lumenui::processEvents();
        return run("return _G.j");
    }

    lumenui::Object* door = nullptr;
    lumenui::Object* field = nullptr;
};

TEST_F(ObjectFocusTest, EachHandlerFormFiresThroughTheEventQueue)
{
    // Without an event name the handler goes to "Click". In code handlers %s becomes the object's
    // own name, without its dataset: 'ui.field' writes "ui:field". When several texts follow the
    // event, the last one is the code. The array form carries its arguments inside the array, and
    // 'slide' shows that animators take handlers too.
    const struct
    {
        const char* assign;
        const char* event;
        const char* journal;
    } cases[] = {
        {"object.assignEvent('door', \"_G.j = _G.j .. 'code:' .. %s\")", "Click", "code:door"},
        {"object.assignEvent('door', 'MouseDown', \"_G.j = _G.j .. 'down'\")", "MouseDown", "down"},
        {"object.assignEvent('door', 'Click', 'not run', \"_G.j = _G.j .. 'last'\")", "Click", "last"},
        {"object.assignEvent(object.getObject('door'), function(a, b) _G.j = _G.j .. 'fn' .. a .. b end, 1, 2)",
         "Click", "fn12"},
        {"object.assignEvent('door', 'Click', {function(a, b) _G.j = _G.j .. 'arr' .. a .. b end, 1, 2}, 'extra')",
         "Click", "arr12"},
        {"object.assignEvent('slide', 'Stop', {function() _G.j = _G.j .. 'animator' end})", "Stop", "animator"},
        {"object.assignEvent('ui.field', \"_G.j = _G.j .. 'ui:' .. %s\")", "Click", "ui:field"},
    };
    for (const auto& c : cases)
    {
        // Emptied for each row so the comparison covers the whole journal. Several rows reassign
        // the door's "Click", and an earlier handler that survived would add its own text.
        run("_G.j = ''");
        run(c.assign);
        // The target is picked by searching the assigning code for "slide" and then "field", with
        // the door as the fallback. A new row that mentions either word, even inside its handler,
        // would trigger that object.
        const stratum::String object = stratum::String(c.assign).contains("slide")   ? "'slide'"
                                       : stratum::String(c.assign).contains("field") ? "'ui.field'"
                                                                                     : "'door'";
        run("object.triggerEvent(" + object + ", '" + c.event + "')");
        // Queued, not run at once.
        EXPECT_EQ(run("return _G.j"), "") << c.assign;
        EXPECT_EQ(journal(), c.journal) << c.assign;
    }
    // Code handlers of chapter objects remember the scene; those of the UI dataset run in no scene.
    auto* sceneCode = dynamic_cast<LuaInterface::LuaCallbackEvent*>(door->getEvent("MouseDown"));
    ASSERT_NE(sceneCode, nullptr);
    EXPECT_EQ(sceneCode->sceneName, tarn::activeScene->getFullName());
    auto* uiCode = dynamic_cast<LuaInterface::LuaCallbackEvent*>(field->getEvent("Click"));
    ASSERT_NE(uiCode, nullptr);
    EXPECT_EQ(uiCode->sceneName, "");
    // Two arguments never name an event: the text is code for "Click".
    run("object.assignEvent('door', 'MouseUp')");
    auto* click = dynamic_cast<LuaInterface::LuaCallbackEvent*>(door->getEvent("Click"));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->code, "MouseUp");
    EXPECT_FALSE(door->hasEvent("MouseUp"));
}

TEST_F(ObjectFocusTest, ReassigningReleasesTheEarlierHandlerAndItsReferences)
{
    run("object.assignEvent('door', function(a, b) _G.j = _G.j .. 'first' end, 1, 2)");
    // Each bound argument holds a reference of its own, here for 1 and 2, and the function holds a
    // third under a different name.
    EXPECT_EQ(referencesNamed("door: assignEvent arg"), 2);
    EXPECT_EQ(referencesNamed("door: assignEvent function"), 1);
    // A call queued for the first handler is dropped with it.
    run("object.triggerEvent('door', 'Click')");
    // Assigned while the first handler's call is still waiting in the queue. The two table
    // references are for the array's entries, the function and 'x', while those of the earlier
    // form must have dropped to 0.
    run("object.assignEvent('door', 'Click', {function(x) _G.j = _G.j .. 'second' .. x end, 'x'})");
    EXPECT_EQ(referencesNamed("door: assignEvent arg"), 0);
    EXPECT_EQ(referencesNamed("door: assignEvent function"), 0);
    EXPECT_EQ(referencesNamed("door: assignEvent table"), 2);
    EXPECT_EQ(journal(), "");
    run("object.triggerEvent('door', 'Click')");
    // Written once, which shows that the dropped call was not passed on to the new handler.
    EXPECT_EQ(journal(), "secondx");
    // An event without a handler is no error and queues nothing.
    run("object.triggerEvent('door', 'Nothing')");
    EXPECT_EQ(chapter("intro")->getEventQueue().size(), 0);
}

TEST_F(ObjectFocusTest, AHandlerThatTriggersItsOwnEventRunsOncePerFrame)
{
    // Bounded, so that a queue drained until empty shows as too many runs rather than a frame that never ends.
    run("_G.clicks = 0\n"
        "object.assignEvent('door', function()\n"
        "  _G.clicks = _G.clicks + 1\n"
        "  if _G.clicks < 100 then object.triggerEvent('door', 'Click') end\n"
        "end)\n"
        "object.triggerEvent('door', 'Click')");
    // Before the first frame one call is queued. The update runs it, clicks becomes 1, and the
    // call it queues waits for the next frame. So the count equals the frame number and one call
    // is left over after each update.
    for (int frame = 1; frame <= 3; ++frame)
    {
        ui->update(0.1f);
        EXPECT_EQ(run("return _G.clicks"), stratum::format("%d", frame));
        EXPECT_EQ(chapter("intro")->getEventQueue().size(), 1);
    }
}

TEST_F(ObjectFocusTest, RefusedHandlersTakeNoReference)
{
    // The third row passes nil explicitly, and it is reported as a wrong handler instead of being
    // taken for a missing argument. In the fifth row the array does hold a function, but at index
    // 2, and only index 1 is accepted.
    const struct
    {
        const char* call;
        const char* failure;
    } cases[] = {
        {"object.assignEvent('door')", "object.assignEvent() expecting at least 2 arguments, got 1"},
        {"object.assignEvent('door', true)", "object.assignEvent() expects either code as a string, function with "
                                             "arguments or array {function, arguments}, got boolean"},
        {"object.assignEvent('door', 'Click', nil)", "object.assignEvent() expects either code as a string, "
                                                     "function with arguments or array {function, arguments}, got nil"},
        {"object.assignEvent('door', 'Click', {})", "object.assignEvent() called with empty array as argument!"},
        {"object.assignEvent('door', {1, print})", "object.assignEvent() when called with an array argument must "
                                                   "have the function at index 1, followed by arguments number"},
        {"object.assignEvent('cellar', print)", "Scene object 'cellar' not found."},
        {"object.triggerEvent('door')",
         "Error calling object.triggerEvent(object, string) with 1 arguments, function expects 2 arguments)"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(failureOf(c.call), c.failure) << c.call;
    }
    // Checked after the whole list, so a reference or handler left by any refused row would show
    // here.
    EXPECT_EQ(referencesNamed("door: assignEvent"), 0);
    EXPECT_FALSE(door->hasEvent("Click"));
}

TEST_F(ObjectFocusTest, OneFocusAcrossDatasets)
{
    lumenui::Dataset* uiDataset = ui->getChapter();
    lumenui::Dataset* intro = chapter("intro");
    // With no focus in either dataset the script gets nil and no error.
    EXPECT_EQ(run("return object.getFocusedObject()"), "nil");

    run("object.setFocus('ui.field')");
    EXPECT_EQ(uiDataset->getFocusedObject(), field);
    EXPECT_EQ(run("return object.getFocusedObject().__name"), "ui.field");

    // The handlers are in place before the focus moves, so the journal can show that one
    // setFocus() call notifies both the object that loses it and the one that gains it, although
    // they live in different datasets.
    run("object.assignEvent('ui.field', 'FocusLost', {function() _G.j = _G.j .. 'field lost;' end}) "
        "object.assignEvent('door', 'FocusGained', {function() _G.j = _G.j .. 'door gained;' end})");
    run("object.setFocus(object.getObject('door'))");
    EXPECT_EQ(intro->getFocusedObject(), door);
    EXPECT_EQ(uiDataset->getFocusedObject(), nullptr);
    EXPECT_EQ(run("return object.getFocusedObject().__name"), "intro.door");
    // The two entries are looked for separately, so the test doesn't fix the order in which the
    // datasets run their events.
    const stratum::String events = journal();
    EXPECT_TRUE(events.contains("field lost;")) << events;
    EXPECT_TRUE(events.contains("door gained;")) << events;

    // Back to the UI: the chapter lets go, and the scene's dataset no longer answers.
    run("object.setFocus('ui.field')");
    EXPECT_EQ(intro->getFocusedObject(), nullptr);
    EXPECT_EQ(run("return object.getFocusedObject().__name"), "ui.field");

    // An animator can't take the focus, and the refused call must leave the field's focus as it
    // was.
    EXPECT_EQ(failureOf("object.setFocus('slide')"), "object.setFocus(): 'intro.slide' is a MoverX, not an object");
    EXPECT_EQ(uiDataset->getFocusedObject(), field);

    // Should both hold one, the active scene's dataset answers first.
    intro->focus(door);
    EXPECT_EQ(run("return object.getFocusedObject().__name"), "intro.door");
}

} // namespace
} // namespace tarn::test
