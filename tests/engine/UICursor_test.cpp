// The software cursor the script chooses once a frame, and the system cursors made at UI start.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/lumenUtil.h"
#include "tests/DocPage.h"
#include "tests/engine/GameFixture.h"
#include "ui/widgets/Container.h"

namespace tarn::test
{
namespace
{

class UICursorTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        // The pointer inside the window: a pointer outside wants no software cursor.
        window.queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, 400.0f, 300.0f, 0);
        window.checkEvents();
        run("mode = 'hand'; made = ''; destroyed = 0 "
            "function ui.getCursorMode() return mode end "
            "function ui.createCursor(m, o) made = made .. m .. ';' end "
            "function ui.destroyCursor(o) destroyed = destroyed + 1; object.destroy(o) end");
    }
};

TEST_F(UICursorTest, TheCursorIsRebuiltOnlyWhenItsModeChanges)
{
    ASSERT_TRUE(window.isCursorInside());
    for (int frame = 0; frame < 3; ++frame)
    {
        ui->update(0.1f);
    }
    EXPECT_EQ(run("return made"), "hand;");
    EXPECT_EQ(ui->getCursorMode(), "hand");
    lumenui::Object* cursor = ui->getCursorObject();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getParent(), ui->getRootObject());
    EXPECT_EQ(cursor->getZOrder(), 100000);

    run("mode = 'eye'");
    ui->update(0.1f);
    ui->update(0.1f);
    EXPECT_EQ(run("return made"), "hand;eye;");
    EXPECT_EQ(run("return destroyed"), "1");
    EXPECT_NE(ui->getCursorObject(), nullptr);

    // No mode: the cursor goes and none is made.
    run("mode = ''");
    ui->update(0.1f);
    EXPECT_EQ(ui->getCursorObject(), nullptr);
    EXPECT_EQ(run("return destroyed"), "2");
    EXPECT_EQ(run("return made"), "hand;eye;");
}

// Scripts cannot take the engine's names, but a dataset file of the game may hold one: the cursor container is then
// made under the next free name, and the game's object stays.
TEST_F(UICursorTest, AGameObjectNamedLikeTheNextCursorContainerLeavesItToTheGame)
{
    const stratum::String probe = lumen::generateName("tarn_cursor");
    const stratum::String next = "tarn_cursor" + stratum::String(probe.substring(11, -1).toInt() + 1);
    lumenui::Container* own = ui->getChapter()->adopt(std::make_unique<lumenui::Container>(next));
    EXPECT_NO_THROW(ui->update(0.1f));
    EXPECT_EQ(run("return made"), "hand;");
    ASSERT_NE(ui->getCursorObject(), nullptr);
    EXPECT_NE(ui->getCursorObject(), own);
    EXPECT_TRUE(ui->getCursorObject()->getName().startsWith("tarn_cursor"));
    EXPECT_EQ(ui->getChapter()->tryGetObject(next), own);
    EXPECT_FALSE(own->isRetired());
}

TEST_F(UICursorTest, AModeWithoutACreateFunctionIsReportedOnce)
{
    run("ui.createCursor = nil");
    ui->update(0.1f);
    ui->update(0.1f);
    EXPECT_EQ(ui->getCursorObject(), nullptr);
    EXPECT_EQ(ui->getScriptErrorMessage(), "Unable to create hand cursor UI, function ui.createCursor() doesn't exist.");
    const harray<stratum::String> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[scripting] Scripting Error: Unable to create hand cursor UI, function "
                         "ui.createCursor() doesn't exist."),
              1);
}

// Cursors of its own are optional for a game: without the folder the log says once that the system's are used, with
// no warning, and no cursor is made.
TEST_F(UICursorTest, AMissingCursorFolderIsNoWarning)
{
    const harray<stratum::String> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[tarn] no data/ui/cursors: the system's cursors are used"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const stratum::String& line)
                            { return line.contains("cursors") && line.contains("WARNING"); }),
              0);
    EXPECT_TRUE(ui->getSystemCursors().size() == 0);
    EXPECT_NE(tarn::test::docsPage("authoring.md")
                  .find("without it the system's are used and the log says `no data/ui/cursors: the system's cursors "
                        "are used`, no warning"),
              std::string::npos);
}

TEST_F(UICursorTest, AFailingCursorScriptUnderTheErrorScreenJoinsTheReport)
{
    ui->showScriptError("first failure");
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    run("function ui.getCursorMode() error('cursor broke') end");
    EXPECT_NO_THROW(ui->update(0.1f));
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorReport().contains("first failure"));
    EXPECT_TRUE(ui->getScriptErrorReport().contains("cursor broke"));
}

} // namespace
} // namespace tarn::test
