// What a chapter owns and an object of another dataset uses (an image, an action map, a loop sound) is let go of by
// that object before the chapter frees it, whichever way the chapter goes: a switch away, a load that fails after its
// script gave the resource out, or the game's stop. The game goes on without it, with one warning; nothing freed is
// reached (the sanitizer build holds that).
#include <memory>

#include <gtest/gtest.h>

#include "engine/objects/ActionMapObject.h"
#include "engine/objects/LoopSound.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"

namespace tarn::test
{
namespace
{

// The game starts in "my-chapter", which keeps loaded and holds the object "keep" under the UI root; the chapter "cellar" owns an action
// map, its colour images and a sound name, and its initChapter runs the global `wire` and fails when `failLoad` is set.
class ResourceReleaseTest : public GameFixture
{
protected:
    ResourceReleaseTest()
    {
        game.write("data/chapters/cellar/cellar.datadef", "<Dataset/>\n");
        game.write("data/chapters/cellar/scenes/room.scene", "");
        game.write("data/chapters/cellar/action_maps/door.amp",
                   ampFile(4, 2, {AmpRegion{0xFF000000u, 0, 0, 3, 1, 1, 1, {"####", "####"}}}));
        game.write("data/chapters/cellar/lib/init.lua",
                   "function initChapter()\n"
                   "  if _G.wire then _G.wire() end\n"
                   "  if _G.failLoad then error('the cellar fails on purpose') end\n"
                   "end\n");
    }

    void registerObjectTypes() override
    {
        lumenui::registerObjectFactory("tarn.ActionMap", &ActionMapObject::createInstance);
        lumenui::registerObjectFactory("tarn.LoopSound", &LoopSound::createInstance);
    }

    void switchTo(const stratum::String& scene)
    {
        run("scene.switch{ scene = '" + scene + "', time = 0, effect = 'none' }");
        for (int i = 0; i < 10 && (i < 2 || ui->isLoading()); ++i)
        {
            ui->update(0.1f);
        }
    }

    // Frames with the pointer over the objects, drawn.
    void playFrames()
    {
        RecordingRenderer renderer;
        for (int i = 0; i < 3; ++i)
        {
            ui->update(0.1f);
            ui->draw();
        }
    }

    static int warningsNaming(const stratum::String& text)
    {
        int count = 0;
        for (const stratum::String& line : LogCapture::lines())
        {
            count += line.contains("WARNING") && line.contains(text) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ResourceReleaseTest, EveryKindIsLetGoOfByItsUsersElsewhereWheneverItsChapterGoes)
{
    struct Kind
    {
        const char* what;
        const char* create;   // Lua making the object "user" under the parent P with the cellar's resource
        const char* property; // which then reads ""
        const char* named;    // in the warning
    };
    const Kind kinds[] = {
        {"image", "object.create('ImageBox', 'user', P, { w = 40, h = 20, image = 'cellar.0x112233' })", "image",
         "image 'cellar.0x112233'"},
        {"action map",
         "local o = object.create('tarn.ActionMap', 'user', P, { w = 40, h = 20 }) "
         "object.setProperty(o, 'file', 'cellar.door')",
         "file", "action map 'cellar.door'"},
        {"loop sound", "object.create('tarn.LoopSound', 'user', P, { sound = 'cellar.drip' })", "sound",
         "sound 'cellar.drip'"},
    };
    const char* const holders[] = {"ui.root", "my-chapter.keep"};
    const char* const ways[] = {"switch", "failed load", "stop"};
    for (const Kind& kind : kinds)
    {
        for (const char* holder : holders)
        {
            for (const char* way : ways)
            {
                SCOPED_TRACE(stratum::String(kind.what) + " used under " + holder + ", the cellar going by " + way);
                start("my-chapter.room");
                chapter("my-chapter")->keepLoaded = true;
                // Under the UI root, so that the scene switch leaves it.
                ui->getRootObject()->addChild(chapter("my-chapter")->adopt(
                    std::unique_ptr<lumenui::Object>(lumenui::createObject("ImageBox", "keep"))));
                run(stratum::String("function wire() local P = '") + holder + "' " + kind.create + " end");
                const stratum::String user = stratum::String(holder).split(".")[0] + ".user";
                const stratum::String way_ = way;
                if (way_ == "failed load")
                {
                    run("failLoad = true");
                    switchTo("cellar.room");
                    ASSERT_TRUE(ui->isScriptErrorScreenShown());
                    EXPECT_TRUE(ui->getScriptErrorReport().contains("the cellar fails on purpose"));
                    ui->dismissScriptError();
                    EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
                }
                else
                {
                    switchTo("cellar.room");
                    ASSERT_EQ(tarn::activeScene->getFullName(), "cellar.room");
                    ASSERT_NE(lumenui::findDataset(stratum::String(holder).split(".")[0])->tryGetObject("user"),
                              nullptr);
                    if (way_ == "switch")
                    {
                        switchTo("my-chapter.room");
                    }
                }
                if (way_ != "stop")
                {
                    EXPECT_FALSE(chapter("cellar") != nullptr && chapter("cellar")->isLoaded());
                    auto* object = lumenui::findDataset(stratum::String(holder).split(".")[0])->tryGetObject("user");
                    ASSERT_NE(object, nullptr);
                    EXPECT_EQ(object->getProperty(kind.property), "");
                    EXPECT_EQ(warningsNaming("Object '" + user + "' "), 1);
                    EXPECT_EQ(warningsNaming(kind.named), 1);
                    if (auto* map = dynamic_cast<ActionMapObject*>(object))
                    {
                        EXPECT_EQ(map->getColorAt(map->getRect().getCenter()), 0u);
                    }
                    playFrames();
                    EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
                }
                LogCapture::clear();
                TearDown();
                EXPECT_EQ(warningsNaming("which is unloaded"), 0);
                LogCapture::clear();
                SetUp();
            }
        }
    }
}

// The issue's game: a scene puts its action map object under the UI root, then the game leaves its chapter; the next
// frames' hover tests and a click found the freed map.
TEST_F(ResourceReleaseTest, AnActionMapObjectUnderTheUiRootOutlivesItsChapter)
{
    game.write("data/chapters/cellar/scenes/room.scene",
               "function OnActivate() door = scene.ActionMap('door', { parent = 'ui.root', w = 400, h = 200 }) end\n");
    start("cellar.room");
    ActionMapObject* door = nullptr;
    for (lumenui::BaseObject* child : ui->getRootObject()->getChildren())
    {
        door = door != nullptr ? door : dynamic_cast<ActionMapObject*>(child);
    }
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->getActionMap(), nullptr);
    EXPECT_NE(door->getColorAt(10.0f, 10.0f), 0u);
    switchTo("my-chapter.room");
    EXPECT_EQ(door->getActionMap(), nullptr);
    EXPECT_EQ(door->getColorAt(10.0f, 10.0f), 0u);
    EXPECT_EQ(warningsNaming("Object '" + door->getFullName() + "' used action map 'cellar.door' of chapter 'cellar', "
                             "which is unloaded; it works without it now."),
              1);
    EXPECT_FALSE(door->isPointInside(door->getRect().getCenter()));
    playFrames();
    EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
}

} // namespace
} // namespace tarn::test
