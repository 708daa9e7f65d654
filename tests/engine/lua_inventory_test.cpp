// The inventory: the model over the game variable "items" and the script table "inventory" with its errors.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/DebugSceneRecords.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "tests/DocPage.h"
#include "tests/engine/NamedImage.h"

namespace tarn::test
{
namespace
{

// Tests the inventory from both sides, through the Lua table "inventory" and through the C++
// functions of Inventory. An item is valid if the UI chapter has an image named "items/" plus the
// item, and the held items are one comma-joined text in the game variable "items". SetUp registers
// such images and defines two script handlers that append to the global journal, so a test can
// read which handlers ran and in what order. Tests clear the journal just before the step they
// want to observe.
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
        // An entry for a removal also records the item selected at that moment, so "-a(a);" means
        // that a was still in hand and "-a();" that nothing was.
        run("journal = '' "
            "function ui.OnItemAdded(name) journal = journal .. '+' .. name .. ';' end "
            "function ui.OnItemRemoved(name) "
            "  journal = journal .. '-' .. name .. '(' .. tarn_selected() .. ');' "
            "end");
        // Registering the function after the handler that calls it is fine, because Lua looks a
        // global up when the call runs. It has to be there before the first removal.
        LuaInterface::registerFunction(selectedItem, "tarn_selected");
    }

    // Called by Lua, so the returned int is the number of results on the stack.
    static int selectedItem(lua_State* L) { return LuaInterface::pushString(L, Inventory::getSelectedItem()); }

    // Reads the variable itself and not the inventory's functions, so the stored text is what gets
    // checked.
    stratum::String items() { return tarn::variables.get("items").getValue(); }
};

TEST_F(InventoryTest, AddCountAndRemoveCopies)
{
    // The second key is a separate copy at the end of the list, not a count on the first.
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
    // The selection was empty throughout, hence the empty brackets after each removed name.
    EXPECT_EQ(run("return journal"), "+key;+coin;+key;-key();-key();-coin();");
    EXPECT_TRUE(log.lines().contains("[tarn] Inventory: adding item coin"));
    EXPECT_TRUE(log.lines().contains("[tarn] Inventory: removed item coin"));
}

// A script may write the variable itself, as a game restoring a saved slot does: the inventory reads the new list,
// and no handler of the UI's hears of it.
TEST_F(InventoryTest, TheVariableWrittenByAScriptIsTheInventoryWithoutItsHandlers)
{
    run("inventory.addItem('coin')");
    // The journal is cleared after the addItem call, so the entry of that call cannot be mistaken
    // for one caused by writing the variable.
    run("journal = '' vars.items = 'key,coin,key'");
    EXPECT_EQ(run("return inventory.getItemCount('key') .. ' ' .. inventory.getItemCount('coin') .. ' ' .. vars.items"),
              "2 1 key,coin,key");
    run("vars.items = ''");
    EXPECT_EQ(run("return tostring(inventory.hasItem('coin'))"), "false");
    EXPECT_EQ(run("return journal"), "");
    // The sentence must stand in the page word for word, so a change of this behaviour and of its
    // description have to go together.
    EXPECT_NE(tarn::test::docsPage("authoring.md")
                  .find("The game variable `items` holds the player's items as their names joined by commas, in the "
                        "order they were got and a name once per copy (`\"shell,key,shell\"`), `\"\"` for none; "
                        "`inventory.removeItem` takes the last copy away. A script may read `vars.items` and write it "
                        "(restoring a slot does): the inventory pane follows, but no `ui.OnItemAdded` or "
                        "`ui.OnItemRemoved` runs."),
              std::string::npos);
}

TEST_F(InventoryTest, ValidityAndItemsNotHeld)
{
    // 'rope' has an image without the "items/" prefix, and 'lamp' has one in another dataset,
    // which does not help even when the dataset is named.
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
    // Adding the item wrote a log line, which has to go before the check that the two removals log
    // nothing.
    log.clear();
    run("journal = ''; inventory.removeItem('b'); inventory.removeItem('nosuch')");
    EXPECT_EQ(items(), "a");
    EXPECT_EQ(run("return journal"), "");
    EXPECT_TRUE(log.lines().empty());
    // Asking for an unknown item answers false, while getItemCount and addItem raise an error for
    // one.
    EXPECT_EQ(run("return inventory.hasItem('nosuch')"), "false");
}

TEST_F(InventoryTest, ThePutAwayItemInHandAndClear)
{
    // Two copies of 'a' are needed: the first removal must leave the selection alone, and only the
    // last copy takes it away.
    run("inventory.addItem('a'); inventory.addItem('b'); inventory.addItem('a')");
    Inventory::selectItem("a");
    run("journal = ''; inventory.removeItem('a')");
    EXPECT_EQ(Inventory::getSelectedItem(), "a");
    run("inventory.removeItem('a')");
    // At the second removal the brackets are empty, so the selection is dropped before the handler
    // runs. A handler can rely on not finding the lost item in hand.
    EXPECT_EQ(run("return journal"), "-a(a);-a();");
    EXPECT_EQ(items(), "b");
    Inventory::selectItem("b");
    // Extra arguments are ignored here, unlike in the other functions, which count theirs.
    // Clearing also drops the selection and runs no removal handler.
    run("journal = ''; inventory.clear('ignored', 2)");
    EXPECT_EQ(items(), "");
    EXPECT_EQ(Inventory::getSelectedItem(), "");
    EXPECT_EQ(run("return journal"), "");
    EXPECT_TRUE(log.lines().contains("[tarn] Inventory: cleared all items"));
}

TEST_F(InventoryTest, ScriptErrors)
{
    // The number of arguments is checked before their types: isItemValid(true, 1) complains of two
    // arguments and not of the boolean.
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
    // C++ callers get an exception for an invalid item, where scripts get an error text.
    EXPECT_THROW(Inventory::selectItem("rope"), _ItemImageError);
}

TEST_F(InventoryTest, TheOverlaysSceneTabCollectsItemsTheSceneScriptRefersTo)
{
    // An ASSERT, because the pointer is used below and a null one must end the test here.
    ASSERT_NE(tarn::activeScene, nullptr);
    DebugSceneRecords records;
    // The global points at a local of this test, so it is set back to null before the local goes
    // out of scope.
    tarn::debugSceneRecords = &records;
    // Global code is not the scene's: nothing is collected.
    run("inventory.hasItem('coin')");
    // Several calls with 'a' collect it once. 'b' is named only in isItemValid, which does not
    // count as a use and collects nothing.
    EXPECT_TRUE(tarn::activeScene->execute("inventory.hasItem('key'); inventory.addItem('a'); "
                                           "inventory.getItemCount('a'); inventory.removeItem('a'); "
                                           "inventory.isItemValid('b')",
                                           true));
    // The brackets around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(records.items, (harray<stratum::String>{"key", "a"}));
    // While the tab rebuilds its lists nothing is collected.
    records.refreshing = true;
    EXPECT_TRUE(tarn::activeScene->execute("inventory.hasItem('b')", true));
    tarn::debugSceneRecords = nullptr;
    EXPECT_EQ(records.items, (harray<stratum::String>{"key", "a"}));
    EXPECT_EQ(records.variables, harray<stratum::String>());
}

TEST_F(InventoryTest, UseAndCombineHooksRunInEitherOrderAndOnlyWhenTheyAreFunctions)
{
    // A hook is a global named after its item or its pair of items. The name "it's" is no Lua
    // identifier, so its hooks are set through _G.
    run("hooks = '' failed = '' "
        "function ui.OnUseItemFail(name) failed = failed .. name .. ';' end "
        "inv_use_item_key = function() hooks = hooks .. 'use key;' end "
        "_G[\"inv_use_item_it's\"] = function() hooks = hooks .. \"use it's;\" end "
        "inv_use_item_coin = 'not a function' "
        "inv_combine_b_and_a = function() hooks = hooks .. 'b+a;' end "
        "_G[\"inv_combine_it's_and_key\"] = function() hooks = hooks .. \"it's+key;\" end");
    EXPECT_TRUE(Inventory::hasUseHandler("key"));
    // This item has no image in the chapter, so finding a hook does not depend on the item being
    // valid.
    EXPECT_TRUE(Inventory::hasUseHandler("it's"));
    EXPECT_FALSE(Inventory::hasUseHandler("coin"));
    EXPECT_FALSE(Inventory::hasUseHandler("lamp"));
    struct Case
    {
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*act)();
        const char* hooks;
        const char* failed;
    };
    // Only b_and_a is defined at this point, so both orders of the pair reach it. A pair with no
    // hook in either order calls ui.OnUseItemFail with the first item, whereas using a single item
    // without a hook does nothing.
    const Case cases[] = {
        {[] { Inventory::useItem("key"); }, "use key;", ""},
        {[] { Inventory::useItem("it's"); }, "use it's;", ""},
        {[] { Inventory::useItem("coin"); }, "", ""},
        {[] { Inventory::useItem("lamp"); }, "", ""},
        {[] { Inventory::combineItems("a", "b"); }, "b+a;", ""},
        {[] { Inventory::combineItems("b", "a"); }, "b+a;", ""},
        {[] { Inventory::combineItems("key", "it's"); }, "it's+key;", ""},
        {[] { Inventory::combineItems("coin", "key"); }, "", "coin;"},
        // A name that would be code if pasted stays a name.
        {[] { Inventory::useItem("x = 1; hooks = 'hacked'; --"); }, "", ""},
    };
    for (const Case& c : cases)
    {
        // Both texts are reset for every row, otherwise the output of earlier hooks would add up.
        run("hooks = '' failed = ''");
        c.act();
        EXPECT_EQ(run("return hooks"), c.hooks);
        EXPECT_EQ(run("return failed"), c.failed);
    }
    // With both orders defined only the asked one runs.
    run("hooks = '' inv_combine_a_and_b = function() hooks = hooks .. 'a+b;' end");
    // The same call ran b+a in the table above; the newly defined exact order now takes
    // precedence.
    Inventory::combineItems("a", "b");
    EXPECT_EQ(run("return hooks"), "a+b;");
    // Checked before the failing hook is defined, so it shows that none of the calls so far raised
    // an error.
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();

    // A failing hook reaches the script error screen, not the caller.
    run("function inv_use_item_key() error('broken lock') end");
    EXPECT_NO_THROW(Inventory::useItem("key"));
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("broken lock"));
}

} // namespace
} // namespace tarn::test
