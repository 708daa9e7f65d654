// The message-box queue and its boxes in the UI dataset: priorities, the concurrency limit, the session pause, the
// z-orders, copies on re-sorting, the script references of parameters and the default box.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "GameFixture.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaReferences.h"
#include "engine/objects/ObjectDestructor.h"
#include "engine/objects/TarnImageBox.h"
#include "ui/Event.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

// Tests drive the queue through scripts with run() or straight through ui, then look at the
// entries. The queue is ordered by falling priority, so index 0 is the front box. startWith() has
// to come first, because the other helpers work on the started game.
class MessageBoxTest : public GameFixture
{
protected:
    void TearDown() override
    {
        // The pause flag is a global of the engine, not part of the game object, so a box left
        // open by a test would otherwise hand its pause to the next one.
        tarn::paused = false;
        GameFixture::TearDown();
    }

    // Starts the game with the given number of boxes allowed at once and the session unpaused.
    void startWith(int concurrent, const stratum::String& extraScript = "")
    {
        // The extra script has to be on disk before start(), so that it is in place when the game
        // comes up. The concurrency limit is likewise set before the start.
        if (extraScript != "")
        {
            game.write("data/lib/boxes.lua", extraScript.c_str());
        }
        tarn::config["numConcurrentMessageBoxes"] = stratum::format("%d", concurrent);
        start();
        // Comes after start(), so that the tests begin unpaused whatever the start left in the
        // flag.
        tarn::paused = false;
    }

    // One frame: the UI controller's update, then the framework's events and datasets (fades, destructors).
    void frame(float dt)
    {
        // The UI update goes first because it puts waiting boxes on screen; the dataset update
        // then advances their fades. The second processEvents() handles what that update raised,
        // so its effects are visible when frame() returns.
        ui->update(dt);
        lumenui::processEvents();
        lumenui::update(dt);
        lumenui::processEvents();
    }

    // The pointer is only good until the queue changes: a displaced box is replaced by a copy, so
    // fetch the entry again after queueing, cancelling or clearing.
    MessageBoxEntry* entry(int index) { return ui->getQueue()[index]; }
    static void expectRect(lumenui::Object* object, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(object->getX(), x);
        EXPECT_FLOAT_EQ(object->getY(), y);
        EXPECT_FLOAT_EQ(object->getWidth(), w);
        EXPECT_FLOAT_EQ(object->getHeight(), h);
    }
    // Looks up the full name, such as a root's name followed by "/wnd". Null means that no such
    // object exists, which is how the tests detect that a box has been destroyed.
    lumenui::Object* uiObject(const stratum::String& name) { return ui->getChapter()->tryGetObject(name); }
    // The count covers references held by other users of the map too, so the tests compare it with
    // an earlier count instead of expecting absolute numbers.
    int referenceCount() const { return LuaInterface::luaRefMap.size(); }
};

// With a limit of one, the second box waits while the first is shown. The pause spans both boxes
// and the gap between them, and the state from before the first box comes back only when the queue
// is empty.
TEST_F(MessageBoxTest, OneAtATimeThePauseLastsTheWholeRun)
{
    // Boxes queued while the session is already paused leave it paused at the end.
    for (const bool pausedBefore : {false, true})
    {
        SCOPED_TRACE(pausedBefore ? "paused before" : "running before");
        startWith(1);
        tarn::paused = pausedBefore;
        EXPECT_EQ(run("return ui.messageBox{type = 'first', text = 'one'}"), "false");
        EXPECT_EQ(run("return ui.messageBox{type = 'second', text = 'two'}"), "false");
        EXPECT_TRUE(tarn::paused);
        EXPECT_EQ(run("return ui.getActiveMessageBoxType()"), "first");
        EXPECT_FALSE(entry(1)->shown);
        EXPECT_EQ(run("return ui.getNumQueuedMessageBoxTypes('')"), "2");

        run("ui.cancelActiveMessageBox()");
        // No box is on screen at this point, but the second is still queued and is shown only by
        // the next frame. Ending the pause here would let the game run for that moment.
        EXPECT_TRUE(tarn::paused);
        EXPECT_EQ(run("return tostring(ui.isMessageBoxActive())"), "false");
        frame(0.01f);
        EXPECT_EQ(run("return ui.getActiveMessageBoxType()"), "second");
        EXPECT_TRUE(tarn::paused);

        run("ui.__dismissMessageBox()");
        EXPECT_EQ(tarn::paused, pausedBefore);
        EXPECT_EQ(ui->getQueue().size(), 0);
        // Gives the next pass a fresh game. The last SetUp() here is paired with the TearDown()
        // that the test framework runs after the body.
        TearDown();
        SetUp();
    }
}

TEST_F(MessageBoxTest, AHigherPriorityTakesTheScreenAndTheDisplacedBoxReturnsAsACopyWithItsValues)
{
    startWith(1);
    run("answer = {}; ui.messageBox{type = 'low', text = 'low', answer = answer, count = 7, "
        "ok_button = 'closed = (closed or 0) + 1'}");
    // This count already includes two references of the low box, for the table in answer and the
    // number in count. Its type, text and button code are strings and take none.
    const int before = referenceCount();
    MessageBoxEntry* low = entry(0);
    const int answerRef = low->references["answer"];
    const int countRef = low->references["count"];
    TarnImageBox* lowRoot = low->root;
    ASSERT_NE(lowRoot, nullptr);
    // The name is copied because the root object is destroyed later in the test, while the name is
    // still needed to show that it is gone.
    const stratum::String lowRootName = lowRoot->getName();

    run("ui.messageBox{type = 'high', text = 'high', priority = 5}");
    EXPECT_EQ(run("return ui.getActiveMessageBoxType()"), "high");
    EXPECT_EQ(run("return ui.getMessageBoxParam('priority')"), "5");
    // The high box is now at index 0 and the low one at index 1, as a new entry. The earlier
    // pointer to the low entry must not be used from here on.
    MessageBoxEntry* copy = entry(1);
    EXPECT_EQ(copy->type, "low");
    EXPECT_FALSE(copy->shown);
    EXPECT_EQ(copy->root, nullptr);
    // The copy holds new references to the same values; the old ones are gone.
    EXPECT_NE(copy->references["answer"], answerRef);
    EXPECT_NE(copy->references["count"], countRef);
    EXPECT_FALSE(LuaInterface::luaRefMap.hasKey(answerRef));
    EXPECT_FALSE(LuaInterface::luaRefMap.hasKey(countRef));
    // A parameter held by reference is stored as the text "$lua_ref:" and the number of the
    // reference; getParamValue() follows it to the value, here 7.
    EXPECT_EQ(copy->params["count"], stratum::format("$lua_ref:%d", copy->references["count"]));
    EXPECT_EQ(copy->getParamValue("count"), "7");
    EXPECT_EQ(referenceCount(), before + 1); // the high box's priority
    // The displaced box fades out behind a click blocker and is destroyed.
    EXPECT_NE(uiObject(lowRootName + "/click_blocker"), nullptr);
    for (int i = 0; i < 5; ++i)
    {
        frame(0.1f);
    }
    EXPECT_EQ(uiObject(lowRootName), nullptr);

    run("ui.cancelActiveMessageBox()");
    frame(0.01f);
    EXPECT_EQ(run("return ui.getActiveMessageBoxType()"), "low");
    ASSERT_NE(entry(0)->root, nullptr);
    // The returning box gets a newly built root under another name, so it cannot be mixed up with
    // the old root that faded out.
    EXPECT_NE(entry(0)->root->getName(), lowRootName);
    run("function ui.createMessageBox() end");
    EXPECT_EQ(run("local a = answer; ui.messageBox{type = 'check', priority = -1}; return tostring(a == answer)"),
              "true");
    run("ui.clearQueuedMessageBoxes()");
    // The earlier count included the low box's answer and count. Clearing releases both, along
    // with the priority of the box queued last, which leaves two fewer than before.
    EXPECT_EQ(referenceCount(), before - 2);
    EXPECT_FALSE(tarn::paused);
}

TEST_F(MessageBoxTest, EqualPrioritiesKeepTheirOrderAndBoxesStackByZOrder)
{
    startWith(3);
    for (const char* type : {"a", "b", "c"})
    {
        run(stratum::String("ui.messageBox{type = '") + type + "', text = 'x'}");
    }
    ASSERT_EQ(ui->getQueue().size(), 3);
    const char* const types[] = {"a", "b", "c"};
    // The values fit 1000 plus the queue size minus the index: with three boxes the front one gets
    // 1000 + 3 - 0 = 1003 and the last 1000 + 3 - 2 = 1001. The front of the queue therefore lies
    // on top.
    const int expected[] = {1003, 1002, 1001};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entry(i)->type, types[i]);
        ASSERT_TRUE(entry(i)->shown);
        EXPECT_EQ(entry(i)->root->getZOrder(), expected[i]);
    }
    // A fourth box waits; one with a z-order of its own keeps it.
    run("ui.messageBox{type = 'd', text = 'x', zorder = 7, priority = 1}");
    // Priority 1 beats the default, so the new box goes to the front and pushes c out of the three
    // places on screen. Box a is now at index 1 of four and stays at 1000 + 4 - 1 = 1003.
    EXPECT_EQ(entry(0)->type, "d");
    EXPECT_EQ(entry(0)->root->getZOrder(), 7);
    EXPECT_EQ(entry(1)->root->getZOrder(), 1003);
    EXPECT_FALSE(entry(3)->shown);
    EXPECT_EQ(entry(3)->type, "c");
    // The UI root draws its children by z-order: the boxes lie above the scene's viewport.
    const harray<lumenui::Object*>& children = ui->getRootObject()->getChildObjects();
    // The last child is drawn on top. That is a with 1003, not d, which leads the queue but asked
    // for z-order 7: priority and stacking are separate.
    EXPECT_EQ(children[children.size() - 1], entry(1)->root);
}

// Boxes stack from 1000 up whatever the game shows: a panel the game put at 2000 covers a box and takes the click
// there, also after frames pass; a box given a "zorder" above it lies on top.
TEST_F(MessageBoxTest, AGameObjectAboveTheBoxesCoversThemAndAZOrderParameterLiftsABox)
{
    startWith(2);
    run("object.create('ImageBox', 'panel', 'ui.root', "
        "  { x = 200, y = 140, w = 400, h = 300, zorder = 2000, image = '0x202020' })");
    run("ui.messageBox{type = 'ask', text = 'x', yes_button = 'said = \"yes\"'}");
    frame(0.1f);
    frame(0.1f);
    lumenui::Object* box = entry(0)->root;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getZOrder(), 1001);
    lumenui::Object* root = ui->getRootObject();
    lumenui::Object* panel = uiObject("panel");
    ASSERT_NE(panel, nullptr);
    // The point (400, 300) lies inside both the panel and the box, so the answer depends on the
    // z-order alone. The hit can be a nested child such as a label, hence the check for
    // descendants.
    const auto hitIn = [&](lumenui::Object* object)
    {
        lumenui::Object* hit = root->getChildUnderPoint(400.0f, 300.0f);
        return hit != nullptr && (hit == object || hit->isDescendantOf(object));
    };
    EXPECT_TRUE(hitIn(panel));

    run("ui.messageBox{type = 'raised', text = 'y', yes_button = '', zorder = 2500}");
    frame(0.1f);
    ASSERT_EQ(entry(1)->type, "raised");
    lumenui::Object* raised = entry(1)->root;
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->getZOrder(), 2500);
    // The raised box has the same priority and queues behind this one, so the queue size is now
    // two and this box moves from 1001 to 1000 + 2 - 0 = 1002. It still lies below 2500.
    EXPECT_EQ(box->getZOrder(), 1002);
    EXPECT_TRUE(hitIn(raised));
}

TEST_F(MessageBoxTest, TopPriorityAndCountsByType)
{
    startWith(1);
    // With no box at all, topPriority still gives 0, while an ordinary parameter gives nil.
    EXPECT_EQ(run("return ui.getMessageBoxParam('topPriority')"), "0");
    EXPECT_EQ(run("return tostring(ui.getMessageBoxParam('text'))"), "nil");
    run("ui.messageBox{type = 'a', priority = -3}");
    // Once a box is shown its own priority is reported, even a negative one, instead of the 0 that
    // stands for no box.
    EXPECT_EQ(run("return ui.getMessageBoxParam('topPriority')"), "-3");
    run("ui.clearQueuedMessageBoxes()");

    // Queued during a transition nothing is shown: only negative priorities still give 0.
    tarn::activeTransition = tarn::transitions["fade"];
    ui->enqueue("b", {{"priority", "-3"}});
    EXPECT_FALSE(ui->isMessageBoxShown());
    EXPECT_EQ(ui->getParam("topPriority"), "0");
    ui->enqueue("b", {{"priority", "2"}});
    ui->enqueue("a", {{"priority", "7"}});
    EXPECT_EQ(ui->getParam("topPriority"), "7");
    EXPECT_EQ(ui->getQueuedCount("b"), 2);
    EXPECT_EQ(ui->getQueuedCount("a"), 1);
    EXPECT_EQ(ui->getQueuedCount(""), 3);
    // Queued during a transition: shown once it has ended.
    tarn::activeTransition = nullptr;
    frame(0.01f);
    EXPECT_EQ(ui->getActiveType(), "a");
    EXPECT_EQ(ui->getQueuedCount("a"), 1);
}

TEST_F(MessageBoxTest, AScriptTextThatLooksLikeAReferenceStaysTextAndFreesNothing)
{
    startWith(1);
    // A value another holder keeps in the registry.
    lua_State* L = LuaInterface::mainState;
    lua_pushstring(L, "someone else's");
    const int foreign = LuaInterface::registerRef(L, "other holder");
    const stratum::String lookalike = stratum::format("$lua_ref:%d", foreign);
    const int before = referenceCount();

    run("ui.messageBox{type = 't', text = '" + lookalike + "', answer = 42}");
    // Only answer adds a reference. The text is a string and is kept as it is, although it reads
    // exactly like a stored reference.
    EXPECT_EQ(referenceCount(), before + 1);
    EXPECT_EQ(run("return ui.getMessageBoxParam('text')"), lookalike);
    EXPECT_EQ(run("return ui.getMessageBoxParam('answer')"), "42");
    EXPECT_FALSE(entry(0)->isReference("text"));
    run("ui.cancelActiveMessageBox()");

    // Cancelling releases the reference of answer and leaves the foreign one alone, so the count
    // is back where it was before the box.
    EXPECT_EQ(referenceCount(), before);
    ASSERT_TRUE(LuaInterface::luaRefMap.hasKey(foreign));
    // Reads the registry slot itself, since the map could still list a reference whose value is
    // gone. The pop below keeps the Lua stack balanced.
    lua_rawgeti(L, LUA_REGISTRYINDEX, foreign);
    EXPECT_STREQ(lua_tostring(L, -1), "someone else's");
    lua_pop(L, 1);
    EXPECT_FALSE(log.lines().joined("\n").contains("Failed unregistering"));
    LuaInterface::unregisterRef(foreign);
}

TEST_F(MessageBoxTest, ARepeatedKeyAndANonTextTypeKeepNoReference)
{
    startWith(1);
    const int before = referenceCount();
    // 1 and "1" are one parameter; whichever is read last wins and only its reference stays held.
    for (const char* call : {"ui.messageBox{type = 5, text = 'x', [1] = {}, ['1'] = 'plain'}",
                             "ui.messageBox{type = {}, text = 'x', [1] = 'plain', ['1'] = {}}",
                             "ui.messageBox{type = true, text = 'x', [1] = {}, ['1'] = {}}"})
    {
        run(call);
        ASSERT_EQ(ui->getQueue().size(), 1) << call;
        // Lua does not fix the order in which a table is walked, so either spelling of the key may
        // be read last. The expected count follows the outcome: one more if the surviving value is
        // a reference, none if it is the plain string. The odd types add nothing.
        EXPECT_EQ(referenceCount(), before + (entry(0)->isReference("1") ? 1 : 0)) << call;
        run("ui.cancelActiveMessageBox()");
        EXPECT_EQ(referenceCount(), before) << call;
    }
    EXPECT_FALSE(log.lines().joined("\n").contains("Failed unregistering"));
}

TEST_F(MessageBoxTest, TheDefaultBoxLaysOutItsButtonsInKeyOrder)
{
    startWith(1);
    run("ui.messageBox{type = 'ask', text = 'ask_key', yes_button = 'said = \"yes\"', no_button = 'said = \"no\"'}");
    const stratum::String root = entry(0)->root->getName();
    EXPECT_TRUE(root.startsWith("tarn_messagebox"));
    // 800 x 600: W 400, H 300, m 350, b 7.
    lumenui::Object* background = uiObject(root + "/wnd_bg");
    lumenui::Object* window = uiObject(root + "/wnd");
    lumenui::Object* label = uiObject(root + "/label");
    ASSERT_NE(background, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(label, nullptr);
    // The background is half the screen in both directions and centred. m is the mean of 400 and
    // 300, and b is 2% of m.
    expectRect(background, 200.0f, 150.0f, 400.0f, 300.0f);
    EXPECT_EQ(window->getParent(), background);
    // Positions are relative to the parent: the window is inset by b / 2 = 3.5 on all sides,
    // giving 400 - 7 = 393 and 300 - 7 = 293.
    expectRect(window, 3.5f, 3.5f, 393.0f, 293.0f);
    EXPECT_EQ(label->getParent(), window);
    // The width is 393 - 2 * 7 = 379. The height leaves room for the button row: 293 - 7 above the
    // label - 42 for the button - 2 * 10.5 around it = 223.
    expectRect(label, 7.0f, 7.0f, 379.0f, 223.0f);

    harray<lumenui::Object*> buttons;
    for (lumenui::Object* child : window->getChildObjects())
    {
        if (child != label)
        {
            buttons.add(child);
        }
    }
    ASSERT_EQ(buttons.size(), 2);
    // The call names yes_button first, but "no_button" sorts before "yes_button", so the no button
    // takes the left place.
    EXPECT_TRUE(buttons[0]->getName().startsWith("msgbox_no_button"));
    EXPECT_TRUE(buttons[1]->getName().startsWith("msgbox_yes_button"));
    const float slot = 379.0f / 2;
    for (int k = 0; k < 2; ++k)
    {
        // The label's width is split into two slots of 189.5. A button fills 90% of its slot with
        // 5% free on either side, so they start at 16.475 and 205.975 and are 170.55 wide. Both
        // are at y = 10.5 + 223 + 7 = 240.5 and 42 high.
        expectRect(buttons[k], 7.0f + slot * 0.05f + k * slot, 350.0f * 0.03f + 223.0f + 7.0f, slot * 0.9f,
                   350.0f * 0.12f);
    }
    // A button runs its code and, without the legacy setting, leaves the box open.
    buttons[1]->triggerEvent(lumenui::Event::Click);
    lumenui::processEvents();
    EXPECT_EQ(run("return said"), "yes");
    EXPECT_TRUE(ui->isMessageBoxShown());
}

TEST_F(MessageBoxTest, DefaultsAndTheLegacyAutoClose)
{
    startWith(1);
    // Has to be set before the box is queued, because the dismissal is put in front of the button
    // code when the box is built.
    tarn::config["legacyMessageBoxAutoClose"] = "1";
    run("ui.messageBox{type = 'plain'}");
    MessageBoxEntry* box = entry(0);
    // A box without text shows this message, and one without buttons gets an ok_button with empty
    // code.
    EXPECT_EQ(box->params["text"], "{%s} {ERROR: MessageBox text not defined!}");
    ASSERT_TRUE(box->params.hasKey("ok_button"));
    EXPECT_EQ(box->params["ok_button"], "");
    lumenui::Object* ok = nullptr;
    for (lumenui::Object* child : uiObject(box->root->getName() + "/wnd")->getChildObjects())
    {
        if (child->getName().startsWith("msgbox_ok_button"))
        {
            ok = child;
        }
    }
    ASSERT_NE(ok, nullptr);
    // An empty code closes the box through the dismissal put in front of it.
    ok->triggerEvent(lumenui::Event::Click);
    lumenui::processEvents();
    EXPECT_FALSE(ui->isMessageBoxShown());
    EXPECT_FALSE(tarn::paused);
}

// Puts a clickable image box named "<root>/mine" with the code 'clicked = true' under the box root it is given.
int addClickable(lua_State* L)
{
    // The first argument must be a UI object, here the box root that the script passes on from its
    // builder.
    auto* root = dynamic_cast<lumenui::Object*>(LuaInterface::getObject(L, 1));
    lumenui::Dataset* dataset = root->getDataset();
    auto* mine = new lumenui::ImageBox(root->getName() + "/mine");
    // Registering with the root's dataset lets the test find the object by name later; addChild()
    // below is what makes it part of the box.
    dataset->registerObjects(mine);
    mine->registerEvent(lumenui::Event::Click, new LuaInterface::LuaCallbackEvent("clicked = true", ""));
    root->addChild(mine);
    return 0;
}

TEST_F(MessageBoxTest, TheScriptBuildsTheBoxWithTheParametersAsValues)
{
    startWith(1);
    LuaInterface::registerFunction(addClickable, "addClickable");
    // The builder gets the real values behind the references: answer arrives as a number and flag
    // as a boolean, so seen becomes "custom:number:true:hello".
    run("function ui.createMessageBox(root, kind, params)\n"
        "  seen = kind .. ':' .. type(params.answer) .. ':' .. tostring(params.flag) .. ':' .. params.text\n"
        "  addClickable(root)\n"
        "end\n");
    tarn::config["legacyMessageBoxAutoClose"] = "1";
    run("ui.messageBox{type = 'custom', text = 'hello', answer = 42, flag = true}");
    EXPECT_EQ(run("return seen"), "custom:number:true:hello");
    const stratum::String root = entry(0)->root->getName();
    // The builder added an object under the root, so the default window is not built.
    EXPECT_EQ(uiObject(root + "/wnd"), nullptr);
    lumenui::Object* mine = uiObject(root + "/mine");
    ASSERT_NE(mine, nullptr);
    mine->triggerEvent(lumenui::Event::Click);
    lumenui::processEvents();
    EXPECT_EQ(run("return tostring(clicked)"), "true");
    // The image box's own code only sets clicked. The box closes because the legacy setting puts
    // the dismissal in front of click code made by the builder too.
    EXPECT_FALSE(ui->isMessageBoxShown());
}

TEST_F(MessageBoxTest, ABuilderThatBuildsNothingOrFailsGivesTheDefaultBoxWithTheError)
{
    startWith(1, "function ui.createMessageBox(root, kind, params)\n"
                 "  if kind == 'broken' then error('builder broke') end\n"
                 "end\n");
    run("ui.messageBox{type = 'empty', text = '{x}', answer = 42}");
    const stratum::String text = entry(0)->params["text"];
    EXPECT_TRUE(text.startsWith("{%s} {ERROR: Unable to create Message Box!\ncreateMessageBox() exists but it didn't "
                                "create any objects.\n\nParams:\n"));
    // The parameters are listed in key order, including the ok_button added by default. A
    // referenced value shows as its type, and the braces of '{x}' become angle brackets, since
    // braces have a meaning of their own in box texts.
    EXPECT_TRUE(text.contains("answer: <number>, ok_button: , text: <x>}"));
    EXPECT_NE(uiObject(entry(0)->root->getName() + "/label"), nullptr);
    // A builder that adds nothing is reported inside the box only; the script error screen is for
    // a builder that raises an error, as the second box shows.
    EXPECT_FALSE(ui->isScriptErrorScreenShown());
    run("ui.clearQueuedMessageBoxes()");

    run("ui.messageBox{type = 'broken', text = 'x'}");
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("builder broke"));
    EXPECT_TRUE(ui->getScriptErrorMessage().contains(
        "MessageBox: callback = ui.createMessageBox, params = ok_button: , text: x"));
    EXPECT_NE(uiObject(entry(0)->root->getName() + "/wnd"), nullptr);
}

// The builder is read as a script reads it: "ui" may reach it through a metamethod, which may fail. The failure
// is the script's error and the box is the default one.
TEST_F(MessageBoxTest, AFailingMetamethodOnTheBuilderIsAScriptError)
{
    startWith(1);
    // The key is set to nil first, because __index is asked only for missing keys. The first read
    // of the builder returns a function and the second raises the error, so the failure comes
    // after the builder has already been found once.
    run("ui.createMessageBox = nil local reads = 0 "
        "setmetatable(ui, {__index = function(t, k) if k == 'createMessageBox' then reads = reads + 1 "
        "if reads > 1 then error('index broke') end return function() end end end})");
    run("ui.messageBox{type = 'info', text = 'x'}");
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("index broke")) << ui->getScriptErrorMessage();
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("MessageBox: callback = ui.createMessageBox"));
    EXPECT_NE(uiObject(entry(0)->root->getName() + "/wnd"), nullptr);
    // Takes the failing metamethod off the ui table again, so that later reads of missing keys do
    // not reach it.
    run("setmetatable(ui, nil)");
}

TEST_F(MessageBoxTest, ABoxFadesInAndIsDestroyedAfterFadingOut)
{
    startWith(1);
    run("ui.messageBox{type = 'f', text = 'x'}");
    TarnImageBox* root = entry(0)->root;
    const stratum::String name = root->getName();
    // A new box starts almost transparent at alpha 1, and three frames of 0.1 seconds are enough
    // to reach 255.
    EXPECT_EQ(root->getAlpha(), 1);
    EXPECT_EQ(root->getParent(), ui->getRootObject());
    EXPECT_EQ(root->getSize(), ui->getRootObject()->getSize());
    for (int i = 0; i < 3; ++i)
    {
        frame(0.1f);
    }
    EXPECT_EQ(root->getAlpha(), 255);

    run("ui.cancelActiveMessageBox()");
    // Cancelling does not delete the root at once. It attaches a destructor object as a child,
    // which removes the root after the fade.
    bool destructorFound = false;
    for (lumenui::Object* child : root->getChildObjects())
    {
        destructorFound = destructorFound || dynamic_cast<ObjectDestructor*>(child) != nullptr;
    }
    EXPECT_TRUE(destructorFound);
    frame(0.1f);
    EXPECT_NE(uiObject(name), nullptr);
    // The root is still alive after 0.1 seconds, so its alpha can be read. After two more frames
    // it is gone, and only the copied name may be used.
    EXPECT_LT(root->getAlpha(), 255);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(uiObject(name), nullptr);
}

} // namespace
} // namespace tarn::test
