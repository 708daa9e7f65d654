// What a script may destroy: the engine's own objects are refused, an animator's custom function may destroy what
// it animates, and a scene reset survives a retained object destroyed on the way.
#include <gtest/gtest.h>

#include <functional>

#include "engine/TransitionManager.h"
#include "engine/objects/TarnImageBox.h"
#include "tests/engine/BindingFixture.h"
#include "ui/Animator.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

using ObjectOwnershipTest = BindingFixture;

// Each of the engine's objects, and a script object holding one, stays when a script destroys it: a script error
// names it, and the game updates on.
TEST_F(ObjectOwnershipTest, ScriptsMayNotDestroyTheEnginesObjects)
{
    start();
    // The pointer inside the window, so the script gets a cursor container.
    window.queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, 400.0f, 300.0f, 0);
    window.checkEvents();
    run("function ui.getCursorMode() return 'hand' end function ui.createCursor(mode, container) end");
    ui->update(0.1f);
    ASSERT_NE(ui->getCursorObject(), nullptr);
    ui->enqueue("info", {{"text", "hello"}});
    ASSERT_TRUE(ui->isMessageBoxShown());
    tarn::switchScene("intro.hall", "fade", 10.0f, "");
    ui->update(0.1f);
    auto* fade = dynamic_cast<Transitions::Fade*>(tarn::activeTransition);
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->getOverlay(), nullptr);
    // A script's container that the cursor container ended up under.
    auto* holder = new lumenui::ImageBox("holder");
    ui->getChapter()->registerObjects(holder);
    ui->getRootObject()->addChild(holder);
    lumenui::Object* cursor = ui->getCursorObject();
    ui->getRootObject()->removeChild(cursor);
    holder->addChild(cursor);

    struct Case
    {
        const char* call;
        std::function<lumenui::Object*()> target;
        stratum::String expected;
    };
    const Case cases[] = {
        {"object.destroy", [] { return tarn::activeScene->getRoot(); }, "' is the scene root object"},
        {"object.destroy", [] { return tarn::viewport.get(); }, "'tarn' is the TARN Viewport object"},
        {"object.destroy", [this] { return ui->getRootObject(); }, "'root' is the UI root object"},
        {"object.destroy", [fade] { return fade->getOverlay(); },
         "'tarn_fade_transition_overlay' is the transition overlay object"},
        {"object.destroy", [this] { return ui->getQueue()[0]->root.get(); }, "' is the message box root object"},
        {"object.destroy", [cursor] { return cursor; }, "' is the cursor container object"},
        {"object.destroy", [holder] { return holder; }, "'holder' holds '" + cursor->getName() +
                                                            "', the cursor container object"},
        {"object.destroyChildren", [this] { return ui->getRootObject(); }, " object"},
        {"object.destroyChildren", [] { return tarn::viewport.get(); }, " object"},
    };
    for (const Case& c : cases)
    {
        lumenui::Object* target = c.target();
        const stratum::String name = target->getFullName();
        const int children = static_cast<int>(target->getChildren().size());
        const stratum::String failure = failureOf(stratum::String(c.call) + "('" + name + "')");
        EXPECT_TRUE(failure.startsWith(stratum::String(c.call) + ": '")) << failure;
        EXPECT_NE(failure.find(c.expected + ", which the engine owns; a script may not destroy it."), -1)
            << c.call << " " << name << ": " << failure;
        EXPECT_EQ(target->getDataset()->tryGetObject(target->getName()), target) << name;
        EXPECT_EQ(static_cast<int>(target->getChildren().size()), children) << name;
    }
    for (int frame = 0; frame < 3; ++frame)
    {
        ui->update(0.1f);
    }
    EXPECT_EQ(ui->getCursorObject(), cursor);
    // Once it holds nothing of the engine's, the script's container goes as before.
    holder->removeChild(cursor);
    ui->getRootObject()->addChild(cursor);
    EXPECT_EQ(failureOf("object.destroy('ui.holder')"), "");
    EXPECT_EQ(ui->getChapter()->tryGetObject("holder"), nullptr);
}

// Two switches in one frame with different fades: the second replaces the first's overlay, and the first lets go
// of it. The refusal then reads only the overlay that exists: destroying anything else works, the new overlay is
// refused, and the frames after run clean.
TEST_F(ObjectOwnershipTest, ASecondFadeTakesTheOverlayFromTheFirst)
{
    start();
    auto* first = dynamic_cast<Transitions::Fade*>(tarn::transitions["fade"]);
    auto* second = dynamic_cast<Transitions::Fade*>(tarn::transitions["zoom"]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    run("scene.switch{scene = 'my-chapter.room', effect = 'fade', time = 10} "
        "scene.switch{scene = 'my-chapter.room', effect = 'zoom', time = 10}");
    ui->update(0.1f);
    EXPECT_EQ(first->getOverlay(), nullptr);
    ASSERT_NE(second->getOverlay(), nullptr);
    EXPECT_EQ(tarn::activeTransition, second);
    run("object.create('ImageBox', 'spare', nil, {})");
    EXPECT_EQ(failureOf("object.destroy('intro.spare')"), "");
    EXPECT_NE(failureOf("object.destroy('" + second->getOverlay()->getFullName() + "')")
                  .find("is the transition overlay object"),
              -1);
    for (int frame = 0; frame < 400 && tarn::activeTransition != nullptr; ++frame)
    {
        ui->update(0.1f);
    }
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    EXPECT_EQ(second->getOverlay(), nullptr);
}

// The box's root is the engine's while ui.createMessageBox builds the box in it, too.
TEST_F(ObjectOwnershipTest, TheMessageBoxBuilderMayNotDestroyTheBoxsRoot)
{
    start();
    run("function ui.createMessageBox(root, kind, params) object.destroy(root) end");
    ui->enqueue("info", {{"text", "hello"}});
    ASSERT_TRUE(ui->isMessageBoxShown());
    lumenui::Object* root = ui->getQueue()[0]->root;
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_NE(ui->getScriptErrorMessage().find("' is the message box root object, which the engine owns"), -1)
        << ui->getScriptErrorMessage();
    // The engine's own box fills the root the builder left empty.
    EXPECT_FALSE(root->getChildren().empty());
    ui->update(0.1f);
    EXPECT_EQ(ui->getChapter()->tryGetObject(root->getName()), root);
}

// A dataset's first object is a script's like any other; the dataset stops updating it once it is gone.
TEST_F(ObjectOwnershipTest, ADatasetsFirstObjectMayBeDestroyed)
{
    start();
    Chapter* intro = chapter("intro");
    ASSERT_EQ(intro->getRoot(), intro->getObject("door"));
    EXPECT_EQ(failureOf("object.destroy('intro.door')"), "");
    EXPECT_EQ(intro->getRoot(), nullptr);
    ui->update(0.1f);
    intro->update(0.1f);
}

// A custom function may destroy its animator, the animated object or that object's parent, or leave the chapter:
// the animator returns without touching either, and the game goes on.
TEST_F(ObjectOwnershipTest, ACustomFunctionMayDestroyWhatItAnimates)
{
    start();
    struct Case
    {
        const char* label;
        const char* destroy;
        const char* failure;
    };
    const Case cases[] = {
        {"its animator", "object.destroy(name)", ""},
        {"its object", "object.destroy('intro.box')", ""},
        {"the object's parent", "object.destroy('intro.holder')", ""},
        {"its animator, then fails", "object.destroy(name) error('after')", "after"},
        {"its animator, returning nothing", "object.destroy(name) do return end",
         "Custom animator function must return exactly one value!, animator: wob"},
    };
    Chapter* intro = chapter("intro");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        run(stratum::String("calls = 0 function wobble(name, t) calls = calls + 1 if t > 0 then ") + c.destroy +
            " end return 5 end");
        run("local holder = object.create('ImageBox', 'holder', nil, {}) "
            "local box = object.create('ImageBox', 'box', holder, {}) "
            "object.create('MoverX', 'wob', box, {custom_func = 'wobble', periods = -1})");
        ASSERT_NE(intro->tryGetAnimator("wob"), nullptr);
        lumenui::update(0.1f);
        EXPECT_EQ(run("return calls"), "2");
        EXPECT_EQ(intro->tryGetAnimator("wob"), nullptr);
        EXPECT_EQ(ui->isScriptErrorScreenShown(), c.failure[0] != '\0');
        if (c.failure[0] != '\0')
        {
            EXPECT_NE(ui->getScriptErrorMessage().find(c.failure), -1) << ui->getScriptErrorMessage();
        }
        lumenui::update(0.1f);
        ui->update(0.1f);
        EXPECT_EQ(run("return calls"), "2");
        run("if object.exists('intro.holder') then object.destroy('intro.holder') end");
    }

    // Destroyed by its first update, inside object.create: the call fails instead of handing out the animator.
    run("object.create('ImageBox', 'holder', nil, {}) function selfish(name) object.destroy(name) return 0 end");
    EXPECT_EQ(failureOf("object.create('MoverX', 'gone', 'holder', {custom_func = 'selfish'})"),
              "Custom animator function of 'gone' destroyed the animator while object.create made it");
    EXPECT_EQ(intro->tryGetAnimator("gone"), nullptr);

    // Leaving the chapter at once unloads the animator with its chapter.
    run("function leave(name, t) if t > 0 then scene._queued_switchScene('my-chapter.room', 0, '') end return 1 end "
        "object.create('MoverX', 'leaver', 'holder', {custom_func = 'leave', periods = -1})");
    lumenui::update(0.1f);
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    lumenui::Dataset* left = lumenui::findDataset("intro");
    EXPECT_TRUE(left == nullptr || left->tryGetAnimator("leaver") == nullptr);
    ui->update(0.1f);
}

// A retained object that a script destroys while the scene resets (in OnDeactivate) is not destroyed again; taken
// back after that, it is the script error it always was.
TEST_F(ObjectOwnershipTest, AResetSkipsARetainedObjectAlreadyDestroyed)
{
    game.write("data/chapters/intro/scenes/keep.scene",
               "if takeBack or not _G.gemMade then _G.gemMade = true "
               "object.create('ImageBox', 'gem__retain', nil, {}) end\n"
               "function OnDeactivate() if object.exists('intro.gem__retain') then "
               "object.destroy('intro.gem__retain') end end\n");
    start("intro.keep");
    Chapter* intro = chapter("intro");
    ASSERT_NE(intro->tryGetObject("gem__retain"), nullptr);
    tarn::activeScene->reset();
    EXPECT_EQ(intro->tryGetObject("gem__retain"), nullptr);
    EXPECT_TRUE(tarn::activeScene->getRetained().empty());
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
    ui->update(0.1f);

    // The first reset makes the object again, the second retains it and destroys it before the script asks.
    run("takeBack = true");
    tarn::activeScene->reset();
    ASSERT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
    tarn::activeScene->reset();
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_NE(ui->getScriptErrorMessage().find("Error attaching retained object, object 'gem__retain' has been "
                                               "manually destroyed before reattaching!"),
              -1)
        << ui->getScriptErrorMessage();
    EXPECT_TRUE(tarn::activeScene->getRetained().empty());
    ui->update(0.1f);
}

// A code handler given in a scene runs in that scene's environment, on the object and on a copy of it; a copy kept
// in the UI once the scene's chapter is left has no scene to run in: a script error, never the freed scene.
TEST_F(ObjectOwnershipTest, ACopiedCodeHandlerOutlivesItsScenesChapter)
{
    start("intro.hall");
    run("object.create('ImageBox', 'lamp', nil, {}) object.assignEvent('lamp', 'Click', 'lit = (lit or 0) + 1') "
        "object.clone('lamp', 'ui.root', 'lampCopy')");
    lumenui::Object* copy = ui->getChapter()->tryGetObject("lampCopy");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->triggerEvent(lumenui::Event::Click));
    lumenui::processEvents();
    EXPECT_EQ(run("return intro.hall.lit"), "1");
    ASSERT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();

    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    ui->update(0.1f);
    ASSERT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    ASSERT_TRUE(copy->triggerEvent(lumenui::Event::Click));
    lumenui::processEvents();
    ui->update(0.1f);
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_NE(ui->getScriptErrorMessage().find("Code of scene 'intro.hall' not run, the scene is not loaded"), -1)
        << ui->getScriptErrorMessage();
}

} // namespace
} // namespace tarn::test
