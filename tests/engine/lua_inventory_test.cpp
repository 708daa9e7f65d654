// The inventory: the model over the game variable "items" and the script table "inventory" with its errors.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/DebugSceneRecords.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "ui/BaseImage.h"

namespace tarn::test
{
namespace
{

// An image that only has a name, for the UI dataset's table of item images.
class NamedImage : public lumenui::BaseImage
{
public:
    using BaseImage::BaseImage;
    NamedImage* clone() const override { return new NamedImage(*this); }
    planar::Vector2 getSrcSize() const override { return planar::Vector2(); }
    void setSrcSize(const planar::Vector2&) override {}
    float getSrcWidth() const override { return 0.0f; }
    void setSrcWidth(float) override {}
    float getSrcHeight() const override { return 0.0f; }
    void setSrcHeight(float) override {}
    void draw(harray<lumen::TexturedVertex>, lumen::Color) override {}
    void draw(const planar::Rectangle&, lumen::Color) override {}
};

class InventoryTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        for (const char* item : {"key", "coin", "a", "b"})
        {
            ui->getChapter()->registerImage(new NamedImage(stratum::String("items/") + item));
        }
        // An image of another name, and one in another dataset, make no item.
        ui->getChapter()->registerImage(new NamedImage("rope"));
        chapter("intro")->registerImage(new NamedImage("items/lamp"));
        run("journal = '' "
            "function ui.OnItemAdded(name) journal = journal .. '+' .. name .. ';' end "
            "function ui.OnItemRemoved(name) "
            "  journal = journal .. '-' .. name .. '(' .. tarn_selected() .. ');' "
            "end");
        LuaInterface::registerFunction(selectedItem, "tarn_selected");
    }

    static int selectedItem(lua_State* L) { return LuaInterface::pushString(L, Inventory::getSelectedItem()); }

    stratum::String items() { return tarn::variables.get("items").getValue(); }
};

TEST_F(InventoryTest, AddCountAndRemoveCopies)
{
    run("inventory.addItem('key'); inventory.addItem('coin'); inventory.addItem('key')");
    EXPECT_EQ(items(), "key,coin,key");
    EXPECT_EQ(run("return inventory.getItemCount('key') .. ' ' .. inventory.getItemCount('coin') .. ' ' .. "
                  "inventory.getItemCount('a')"),
              "2 1 0");
    EXPECT_EQ(run("return tostring(inventory.hasItem('coin')) .. tostring(inventory.hasItem('a'))"), "truefalse");
    // The last copy goes; the order of the rest stays.
    run("inventory.removeItem('key')");
    EXPECT_EQ(items(), "key,coin");
    run("inventory.removeItem('key'); inventory.removeItem('coin')");
    EXPECT_EQ(items(), "");
    EXPECT_EQ(run("return journal"), "+key;+coin;+key;-key();-key();-coin();");
    EXPECT_TRUE(log.lines().contains("[tarn] Inventory: adding item coin"));
    EXPECT_TRUE(log.lines().contains("[tarn] Inventory: removed item coin"));
}

TEST_F(InventoryTest, ValidityAndItemsNotHeld)
{
    const struct
    {
        const char* item;
        const char* valid;
    } cases[] = {{"key", "true"}, {"rope", "false"}, {"lamp", "false"}, {"intro.lamp", "false"}, {"", "false"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(stratum::String("return inventory.isItemValid('") + c.item + "')"), c.valid) << c.item;
    }
    // Removing what is not held, or an invalid name, changes and tells nothing.
    run("inventory.addItem('a')");
    log.lines().clear();
    run("journal = ''; inventory.removeItem('b'); inventory.removeItem('nosuch')");
    EXPECT_EQ(items(), "a");
    EXPECT_EQ(run("return journal"), "");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(run("return inventory.hasItem('nosuch')"), "false");
}

TEST_F(InventoryTest, ThePutAwayItemInHandAndClear)
{
    run("inventory.addItem('a'); inventory.addItem('b'); inventory.addItem('a')");
    Inventory::selectItem("a");
    run("journal = ''; inventory.removeItem('a')");
    EXPECT_EQ(Inventory::getSelectedItem(), "a");
    run("inventory.removeItem('a')");
    EXPECT_EQ(run("return journal"), "-a(a);-a();");
    EXPECT_EQ(items(), "b");
    Inventory::selectItem("b");
    run("journal = ''; inventory.clear('ignored', 2)");
    EXPECT_EQ(items(), "");
    EXPECT_EQ(Inventory::getSelectedItem(), "");
    EXPECT_EQ(run("return journal"), "");
    EXPECT_TRUE(log.lines().contains("[tarn] Inventory: cleared all items"));
}

TEST_F(InventoryTest, ScriptErrors)
{
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"inventory.addItem('nosuch')", "Item image 'nosuch' not found!"},
        {"inventory.getItemCount('rope')", "Item image 'rope' not found!"},
        {"inventory.hasItem()",
         "Error calling inventory.hasItem(string) with 0 arguments, function expects 1 arguments)"},
        {"inventory.addItem('a', 'b')",
         "Error calling inventory.addItem(string) with 2 arguments, function expects 1 arguments)"},
        {"inventory.removeItem({})",
         "Error calling inventory.removeItem(string), passed argument 1 as a table, expected string"},
        {"inventory.isItemValid(true, 1)",
         "Error calling inventory.isItemValid(string) with 2 arguments, function expects 1 arguments)"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(failureOf(c.code), c.error) << c.code;
    }
    EXPECT_EQ(items(), "");
    EXPECT_THROW(Inventory::selectItem("rope"), _ItemImageError);
}

TEST_F(InventoryTest, TheOverlaysSceneTabCollectsItemsTheSceneScriptRefersTo)
{
    ASSERT_NE(tarn::activeScene, nullptr);
    DebugSceneRecords records;
    tarn::debugSceneRecords = &records;
    // Global code is not the scene's: nothing is collected.
    run("inventory.hasItem('coin')");
    EXPECT_TRUE(tarn::activeScene->execute("inventory.hasItem('key'); inventory.addItem('a'); "
                                           "inventory.getItemCount('a'); inventory.removeItem('a'); "
                                           "inventory.isItemValid('b')",
                                           true));
    EXPECT_EQ(records.items, (harray<stratum::String>{"key", "a"}));
    // While the tab rebuilds its lists nothing is collected.
    records.refreshing = true;
    EXPECT_TRUE(tarn::activeScene->execute("inventory.hasItem('b')", true));
    tarn::debugSceneRecords = nullptr;
    EXPECT_EQ(records.items, (harray<stratum::String>{"key", "a"}));
    EXPECT_EQ(records.variables, harray<stratum::String>());
}

} // namespace
} // namespace tarn::test
