// The script functions debug.registerVar and debug.registerItem, and how the UI empties and refreshes the
// overlay scene tab's record around scene resets and changes.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/DebugSceneRecords.h"
#include "engine/Scene.h"
#include "engine/Session.h"

namespace tarn::test
{
namespace
{

// With debug mode on and off.
class DebugRecordsTest : public BindingFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        tarn::config["debug_mode"] = GetParam() ? "1" : "0";
        start();
        records.onSceneRefreshed = [this] { ++refreshes; };
    }

    void TearDown() override
    {
        tarn::debugSceneRecords = nullptr;
        BindingFixture::TearDown();
    }

    void inScene(const stratum::String& code) { ASSERT_TRUE(tarn::activeScene->execute(code, true)) << code; }

    using Names = harray<stratum::String>;
    DebugSceneRecords records;
    int refreshes = 0;
};

TEST_P(DebugRecordsTest, TheSceneScriptsNamesAreRecordedOnceInFirstUseOrder)
{
    // Without the tab nothing is recorded and the argument is not even looked at.
    inScene("debug.registerVar('early')");
    EXPECT_EQ(failureOf("debug.registerVar({}); debug.registerItem()"), "");

    tarn::debugSceneRecords = &records;
    inScene("debug.registerVar('door'); debug.registerItem('key'); debug.registerVar('door'); "
            "debug.registerVar(7); debug.registerItem('key'); debug.registerItem('lamp')");
    // Code outside the active scene's script is not the scene's.
    run("debug.registerVar('global'); debug.registerItem('global')");
    EXPECT_EQ(records.variables, (Names{"door", "7"}));
    EXPECT_EQ(records.items, (Names{"key", "lamp"}));

    records.refreshing = true;
    inScene("debug.registerVar('during'); debug.registerItem('during')");
    EXPECT_EQ(records.variables, (Names{"door", "7"}));
    EXPECT_EQ(records.items, (Names{"key", "lamp"}));
}

TEST_P(DebugRecordsTest, ResetsAndChangesEmptyTheRecordInDebugModeAndRefreshTheTab)
{
    const bool debug = GetParam();
    tarn::debugSceneRecords = &records;
    inScene("debug.registerVar('door'); debug.registerItem('key')");

    tarn::activeScene->reset();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(records.variables, debug ? Names{} : Names{"door"});
    EXPECT_EQ(records.items, debug ? Names{} : Names{"key"});

    inScene("debug.registerItem('lamp')");
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    ui->update(0.1f);
    ASSERT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    EXPECT_EQ(refreshes, 2);
    // Outside debug mode the names pile up across scenes.
    EXPECT_EQ(records.variables, debug ? Names{} : Names{"door"});
    EXPECT_EQ(records.items, debug ? Names{} : (Names{"key", "lamp"}));
}

INSTANTIATE_TEST_SUITE_P(DebugMode, DebugRecordsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

} // namespace
} // namespace tarn::test
