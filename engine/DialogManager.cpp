#include "engine/DialogManager.h"

#include <memory>

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaReferences.h"
#include "engine/ui/UI.h"

namespace DialogManager
{

bool active = false;
bool skipping = false;
float delay = 0.0f;
harray<Reply> replies;
harray<DialogItem*> sequenceItems;

namespace
{

const char* const SOURCE = "DialogManager";
const char* const ENVIRONMENT = "_dlg";
// Run the next item at the next step.
constexpr float RUN_NOW = -0.01f;
// A talk line the UI shows without a time waits until it is skipped.
constexpr float UNTIL_SKIPPED = 1e9f;
// The running sequence's mirror texts, all its items in order, built once per sequence and held in the registry
// (LUA_NOREF without one); the index of its next item in sequenceItems; the talk lines from there on. Each change
// copies the pending texts into a new "_dlg._sequence", so a step costs the pending items, never their texts again.
int textsRef = LUA_NOREF;
int nextItem = 0;
int pendingTalks = 0;

// Ends the dialog's presentation and shows the failure; the manager stays as it is.
void showFailure(const stratum::_Exception& e)
{
    if (tarn::ui != nullptr)
    {
        tarn::ui->endDialog();
        tarn::ui->showScriptError(e.getMessage());
    }
}

// Runs code in "_dlg"; a failure is shown, not thrown.
void executeInDialog(const stratum::String& code, const stratum::String& chunkName = "")
{
    try
    {
        LuaInterface::execute(LuaInterface::mainState, code, ENVIRONMENT, chunkName);
    }
    catch (const stratum::_Exception& e)
    {
        showFailure(e);
    }
}

bool hasPendingItems()
{
    return nextItem < sequenceItems.size();
}

// Pops, mirrors, executes and deletes the next pending item.
void runNextItem()
{
    const std::unique_ptr<DialogItem> item(popSequenceItem());
    updateLuaSequence();
    item->execute();
}

// The sequence's mirror texts as a Lua table, once per sequence; held in the registry until the sequence is cleared.
void buildMirrorTexts()
{
    lua_State* L = LuaInterface::mainState;
    if (L == nullptr)
    {
        return;
    }
    lua_createtable(L, sequenceItems.size(), 0);
    for (int i = 0; i < sequenceItems.size(); ++i)
    {
        sequenceItems[i]->pushToLua(L);
        lua_rawseti(L, -2, i + 1);
    }
    textsRef = LuaInterface::registerRef(L, "dialog sequence mirror");
}

// Pushes a new list of the pending items' mirror texts, the next item first.
void pushPendingMirror(lua_State* L)
{
    const int pending = hasPendingItems() ? sequenceItems.size() - nextItem : 0;
    lua_createtable(L, pending, 0);
    if (pending == 0 || textsRef == LUA_NOREF)
    {
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, textsRef);
    for (int i = 0; i < pending; ++i)
    {
        lua_rawgeti(L, -1, nextItem + i + 1);
        lua_rawseti(L, -3, i + 1);
    }
    lua_pop(L, 1);
}

void pushText(lua_State* L, const stratum::String& text)
{
    lua_pushlstring(L, text.data(), text.size());
}

} // namespace

DialogItem::~DialogItem() = default;

DialogItem_Talk::DialogItem_Talk(const stratum::String& speaker, const stratum::String& text)
    : speaker(speaker), text(text)
{
}

void DialogItem_Talk::execute()
{
    if (skipping || tarn::ui == nullptr)
    {
        return;
    }
    const float shown = tarn::ui->displayDialog(speaker, text);
    delay = shown > 0.0f ? shown : UNTIL_SKIPPED;
}

void DialogItem_Talk::pushToLua(lua_State* L)
{
    pushText(L, speaker + ":" + text);
}

DialogItem_ExecuteString::DialogItem_ExecuteString(const stratum::String& code) : code(code) {}

void DialogItem_ExecuteString::execute()
{
    executeInDialog(code);
}

void DialogItem_ExecuteString::pushToLua(lua_State* L)
{
    pushText(L, code);
}

DialogItem_Execute::DialogItem_Execute(int functionRef, const harray<int>& argumentRefs)
    : functionRef(functionRef), argumentRefs(argumentRefs)
{
}

DialogItem_Execute::~DialogItem_Execute()
{
    LuaInterface::unregisterRef(functionRef);
    for (int id : argumentRefs)
    {
        LuaInterface::unregisterRef(id);
    }
}

void DialogItem_Execute::execute()
{
    stratum::String errorText;
    if (!LuaInterface::callReferences(functionRef, argumentRefs, errorText) && tarn::ui != nullptr)
    {
        tarn::ui->showScriptError(_LuaError(errorText, "DialogItem_Execute", SOURCE, 109).getMessage());
    }
}

void DialogItem_Execute::pushToLua(lua_State* L)
{
    lua_pushstring(L, "<function_call>");
}

void DialogItem_EndSequence::execute()
{
    clearSequence();
    callMain();
}

void DialogItem_EndSequence::pushToLua(lua_State* L)
{
    lua_pushstring(L, "__END__");
}

void start(const stratum::String& name)
{
    if (active)
    {
        return;
    }
    LuaInterface::execute(LuaInterface::mainState, "_dlg={_sequence={}}; setmetatable(_dlg, {__index = _G})");
    if (tarn::ui != nullptr)
    {
        tarn::ui->startDialog();
    }
    active = true;
    const stratum::String path = "data/chapters/" + tarn::getActiveChapterName() + "/dialogs/" + name + ".dlg";
    try
    {
        stratum::String script;
        LuaInterface::readScriptFile(path, script);
        LuaInterface::execute(LuaInterface::mainState, script, ENVIRONMENT, path);
    }
    catch (const stratum::_Exception& e)
    {
        showFailure(e);
        return;
    }
    callMain();
}

void callMain()
{
    delay = 0.0f;
    executeInDialog("main()");
    if (replies.empty())
    {
        if (sequenceItems.empty() && active)
        {
            throw stratum::_Exception(
                "DialogManager: main function should either set replies, set a sequence or end the Dialog", SOURCE,
                186);
        }
        return;
    }
    harray<stratum::String> texts;
    for (const Reply& reply : replies)
    {
        texts.add(reply.text);
    }
    if (tarn::ui != nullptr)
    {
        tarn::ui->displayDialogReplies(texts);
    }
}

void stop()
{
    if (!active)
    {
        return;
    }
    // Raw, like the check in updateLuaSequence: no guard on undefined globals runs here.
    if (lua_State* L = LuaInterface::mainState; L != nullptr)
    {
        lua_pushstring(L, ENVIRONMENT);
        lua_pushnil(L);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    replies.clear();
    clearSequence();
    updateLuaSequence();
    if (tarn::ui != nullptr)
    {
        tarn::ui->endDialog();
    }
    active = false;
}

void addReply(const stratum::String& text, const stratum::String& code)
{
    if (!active)
    {
        throw stratum::_Exception("DialogManager::addReply: unable to add reply, dialog manager isn't active!",
                                  SOURCE, 307);
    }
    if (!sequenceItems.empty())
    {
        throw stratum::_Exception("DialogManager::addReply: can't add reply, a sequence has already been set", SOURCE,
                                  308);
    }
    replies.add(Reply{text, code});
}

void sequence(const harray<DialogItem*>& items)
{
    // The manager owns the items from the call on, also when it refuses them.
    harray<std::unique_ptr<DialogItem>> owned;
    for (DialogItem* item : items)
    {
        owned.add(std::unique_ptr<DialogItem>(item));
    }
    if (!active)
    {
        throw stratum::_Exception("DialogManager::sequence: can't execute sequence, dialog manager isn't active!",
                                  SOURCE, 317);
    }
    if (!sequenceItems.empty())
    {
        throw stratum::_Exception(
            "DialogManager::sequence: can't execute sequence, another sequence is already running", SOURCE, 318);
    }
    if (!replies.empty())
    {
        throw stratum::_Exception("DialogManager::sequence: can't execute sequence, one or more replies already set",
                                  SOURCE, 319);
    }
    for (std::unique_ptr<DialogItem>& item : owned)
    {
        pendingTalks += dynamic_cast<DialogItem_Talk*>(item.get()) != nullptr ? 1 : 0;
        sequenceItems.add(item.release());
    }
    sequenceItems.add(new DialogItem_EndSequence());
    buildMirrorTexts();
    updateLuaSequence();
    delay = RUN_NOW;
    update(0.0f);
}

void chooseReply(int index)
{
    if (index < 0 || index >= replies.size())
    {
        throw stratum::_Exception("DialogManager's reply index out of range", SOURCE, 288);
    }
    const stratum::String code = replies[index].code;
    replies.clear();
    clearSequence();
    updateLuaSequence();
    executeInDialog(code);
    if (active && replies.empty() && sequenceItems.empty())
    {
        callMain();
    }
}

void update(float timeDelta)
{
    if (!hasPendingItems())
    {
        return;
    }
    if (delay > 0.0f)
    {
        delay -= timeDelta;
        return;
    }
    runNextItem();
}

void advance()
{
    if (!hasPendingItems())
    {
        return;
    }
    delay = RUN_NOW;
    runNextItem();
}

void skip(int count)
{
    skipping = true;
    // The flag is cleared however the loop ends (an end item's main may throw).
    const std::unique_ptr<bool, void (*)(bool*)> clearFlag(&skipping, [](bool* flag) { *flag = false; });
    while (hasPendingItems())
    {
        delay = RUN_NOW;
        runNextItem();
        if (count > 0 && pendingTalks < count)
        {
            break;
        }
    }
}

void updateLuaSequence()
{
    lua_State* L = LuaInterface::mainState;
    if (L == nullptr)
    {
        return;
    }
    const int top = lua_gettop(L);
    // Whether a dialog runs is the globals' own entry: a guard on undefined globals (an __index that raises) must not
    // turn "no dialog" into an error once one has ended.
    lua_pushstring(L, ENVIRONMENT);
    lua_rawget(L, LUA_GLOBALSINDEX);
    const bool running = lua_istable(L, -1);
    lua_settop(L, top);
    if (!running)
    {
        return;
    }
    // Ordinary reads and assignments, so the tables' own metamethods apply; they run protected, and a failure is
    // the script's error, shown.
    lua_pushstring(L, ENVIRONMENT);
    bool done = LuaInterface::protectedGetTable(L, LUA_GLOBALSINDEX);
    if (done)
    {
        lua_pushstring(L, "_sequence");
        pushPendingMirror(L);
        done = LuaInterface::protectedSetTable(L, -3);
    }
    if (!done)
    {
        const stratum::String text = LuaInterface::getErrorText(L);
        if (tarn::ui != nullptr)
        {
            tarn::ui->showScriptError(
                _LuaError(text, stratum::String(ENVIRONMENT) + "._sequence", __FILE__, __LINE__).getMessage());
        }
    }
    lua_settop(L, top);
}

void clearSequence()
{
    for (DialogItem* item : sequenceItems)
    {
        delete item;
    }
    sequenceItems.clear();
    nextItem = 0;
    pendingTalks = 0;
    if (textsRef != LUA_NOREF)
    {
        LuaInterface::unregisterRef(textsRef);
        textsRef = LUA_NOREF;
    }
}

DialogItem* popSequenceItem()
{
    DialogItem* item = sequenceItems[nextItem];
    sequenceItems[nextItem++] = nullptr;
    pendingTalks -= dynamic_cast<DialogItem_Talk*>(item) != nullptr ? 1 : 0;
    return item;
}

} // namespace DialogManager
