/*
 * Keeps the carried items as one comma-joined string in a game variable and runs the script hooks
 * for using and combining them. Each query splits that string afresh and each change writes a
 * whole new one, so no second copy of the list can drift from it. The selected item is held by the
 * UI instead, so removing or clearing items has to update both. Names are checked against the
 * chapter's images before they are stored or selected.
 */
#include "engine/Inventory.h"

#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/EngineLog.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/ui/UI.h"

namespace
{

const char* const VARIABLE = "items";
using tarn::LOG_TAG;

VariableDictionary::Variable& itemsVariable()
{
    return tarn::variables.get(VARIABLE);
}

// Every element of the stored list, empty ones included; an empty value gives one empty element.
harray<stratum::String> splitStored()
{
    return itemsVariable().getValue().split(",", -1, false);
}

// The line is only carried into the exception, where the differing numbers tell which caller
// refused the name.
void requireValid(const stratum::String& name, int line)
{
    if (!Inventory::isItemValid(name))
    {
        throw _ItemImageError(name, line);
    }
}

// Hook names hold item names, which may hold any byte: they reach Lua only as string literals or values, and a
// dotted name is one global, not a path.
void callGlobalFunction(const stratum::String& name)
{
    try
    {
        // The global is read once into a local and called only when it is a function, so a missing
        // hook does nothing and raises no error of its own.
        LuaInterface::execute(LuaInterface::mainState, "local hook = _G[" + LuaInterface::toStringLiteral(name) +
                                                           "] if type(hook) == 'function' then hook() end");
    }
    catch (const _LuaError& e)
    {
        if (tarn::ui != nullptr)
        {
            tarn::ui->showScriptError(e.getMessage());
        }
    }
}

} // namespace

_ItemImageError::_ItemImageError(const stratum::String& itemName, int line)
    : _GenericException("_ItemImageError: item image '" + itemName + "' not found!", "_ItemImageError", "Inventory",
                        line),
      itemName(itemName)
{
}

_ItemImageError::~_ItemImageError() = default;

namespace Inventory
{

bool isItemValid(const stratum::String& name)
{
    const Chapter* chapter = tarn::ui != nullptr ? tarn::ui->getChapter() : nullptr;
    // Without a UI or a chapter there are no images to look in, so every name counts as invalid.
    return chapter != nullptr && chapter->hasImage("items/" + name);
}

bool hasItem(const stratum::String& name)
{
    return isItemValid(name) && splitStored().contains(name);
}

int getItemCount(const stratum::String& name)
{
    requireValid(name, 43);
    int count = 0;
    for (const stratum::String& item : getItems())
    {
        count += item == name ? 1 : 0;
    }
    return count;
}

harray<stratum::String> getItems()
{
    const stratum::String& value = itemsVariable().getValue();
    // Splitting an empty value would give one empty element, so an empty inventory would seem to
    // hold one item.
    return value.empty() ? harray<stratum::String>() : value.split(",", -1, false);
}

void addItem(const stratum::String& name)
{
    requireValid(name, 19);
    stratum::Log::writePlain(LOG_TAG, "Inventory: adding item " + name);
    const stratum::String value = itemsVariable().getValue();
    // The first item goes in without a separator: "key" and then "rope" give "key,rope", not
    // ",key,rope".
    itemsVariable().setValue(value.empty() ? name : value + "," + name, false);
    if (tarn::ui != nullptr)
    {
        tarn::ui->onItemAdded(name);
    }
}

void removeItem(const stratum::String& name)
{
    if (!hasItem(name))
    {
        return;
    }
    // Done while the item is still stored, since the count must include the copy about to go: 1
    // means it is the last. getItemCount cannot throw here, as hasItem has already proved the name
    // valid.
    if (getSelectedItem() == name && getItemCount(name) == 1)
    {
        selectItem("");
    }
    harray<stratum::String> items = splitStored();
    // Searching from the end finds the newest copy: removing "a" from "a,b,a" leaves "a,b".
    for (int i = items.size() - 1; i >= 0; --i)
    {
        if (items[i] != name)
        {
            continue;
        }
        items.removeAt(i);
        stratum::String joined;
        for (const stratum::String& item : items)
        {
            joined += item + ",";
        }
        // Drops the trailing comma; when the last item has gone there is none to drop.
        if (!joined.empty())
        {
            joined.pop_back();
        }
        itemsVariable().setValue(joined, false);
        stratum::Log::writePlain(LOG_TAG, "Inventory: removed item " + name);
        if (tarn::ui != nullptr)
        {
            tarn::ui->onItemRemoved(name);
        }
        // One call removes one copy, and the loop must not go on over the shortened list.
        return;
    }
}

void clear()
{
    stratum::Log::writePlain(LOG_TAG, "Inventory: cleared all items");
    if (tarn::ui != nullptr)
    {
        // Tells the UI only about the selection; onItemRemoved is not called for the items
        // dropped.
        tarn::ui->setSelectedItem("");
    }
    itemsVariable().setValue("", false);
}

void selectItem(const stratum::String& name)
{
    if (!name.empty())
    {
        requireValid(name, 88);
    }
    if (tarn::ui != nullptr)
    {
        tarn::ui->setSelectedItem(name);
    }
}

stratum::String getSelectedItem()
{
    return tarn::ui != nullptr ? tarn::ui->getSelectedItem() : stratum::String();
}

} // namespace Inventory

bool Inventory::hasUseHandler(const stratum::String& name)
{
    return LuaInterface::isFunction("inv_use_item_" + name);
}

void Inventory::useItem(const stratum::String& name)
{
    callGlobalFunction("inv_use_item_" + name);
}

void Inventory::combineItems(const stratum::String& first, const stratum::String& second)
{
    const stratum::String forward = "inv_combine_" + first + "_and_" + second;
    const stratum::String backward = "inv_combine_" + second + "_and_" + first;
    // Looked up before the call because callGlobalFunction does not report a missing function, so
    // the choice of the other order could not be made afterwards. When both orders exist, only the
    // forward one runs.
    if (LuaInterface::isGlobalFunction(forward))
    {
        callGlobalFunction(forward);
    }
    else if (LuaInterface::isGlobalFunction(backward))
    {
        callGlobalFunction(backward);
    }
    else if (tarn::ui != nullptr)
    {
        tarn::ui->onUseItemFail(first);
    }
}
