/*
 * Lets scripts drive DialogManager, which holds the dialog state; the bindings keep none of their
 * own. Simple calls convert their arguments and pass straight through. A sequence is built first:
 * makeItem turns each table entry into an item, the items are held by unique pointers, and only a
 * complete list is handed over. Functions and their arguments are stored as Lua references,
 * because they have to outlive the call that supplied them.
 */
#include "engine/lua/bindings/lua_dialog.h"

#include <climits>
#include <memory>

#include <lua.hpp>

#include "base/hfile.h"
#include "base/hresource.h"
#include "engine/DialogManager.h"
#include "engine/Session.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaReferences.h"

namespace lua_dialog
{

namespace
{

using LuaInterface::LuaCppFunction;

const char* const END_ITEM = "__END__";

// A script number as an int, truncated; numbers beyond int's range (whose cast is undefined) are held at its ends
// and NaN gives ifNaN.
int toInt(double value, int ifNaN)
{
    // NaN is the one value unequal to itself. It has to be caught first, since it would fail both
    // range comparisons and reach the cast.
    if (value != value)
    {
        return ifNaN;
    }
    // Compared as doubles, before any cast: 3e9 gives 2147483647, while -2.7 is in range and is
    // cut to -2.
    if (value <= static_cast<double>(INT_MIN))
    {
        return INT_MIN;
    }
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

class reply : public LuaCppFunction
{
public:
    reply() : LuaCppFunction("reply", "ss") {}

protected:
    void execute() override { DialogManager::addReply(getStringArg(1), getStringArg(2)); }
};

// One sequence item from the value on top of the stack, which stays there.
std::unique_ptr<DialogManager::DialogItem> makeItem(lua_State* L)
{
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        const stratum::String text = LuaInterface::getString(L, -1);
        stratum::String speaker;
        stratum::String line;
        // Tested ahead of the fallback below, which would otherwise take the marker for script
        // text.
        if (text == END_ITEM)
        {
            return std::make_unique<DialogManager::DialogItem_EndSequence>();
        }
        // Text that splits at a colon is a talk line, so "Anna:Hello" gives speaker "Anna" and
        // line "Hello". Text that does not split is kept as script to execute.
        if (text.split(":", speaker, line))
        {
            return std::make_unique<DialogManager::DialogItem_Talk>(speaker, line);
        }
        return std::make_unique<DialogManager::DialogItem_ExecuteString>(text);
    }
    if (type == LUA_TFUNCTION)
    {
        // registerRef takes the value off the stack, so a copy is pushed for it and the original
        // stays for the caller to pop.
        lua_pushvalue(L, -1);
        return std::make_unique<DialogManager::DialogItem_Execute>(LuaInterface::registerRef(L, "dialog function"),
                                                                   harray<int>());
    }
    if (type != LUA_TTABLE)
    {
        LuaInterface::raiseError(L, stratum::format("Invalid sequence element type: '%s'", lua_typename(L, type)));
    }
    lua_rawgeti(L, -1, 1);
    if (!lua_isfunction(L, -1))
    {
        LuaInterface::raiseError(L, "Error definining sequence item as table, first indexed item must be the callback "
                                    "function, the rest are parameters");
    }
    // Takes the function off the stack, which leaves the table on top again, where the loop below
    // expects it at -1.
    const int function = LuaInterface::registerRef(L, "dialog table function");
    // The item owns the references from here on, so a failure below releases them.
    auto item = std::make_unique<DialogManager::DialogItem_Execute>(function, harray<int>());
    // Parameters start at index 2 and end at the first nil: {f, 10, nil, 20} passes only 10.
    for (int i = 2;; ++i)
    {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            break;
        }
        item->argumentRefs.add(LuaInterface::registerRef(L, "dialog table function arg"));
    }
    return item;
}

class sequence : public LuaCppFunction
{
public:
    sequence() : LuaCppFunction("sequence") {}

protected:
    void execute() override
    {
        if (!lua_istable(state, 1))
        {
            LuaInterface::raiseError(state, "dialog.sequence expects a table of sequence items, got " + getTypeName(1));
        }
        // Owned here while the list is incomplete, so a bad later entry releases the items already
        // made.
        harray<std::unique_ptr<DialogManager::DialogItem>> items;
        // The table's keys are ignored; items follow the order in which lua_next yields them.
        lua_pushnil(state);
        while (lua_next(state, 1) != 0)
        {
            // Checked before the next item is made, so exactly MAX_SEQUENCE_ITEMS entries pass and
            // one more raises the error.
            if (items.size() == DialogManager::MAX_SEQUENCE_ITEMS)
            {
                LuaInterface::raiseError(state, stratum::format("dialog.sequence(): a sequence holds at most %d items; "
                                                                "this one holds more.",
                                                                DialogManager::MAX_SEQUENCE_ITEMS));
            }
            items.add(makeItem(state));
            // Removes the value but leaves the key, which lua_next needs to find the following
            // entry.
            lua_pop(state, 1);
        }
        harray<DialogManager::DialogItem*> handed;
        for (std::unique_ptr<DialogManager::DialogItem>& item : items)
        {
            // Gives up ownership; from here the raw pointers belong to the receiver of the list.
            handed.add(item.release());
        }
        DialogManager::sequence(handed);
    }
};

class start : public LuaCppFunction
{
public:
    start() : LuaCppFunction("start", "s") {}

protected:
    void execute() override
    {
        const stratum::String dialog = getFileNameArg(1, "dialog.start");
        // Used for the existence check and its message only; DialogManager is given the bare name.
        // Dialog "intro" in chapter "one" is looked for at data/chapters/one/dialogs/intro.dlg.
        const stratum::String path = "data/chapters/" + tarn::getActiveChapterName() + "/dialogs/" + dialog + ".dlg";
        if (!stratum::File::exists(stratum::Resource::makeFullPath(path)))
        {
            LuaInterface::raiseError(state,
                                     stratum::format("Dialog file '%s' (%s) not found!", dialog.c_str(), path.c_str()));
        }
        DialogManager::start(dialog);
    }
};

class stop : public LuaCppFunction
{
public:
    stop() : LuaCppFunction("stop") {}

protected:
    void execute() override { DialogManager::stop(); }
};

class isActive : public LuaCppFunction
{
public:
    isActive() : LuaCppFunction("isActive") {}

protected:
    void execute() override
    {
        lua_pushboolean(state, DialogManager::active);
        // Counts the values pushed for the script; without it the boolean would not be returned.
        ++results;
    }
};

class getNumReplies : public LuaCppFunction
{
public:
    getNumReplies() : LuaCppFunction("getNumReplies") {}

protected:
    void execute() override { results += LuaInterface::pushNumber(state, DialogManager::replies.size()); }
};

class skipSequence : public LuaCppFunction
{
public:
    skipSequence() : LuaCppFunction("skipSequence") {}

protected:
    void execute() override
    {
        // A missing argument and NaN both count as 0.
        DialogManager::skip(lua_gettop(state) >= 1 ? toInt(lua_tonumber(state, 1), 0) : 0);
    }
};

// The names cross over: the script's skip calls DialogManager::advance, while skipSequence calls
// DialogManager::skip.
class skip : public LuaCppFunction
{
public:
    skip() : LuaCppFunction("skip") {}

protected:
    void execute() override { DialogManager::advance(); }
};

class chooseReply : public LuaCppFunction
{
public:
    chooseReply() : LuaCppFunction("chooseReply", "n") {}

protected:
    // NaN becomes -1 here, not 0, so it cannot pass for reply number 0.
    void execute() override { DialogManager::chooseReply(toInt(lua_tonumber(state, 1), -1)); }
};

} // namespace

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("dialog");
    LuaInterface::registerBinding<reply>("reply");
    LuaInterface::registerBinding<sequence>("sequence");
    LuaInterface::registerBinding<start>("start");
    LuaInterface::registerBinding<stop>("stop");
    LuaInterface::registerBinding<isActive>("isActive");
    LuaInterface::registerBinding<getNumReplies>("getNumReplies");
    LuaInterface::registerBinding<skipSequence>("skipSequence");
    LuaInterface::registerBinding<skip>("skip");
    LuaInterface::registerBinding<chooseReply>("chooseReply");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_dialog
