// What an idle frame asks of the Lua state: the cursor mode, the idiom override and the inventory's use hooks are
// called or looked up every frame, never compiled (a compile is a parse, a closure and garbage per frame).
#include <atomic>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/objects/InventoryPane.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/NamedImage.h"

namespace
{

std::atomic<int> compiles{0};

struct Buffer
{
    const char* bytes;
    size_t size;
};

const char* readOnce(lua_State*, void* data, size_t* size)
{
    Buffer* buffer = static_cast<Buffer*>(data);
    *size = buffer->size;
    buffer->size = 0;
    return *size > 0 ? buffer->bytes : nullptr;
}

} // namespace

// Every chunk the engine compiles passes here: the executable's own definition comes before the Lua library's. It
// counts, then loads the buffer as the library's does, through lua_load.
extern "C" int luaL_loadbuffer(lua_State* L, const char* bytes, size_t size, const char* name)
{
    compiles.fetch_add(1);
    Buffer buffer{bytes, size};
    return lua_load(L, readOnce, &buffer, name);
}

namespace tarn::test
{
namespace
{

class FrameCompilesTest : public GameFixture
{
protected:
    void registerObjectTypes() override
    {
        lumenui::registerObjectFactory("tarn.InventoryPane", &InventoryPane::createInstance);
    }
};

TEST_F(FrameCompilesTest, IdleFramesCompileNothing)
{
    start();
    Chapter* uiChapter = ui->getChapter();
    for (const char* name :
         {"items/a", "items/b", "items/c", "InventoryPane/use_item_icon", "InventoryPane/combine_item_icon"})
    {
        uiChapter->registerImage(new NamedImage(name));
    }
    auto* pane = new InventoryPane("inv");
    pane->setRect(0.0f, 400.0f, 400.0f, 100.0f);
    uiChapter->registerObjects(pane);
    ui->getRootObject()->addChild(pane);
    tarn::variables.get("items").setValue("a,b,c", false);
    window.queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, 400.0f, 300.0f, 0);
    window.checkEvents();
    // On a touch idiom the pane asks after the use hook of every slot each frame, as for every optional handler: the
    // globals' __index, which counts, runs for the two items without one, and nothing is compiled for it.
    run("cursorCalls = 0; idiomCalls = 0; hookLookUps = 0 "
        "function ui.getCursorMode() cursorCalls = cursorCalls + 1 return '' end "
        "function ui.getUIIdiomOverride() idiomCalls = idiomCalls + 1 return 'tablet' end "
        "function inv_use_item_a() end "
        "setmetatable(_G, { __index = function(t, k) "
        "  if type(k) == 'string' and k:find('^inv_use_item_') then rawset(t, 'hookLookUps', hookLookUps + 1) end "
        "end })");
    ASSERT_TRUE(window.isCursorInside());
    ui->update(0.01f);
    ui->draw();

    const int before = compiles.load();
    LuaInterface::execute(LuaInterface::mainState, "local counted = true");
    ASSERT_EQ(compiles.load(), before + 1) << "the count sees the engine's compiles";
    const int start = compiles.load();
    for (int frame = 0; frame < 100; ++frame)
    {
        ui->update(0.01f);
        ui->draw();
    }
    EXPECT_EQ(compiles.load() - start, 0);
    EXPECT_EQ(run("return cursorCalls >= 100 and idiomCalls >= 100 and hookLookUps >= 200"), "true")
        << run("return cursorCalls .. ' ' .. idiomCalls .. ' ' .. hookLookUps");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

} // namespace
} // namespace tarn::test
