// scene.switch queues the switch as escaped Lua text, refuses what cannot be switched to, and the queued call makes
// the switch at the next session update.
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
    EXPECT_EQ(errorOf("scene.switch", "'ui.menu'"), "Unable to switch scene to UI chapter (ui.menu), not permitted.");
    EXPECT_NE(errorOf("scene.switch", "{scene = 'intro.hall', time = 1}"), "");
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

} // namespace
} // namespace tarn::test
