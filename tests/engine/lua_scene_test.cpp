// scene.switch queues the switch as escaped Lua text, refuses what cannot be switched to, and the queued call makes
// the switch at the next session update; scene.ActionMap places action map objects and scene.getActionMapColorAt
// reads the colour under a point.
#include "engine/objects/ActionMapObject.h"
#include "engine/objects/TarnImageBox.h"
#include "tests/engine/GameFixture.h"

namespace tarn::test
{
namespace
{

class SceneNamespace : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        tarn::queuedLuaCalls.clear();
    }

    // The text scene.getActionMapColorAt gives for the arguments (Lua source).
    stratum::String colourAt(const stratum::String& arguments)
    {
        return run("return '=' .. scene.getActionMapColorAt(" + arguments + ")").substring(1, -1);
    }
};

TEST_F(SceneNamespace, SwitchQueuesItsCallOnceWithNamesAsLiterals)
{
    struct Case
    {
        const char* call;
        const char* queued;
    };
    const Case cases[] = {
        {"scene.switch('board')", "scene._queued_switchScene(\"board\", 0.500000, \"fade\")"},
        {"scene.switch({scene = 'my-chapter.room', time = 1, effect = 'none'})",
         "scene._queued_switchScene(\"my-chapter.room\", 1, \"none\")"},
        {"scene.switch({scene = 'elsewhere.hall', time = '2.5', effect = 'fade'})",
         "scene._queued_switchScene(\"elsewhere.hall\", 2.5, \"fade\")"},
        {"scene.switch({scene = 'intro.hall', time = '1) os.exit(3) --', effect = \"x') os.exit(4) --\"})",
         "scene._queued_switchScene(\"intro.hall\", 0, \"x') os.exit(4) --\")"},
    };
    for (const Case& c : cases)
    {
        tarn::queuedLuaCalls.clear();
        run(stratum::String(c.call) + "; " + c.call);
        ASSERT_EQ(tarn::queuedLuaCalls.size(), 1) << c.call;
        EXPECT_EQ(tarn::queuedLuaCalls[0], c.queued) << c.call;
    }
}

TEST_F(SceneNamespace, SwitchRefusesScenesItCannotReach)
{
    EXPECT_EQ(errorOf("scene.switch", "'nowhere'"), "Can't switch to 'nowhere', scene not found in chapter 'intro'");
    // A loaded chapter's missing scene is refused at the call in both forms, as the bare name is.
    EXPECT_EQ(errorOf("scene.switch", "'intro.nowhere'"),
              "Can't switch to 'intro.nowhere', scene not found in chapter 'intro'");
    EXPECT_EQ(errorOf("scene.switch", "{scene = 'intro.nowhere', time = 0, effect = 'none'}"),
              "Can't switch to 'intro.nowhere', scene not found in chapter 'intro'");
    EXPECT_EQ(errorOf("scene.switch", "'ui.menu'"), "Unable to switch scene to UI chapter (ui.menu), not permitted.");
    // The table form names all three: one left out is refused, not taken from the plain form.
    EXPECT_EQ(errorOf("scene.switch", "{time = 1, effect = 'fade'}"), "No key in Lua table: scene");
    EXPECT_EQ(errorOf("scene.switch", "{scene = 'intro.hall', time = 1}"), "No key in Lua table: effect");
    EXPECT_EQ(errorOf("scene.switch", "{scene = 'intro.hall', effect = 'none'}"), "No key in Lua table: time");
    EXPECT_EQ(errorOf("scene.switch", "{scene = 'intro.hall'}"), "No key in Lua table: time");
    EXPECT_EQ(tarn::queuedLuaCalls.size(), 0);
}

TEST_F(SceneNamespace, TheQueuedCallSwitchesAtTheNextUpdate)
{
    run("scene.switch({scene = 'my-chapter.room', time = 0, effect = 'none'})");
    EXPECT_EQ(tarn::activeScene->getFullName(), "intro.hall");
    ui->update(0.1f);
    ui->update(0.1f);
    ASSERT_NE(tarn::activeScene, nullptr);
    EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
    EXPECT_EQ(errorOf("scene._queued_switchScene", "'intro.hall', 0, 'spin'").find("Error while switching scene: "), 0u);
}

TEST_F(SceneNamespace, ActionMapPlacesAMapObjectInTheSceneWithItsParameters)
{
    Chapter* intro = dynamic_cast<Chapter*>(lumenui::findDataset("intro"));
    struct Case
    {
        const char* arguments;
        planar::Rectangle rect;
        int zOrder;
        const char* environment;
        const char* parent;
    };
    for (const Case& c : {
             Case{"'door'", planar::Rectangle(0, 0, 4, 2), 50, "", "hall_sceneRootObject"},
             Case{"'intro.door', {x = 10, y = '2.5', w = 40, h = 20, zorder = '7.9', environment = 'env', foo = 1,"
                  " parent = '12'}",
                  planar::Rectangle(10, 2.5f, 40, 20), 7, "env", "12"},
             Case{"'door', 'not a table'", planar::Rectangle(0, 0, 4, 2), 50, "", "hall_sceneRootObject"},
         })
    {
        SCOPED_TRACE(c.arguments);
        const stratum::String name = run("return scene.ActionMap(" + stratum::String(c.arguments) + ").__name");
        ActionMapObject* object = dynamic_cast<ActionMapObject*>(lumenui::findDataset("intro")->getObject(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(name.startsWith("intro.amp"));
        EXPECT_EQ(object->getActionMap(), intro->getActionMap("door"));
        const planar::Rectangle rect = object->getRect();
        EXPECT_TRUE(rect.x == c.rect.x && rect.y == c.rect.y && rect.w == c.rect.w && rect.h == c.rect.h);
        EXPECT_EQ(object->getZOrder(), c.zOrder);
        EXPECT_EQ(object->getEnvironment(), c.environment);
        ASSERT_NE(object->getParent(), nullptr);
        EXPECT_EQ(object->getParent()->getName(), c.parent);
    }
    EXPECT_TRUE(log.lines().contains("[scripting warning] ActionMap(): unknown param foo"));
    EXPECT_EQ(run("local ok, e = pcall(scene.ActionMap); return e"),
              "ActionMap() expecting action map name, and optionally a table with x,y,w,h,parent params. got 0 params "
              "instead");
    EXPECT_TRUE(errorOf("scene.ActionMap", "'window'").startsWith("Unable to create ActionMapObject, "));
    EXPECT_TRUE(errorOf("scene.ActionMap", "'window'").endsWith("ActionMap doesn't exist: window in intro!"));
}

TEST_F(SceneNamespace, ActionMapColourAtAPointOfTheViewportOrOfAnObject)
{
    // The door map's 4 x 2 pixels are red in their left half; the object stretches them over 400 x 200.
    const stratum::String handle = "scene.ActionMap('door', {w = 400, h = 200})";
    const stratum::String name = run("map = " + handle + "; return map.__name");
    struct Case
    {
        const char* arguments;
        const char* colour;
    };
    for (const Case& c : {
             Case{"50, 150", "FF0000"},
             Case{"250, 150", "000000"},
             Case{"50, 250", "000000"},
             Case{"50, 150, nil, true", "FF0000"},
             Case{"-50, 50, map", "000000"},
             Case{"150, 50, map", "FF0000"},
         })
    {
        EXPECT_EQ(colourAt(c.arguments), c.colour)
            << c.arguments;
    }
    // The object by name.
    EXPECT_EQ(colourAt("150, 50, '" + name + "'"), "FF0000");
    // While a press on another colour is held, the colour is inactive unless asked raw.
    ActionMapObject::pressedColor = 0x00FF00FFu;
    EXPECT_EQ(colourAt("50, 150"), "000000");
    EXPECT_EQ(colourAt("50, 150, nil, true"), "FF0000");
    ActionMapObject::pressedColor = 0;
    // An image above the map object hides it.
    run("cover = scene.ActionMap('door', {w = 400, h = 200, zorder = 60})");
    EXPECT_EQ(colourAt("50, 150"), "FF0000");
    TarnImageBox* image = new TarnImageBox("image");
    image->setRect(0.0f, 0.0f, 400.0f, 200.0f);
    Scene::attachObject(image);
    image->setZOrder(100);
    EXPECT_EQ(colourAt("50, 150"), "000000");
    EXPECT_EQ(errorOf("scene.getActionMapColorAt", "1"), "Error calling scene.getActionMapColorAt(number, number, "
                                                         "[object], [boolean]) with 1 arguments, function expects 2 to "
                                                         "4 arguments)");
}

TEST_F(SceneNamespace, ABackgroundTheScriptChoseOutlastsTheActivation)
{
    // A scene named like a colour has a background of its name, which the activation would show unless the script
    // chose another.
    game.write("data/chapters/my-chapter/scenes/0x112233.scene", "scene.setBackground('0x336699')\n");
    run("scene.switch({scene = 'my-chapter.0x112233', time = 0, effect = 'none'})");
    ui->update(0.1f);
    ui->update(0.1f);
    ASSERT_EQ(tarn::activeScene->getFullName(), "my-chapter.0x112233");
    lumenui::ImageBox* root = dynamic_cast<lumenui::ImageBox*>(tarn::activeScene->getRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(tarn::activeScene->backgroundChosen);
    EXPECT_EQ(root->getImageName(), "my-chapter.0x336699");
    // An image the chapter does not have gives black and a warning.
    EXPECT_EQ(errorOf("scene.setBackground", "'nothing'"), "");
    EXPECT_EQ(root->getImageName(), "my-chapter.0x000000");
    bool warned = false;
    for (const stratum::String& line : log.lines())
    {
        warned = warned || (line.startsWith("[scripting warning]") && line.contains("nothing"));
    }
    EXPECT_TRUE(warned);
}

TEST_F(SceneNamespace, NamesLockAndTransitionState)
{
    const struct
    {
        const char* code;
        const char* result;
    } cases[] = {
        {"return scene.getName()", "hall"},
        {"return scene.getFullName()", "intro.hall"},
        {"return scene.getChapterName()", "intro"},
        {"return scene.isLocked()", "false"},
        {"scene.lock(); return scene.isLocked()", "true"},
        {"scene.unlock(); return scene.isLocked()", "false"},
        {"return scene.isTransitionActive()", "false"},
        {"scene.switch({scene = 'my-chapter.room', time = 1, effect = 'fade'}); return scene.isTransitionActive()",
         "false"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    ui->update(0.01f);
    EXPECT_EQ(run("return scene.isTransitionActive()"), "true");
    Scene* scene = tarn::activeScene;
    tarn::activeScene = nullptr;
    EXPECT_EQ(run("return scene.getFullName()"), "(Unknown Scene)");
    EXPECT_EQ(run("return '=' .. scene.getName() .. scene.getChapterName()"), "=");
    tarn::activeScene = scene;
}

TEST_F(SceneNamespace, ADelayedCallBelongsToTheSceneAndRunsInItsTable)
{
    run("scene.delayedCall('delayedHere = true', 0.15); scene.addDelayedCall(function(v) _G.delayedArg = v end, "
        "0.15, 'x')");
    ui->update(0.1f);
    EXPECT_EQ(run("return tostring(_G.delayedArg)"), "nil");
    ui->update(0.1f);
    ui->update(0.1f);
    EXPECT_EQ(run("return tostring(_G.delayedArg)"), "x");
    EXPECT_EQ(run("return tostring(_G.intro.hall.delayedHere)"), "true");
    EXPECT_EQ(run("return tostring(_G.delayedHere)"), "nil");
    EXPECT_TRUE(log.lines().contains(
        "[tarn] WARNING: scene.addDelayedCall is deprecated as of TARN 3.4.0 and will be removed soon, use "
        "scene.delayedCall or tarn.delayedCall!"));
}

TEST_F(SceneNamespace, ZoomOutReturnsAZoomedSceneToScaleOneAndLeavesAnUnzoomedOneAlone)
{
    lumenui::Object* root = tarn::activeScene->getRoot();
    run("scene.zoomOut()");
    EXPECT_FALSE(root->isAnimated());
    root->setScale(planar::Vector2(2.0f, 2.0f));
    root->setPosition(planar::Vector2(-100.0f, -50.0f));
    run("scene.zoomOut(1000)");
    EXPECT_TRUE(root->isAnimated());
    for (int i = 0; i < 20 && root->isAnimated(); ++i)
    {
        ui->update(0.1f);
    }
    EXPECT_EQ(root->getScale().x, 1.0f);
    EXPECT_EQ(root->getPosition().x, 0.0f);
    EXPECT_EQ(root->getPosition().y, 0.0f);
}

// scene.focusPoint(x, y [, speed [, zoom [, scaledSpeed]]]) brings the point to the middle of the viewport at the
// zoom, kept within the scene; with no zoom an unzoomed scene stays put; the speed is scaled by the distance unless
// the fifth argument is false.
TEST_F(SceneNamespace, FocusPointBringsThePointToTheMiddleOfTheViewportAtTheZoom)
{
    lumenui::Object* root = tarn::activeScene->getRoot();
    run(tarn::activeScene->getFullName() + ".__maxZoomScale = 3");
    const planar::Vector2 shown = tarn::viewport->getSize();
    const planar::Vector2 centre(root->getWidth() / 2.0f, root->getHeight() / 2.0f);
    auto settle = [&] {
        for (int i = 0; i < 100 && root->isAnimated(); ++i)
        {
            ui->update(0.1f);
        }
    };
    run("scene.focusPoint(100, 80)");
    EXPECT_FALSE(root->isAnimated());

    run(stratum::format("scene.focusPoint(%f, %f, -1, 2)", centre.x, centre.y));
    settle();
    EXPECT_FLOAT_EQ(root->getScale().x, 2.0f);
    EXPECT_FLOAT_EQ(root->getPosition().x, shown.x / 2.0f - centre.x * 2.0f);
    EXPECT_FLOAT_EQ(root->getPosition().y, shown.y / 2.0f - centre.y * 2.0f);

    // Near the top left corner the scene's edge stops the move; a zoom past the scene's most is held to it.
    run("scene.focusPoint(10, 10, 5000, 8)");
    settle();
    EXPECT_FLOAT_EQ(root->getScale().x, 3.0f);
    EXPECT_FLOAT_EQ(root->getPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(root->getPosition().y, 0.0f);

    // An unscaled speed is the share of the way per second: a thousandth barely moves in a tenth of a second.
    run(stratum::format("scene.focusPoint(%f, %f, 0.001, 2, false)", centre.x, centre.y));
    ui->update(0.1f);
    EXPECT_TRUE(root->isAnimated());
    EXPECT_GT(root->getScale().x, 2.9f);
}

} // namespace
} // namespace tarn::test
