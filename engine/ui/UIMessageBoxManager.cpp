/*
 * Keeps message boxes in a priority queue and shows the first maxConcurrent of them over the UI.
 * enqueue() wraps a request in an entry, sorts the queue and calls update(), which pauses the game
 * for the first box and has _show() build it, through the script function ui.createMessageBox or
 * as a plain default layout. dismissActive() and clearQueue() take entries out, fade shown boxes
 * and lift a pause the queue had set. Since the script builder can call back into the queue,
 * entries listed in building are neither shown again nor deleted while it runs.
 */
#include "engine/ui/UIMessageBoxManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <lua.hpp>

#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/Session.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaFunctionCallbackEvent.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaReferences.h"
#include "engine/lua/LuaState.h"
#include "engine/objects/ObjectDestructor.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/ui/UI.h"
#include "platform/lumenUtil.h"
#include "ui/Event.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace
{

// Text stored in params for a value held in the Lua registry: id 12 gives "$lua_ref:12".
const char* const REFERENCE_PREFIX = "$lua_ref:";
// Must name the same function that init() registers, or the auto-close code calls nothing that
// exists.
const char* const DISMISS_CODE = "ui.__dismissMessageBox()";
const float FADE_SPEED = 4.0f;

int dismissMessageBox(lua_State*)
{
    if (tarn::ui != nullptr)
    {
        tarn::ui->dismissActive();
    }
    return 0;
}

// The box's objects with a "Click" handler, the root first, depth first in child order; those tagged "manual"
// are left out.
void collectClickables(lumenui::Object* object, harray<lumenui::Object*>& found)
{
    // A "manual" object is skipped itself, but its children are still searched.
    if (object->hasEvent(lumenui::Event::Click) && object->getTag() != "manual")
    {
        found.add(object);
    }
    for (lumenui::Object* child : object->getChildObjects())
    {
        collectClickables(child, found);
    }
}

// Each clickable also closes the box: code events run the dismissal first, function events after the call.
void addAutoClose(lumenui::Object* root)
{
    harray<lumenui::Object*> clickables;
    collectClickables(root, clickables);
    for (lumenui::Object* object : clickables)
    {
        lumenui::Event* event = object->getEvent(lumenui::Event::Click);
        if (auto* code = dynamic_cast<LuaInterface::LuaCallbackEvent*>(event))
        {
            // With a handler of "foo()", the code becomes "ui.__dismissMessageBox(); foo()".
            code->code = stratum::String(DISMISS_CODE) + "; " + code->code;
        }
        else if (auto* function = dynamic_cast<LuaInterface::LuaFunctionCallbackEvent*>(event))
        {
            function->codeAfter = DISMISS_CODE;
        }
    }
}

// Raises its upvalue: stands in for a builder whose look-up failed, so the call reports that failure.
int raiseLookUpFailure(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return lua_error(L);
}

// Pushes ui.createMessageBox read as a script reads it: "ui" may fall back to the globals through __index, which
// runs protected here.
void pushBuilder(lua_State* L)
{
    // Leaves exactly one value on the stack whatever happens: the builder, or a closure that
    // raises the look-up error when it is called. The caller can therefore push its arguments
    // without checking.
    lua_pushstring(L, "ui");
    bool found = LuaInterface::protectedGetTable(L, LUA_GLOBALSINDEX);
    if (found)
    {
        lua_pushstring(L, "createMessageBox");
        found = LuaInterface::protectedGetTable(L, -2);
        // Removes the "ui" value from under the result. It runs after a failed look-up too, so
        // that the error is on top for the closure below.
        lua_remove(L, -2);
    }
    if (!found)
    {
        lua_pushcclosure(L, raiseLookUpFailure, 1);
    }
}

} // namespace

// The entry takes over the registry ids in references: its destructor unregisters them, so the
// caller must not release them as well.
MessageBoxEntry::MessageBoxEntry(const stratum::String& type, int priority,
                                 const stratum::Map<stratum::String, stratum::String>& params,
                                 const stratum::Map<stratum::String, int>& references)
    : type(type), priority(priority), params(params), references(references)
{
}

// Copies the request but not the built box: root, shown and zorder are left out, so the copy
// starts as a waiting entry.
MessageBoxEntry::MessageBoxEntry(const MessageBoxEntry& other)
    : type(other.type), priority(other.priority), params(other.params)
{
    for (const auto& [key, id] : other.references)
    {
        // Both entries unregister their ids on destruction, so the copy needs an id of its own; a
        // shared one would be released twice. The text in params is rewritten to match the new id.
        const int copy = LuaInterface::reReference(id, "msgbox re-ref");
        references[key] = copy;
        params[key] = REFERENCE_PREFIX + stratum::String(std::to_string(copy).c_str());
    }
}

MessageBoxEntry::~MessageBoxEntry()
{
    for (const auto& entry : references)
    {
        LuaInterface::unregisterRef(entry.second);
    }
    // A root is still set here only if the box was not hidden first. _hide() clears it, so that a
    // fading box outlives its entry.
    if (root != nullptr)
    {
        root->getDataset()->destroyObjects(root);
    }
}

// The priority comes from the field, so it is answered, as "0", even for a request that gave none.
stratum::String MessageBoxEntry::getParam(const stratum::String& key)
{
    if (key == "priority")
    {
        return stratum::format("%d", priority);
    }
    return getParamValue(key);
}

// Gives a param as text. Referenced strings and numbers are converted and booleans become "true"
// or "false"; other kinds, such as functions or tables, give an empty string, as does a missing
// key. The Lua stack is left as it was found.
stratum::String MessageBoxEntry::getParamValue(const stratum::String& key)
{
    if (!params.hasKey(key))
    {
        return "";
    }
    lua_State* L = LuaInterface::mainState;
    if (!isReference(key) || L == nullptr)
    {
        return params[key];
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, references[key]);
    stratum::String text;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
    {
        // A copy, so that a number on the stack is not turned into a string in the registry.
        lua_pushvalue(L, -1);
        text = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    else if (lua_type(L, -1) == LUA_TBOOLEAN)
    {
        text = lua_toboolean(L, -1) ? "true" : "false";
    }
    lua_pop(L, 1);
    return text;
}

// Pushes exactly one value and, unlike getParamValue(), keeps its Lua type, so a function or table
// reaches the builder intact. A missing key pushes an empty string.
void MessageBoxEntry::pushParamValue(lua_State* L, const stratum::String& key)
{
    if (isReference(key))
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, references[key]);
    }
    else
    {
        LuaInterface::pushString(L, params.hasKey(key) ? params[key] : stratum::String());
    }
}

// Builds the params text for error messages. Referenced values appear by type only, for example
// "ok_button: <function>, text: Hello".
stratum::String MessageBoxEntry::describeParams()
{
    harray<stratum::String> parts;
    lua_State* L = LuaInterface::mainState;
    for (const auto& [key, value] : params)
    {
        if (isReference(key) && L != nullptr)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, references[key]);
            const int kind = lua_type(L, -1);
            lua_pop(L, 1);
            parts.add(stratum::format("%s: <%s>", key.c_str(), kind == LUA_TNONE ? "no value" : lua_typename(L, kind)));
        }
        else
        {
            parts.add(key + ": " + value);
        }
    }
    return parts.joined(", ");
}

void MessageBoxEntry::setParam(const stratum::String& key, const stratum::String& value)
{
    // Reads prefer the reference over the text, so the reference has to go before a plain value
    // can take effect.
    if (isReference(key))
    {
        LuaInterface::unregisterRef(references[key]);
        references.removeKey(key);
    }
    params[key] = value;
}

UIMessageBoxManager::UIMessageBoxManager() = default;

UIMessageBoxManager::~UIMessageBoxManager()
{
    discardQueue();
}

// Needs the Lua state to exist already if scripts are to dismiss boxes, because the dismissal
// function is registered only then.
void UIMessageBoxManager::init()
{
    wasPaused = false;
    lastCount = 0;
    const stratum::String setting = tarn::getConfigValue("numConcurrentMessageBoxes");
    // At least one box can be shown: "3" gives 3, while "0" or text that is not a number gives 1.
    maxConcurrent = setting.isNumber() ? std::max(setting.toInt(), 1) : 1;
    if (LuaInterface::mainState != nullptr)
    {
        LuaInterface::registerFunction(dismissMessageBox, "ui.__dismissMessageBox");
    }
}

// Deletes an entry, or postpones that while its builder is still running. callCreateMessageBox()
// and _show() go on using the entry after the script returns, and _show() then does the delete.
// The caller must already have taken the entry out of the queue.
void UIMessageBoxManager::dropEntry(MessageBoxEntry* entry)
{
    if (building.contains(entry))
    {
        droppedWhileBuilding.add(entry);
        return;
    }
    delete entry;
}

void UIMessageBoxManager::discardQueue()
{
    // The queue is emptied before the first delete, so anything reached from a destructor finds no
    // deleted entries in it. Unlike clearQueue(), this neither fades boxes nor touches the pause.
    const harray<MessageBoxEntry*> entries = std::move(queue);
    queue.clear();
    for (MessageBoxEntry* entry : entries)
    {
        dropEntry(entry);
    }
    lastCount = 0;
}

// With several boxes on screen, the active one is the first shown in queue order, which is the one
// with the highest priority.
MessageBoxEntry* UIMessageBoxManager::findActive() const
{
    for (MessageBoxEntry* entry : queue)
    {
        if (entry->shown)
        {
            return entry;
        }
    }
    return nullptr;
}

bool UIMessageBoxManager::isMessageBoxShown() const
{
    return findActive() != nullptr;
}

void UIMessageBoxManager::update()
{
    // New boxes wait while a transition runs or the UI loads, unless the game is paused already.
    // lastCount stays unchanged, so a later call still recognises the first box.
    if (!tarn::paused && (tarn::activeTransition != nullptr || (tarn::ui != nullptr && tarn::ui->isLoading())))
    {
        return;
    }
    // A lastCount of 0 means the queue has just become non-empty. The pause state from before is
    // remembered here, so that removing the last box does not resume a game that was already
    // paused.
    if (queue.size() > 0 && lastCount == 0)
    {
        wasPaused = tarn::paused;
        if (!wasPaused)
        {
            tarn::setPaused(true);
        }
    }
    bool anyShown = false;
    // The size is read anew on each pass because _show() can run script code that changes the
    // queue.
    for (int i = 0; i < queue.size() && i < maxConcurrent; ++i)
    {
        // If a builder enqueues another box, this method is entered again while the outer box is
        // not yet shown; the building check keeps it from being built a second time.
        if (!queue[i]->shown && !building.contains(queue[i]))
        {
            _show(queue[i]);
            anyShown = true;
        }
    }
    if (anyShown)
    {
        updateZOrders();
    }
    lastCount = queue.size();
}

void UIMessageBoxManager::enqueue(const stratum::String& type,
                                  const stratum::Map<stratum::String, stratum::String>& params,
                                  const stratum::Map<stratum::String, int>& references)
{
    MessageBoxEntry* entry = new MessageBoxEntry(type, 0, params, references);
    // Read through the entry rather than from the raw params, since the priority may be a Lua
    // reference.
    if (entry->params.hasKey("priority"))
    {
        entry->priority = entry->getParamValue("priority").toInt();
    }
    queue.add(entry);
    // Sorting comes before update(), so a more urgent box gets its slot in the same call.
    resort();
    update();
}

// Orders by descending priority and takes boxes that no longer fit off the screen. With
// maxConcurrent 1 and a priority 0 box shown, adding one of priority 5 gives the order 5, 0: the
// old box is hidden and waits at index 1.
void UIMessageBoxManager::resort()
{
    // The sort must be stable so that boxes of equal priority appear in the order they were
    // enqueued.
    std::stable_sort(queue.begin(), queue.end(),
                     [](const MessageBoxEntry* a, const MessageBoxEntry* b) { return a->priority > b->priority; });
    for (int i = maxConcurrent; i < queue.size(); ++i)
    {
        MessageBoxEntry* pushedBack = queue[i];
        if (pushedBack->shown)
        {
            // The box leaves the screen; a fresh copy waits in its place and is built again when its turn comes.
            _hide(pushedBack);
            // The copy is made before the old entry is dropped, because it re-references Lua
            // values which that entry still holds.
            queue[i] = new MessageBoxEntry(*pushedBack);
            dropEntry(pushedBack);
        }
    }
    updateZOrders();
}

// Earlier entries are drawn higher: with three queued, index 0 gets BASE_Z_ORDER + 3 and index 2
// gets BASE_Z_ORDER + 1. A zorder param of 0 or more overrides this, and entries without a root
// are passed over.
void UIMessageBoxManager::updateZOrders()
{
    const int count = queue.size();
    for (int i = 0; i < count; ++i)
    {
        MessageBoxEntry* entry = queue[i];
        if (entry->root == nullptr)
        {
            continue;
        }
        const int wanted = entry->zorder >= 0 ? entry->zorder : BASE_Z_ORDER + (count - i);
        if (entry->root->getZOrder() != wanted)
        {
            entry->root->setZOrder(wanted);
        }
    }
}

// Closes only the active box. The next waiting one is not shown here but by the next update().
void UIMessageBoxManager::dismissActive()
{
    for (int i = 0; i < queue.size(); ++i)
    {
        if (queue[i]->shown)
        {
            MessageBoxEntry* entry = queue.removeAt(i);
            // Hiding has to come before dropping: it detaches the root from the entry, whose
            // destructor would otherwise destroy the objects at once instead of letting them fade.
            _hide(entry);
            dropEntry(entry);
            // The game stays paused while other boxes are waiting, and also if it was paused
            // before the first box came.
            if (queue.size() == 0 && !wasPaused)
            {
                tarn::setPaused(false);
            }
            break;
        }
    }
    // When this reaches 0, the next box enqueued records the pause state afresh.
    lastCount = queue.size();
}

void UIMessageBoxManager::clearQueue()
{
    if (queue.size() > 0 && !wasPaused)
    {
        tarn::setPaused(false);
    }
    // Each entry leaves the queue before it is hidden or dropped, so the queue never holds a
    // deleted one.
    while (queue.size() > 0)
    {
        MessageBoxEntry* entry = queue.removeLast();
        if (entry->shown)
        {
            _hide(entry);
        }
        dropEntry(entry);
    }
    lastCount = 0;
}

stratum::String UIMessageBoxManager::getActiveType()
{
    const MessageBoxEntry* active = findActive();
    return active != nullptr ? active->type : stratum::String();
}

stratum::String UIMessageBoxManager::getParam(const stratum::String& key)
{
    MessageBoxEntry* active = findActive();
    // "topPriority" covers waiting boxes as well as the active one. With no active box the search
    // starts at 0, so a lone waiting box of priority -3 still gives "0".
    if (key == "topPriority")
    {
        int top = active != nullptr ? active->priority : 0;
        for (MessageBoxEntry* entry : queue)
        {
            top = std::max(top, entry->priority);
        }
        return stratum::format("%d", top);
    }
    return active != nullptr ? active->getParam(key) : stratum::String();
}

// Counts shown and waiting boxes alike; an empty type counts them all.
int UIMessageBoxManager::getQueuedCount(const stratum::String& type)
{
    if (type == "")
    {
        return queue.size();
    }
    return static_cast<int>(
        std::count_if(queue.begin(), queue.end(), [&type](const MessageBoxEntry* entry) { return entry->type == type; }));
}

// Puts one entry on screen, building its objects if it has none. It can return without showing
// anything, and may even delete the entry, if the builder removed its own box; callers must not
// use the pointer afterwards. tarn::ui must be set.
void UIMessageBoxManager::_show(MessageBoxEntry* entry)
{
    lumenui::Object* uiRoot = tarn::ui->getRootObject();
    Chapter* chapter = tarn::ui->getChapter();
    if (entry->root != nullptr)
    {
        // Left by a showing an exception cut short: show what was built.
        if (entry->root->getParent() != nullptr)
        {
            entry->root->getParent()->removeChild(entry->root);
        }
    }
    else
    {
        auto owned = std::make_unique<TarnImageBox>(lumen::generateName(BOX_NAME_PREFIX));
        owned->setSize(uiRoot->getSize());
        // The chapter takes ownership of the root, and the entry keeps a plain pointer to it.
        TarnImageBox* root = chapter->adopt(std::move(owned));
        entry->root = root;
        root->setAnchorLeft(true);
        root->setAnchorRight(true);
        root->setAnchorTop(true);
        root->setAnchorBottom(true);
        root->setImageByName("0x0000003F");
        if (entry->params.hasKey("zorder"))
        {
            entry->zorder = entry->getParamValue("zorder").toInt();
        }
        if (!entry->params.hasKey("text") && !entry->params.hasKey("text_key"))
        {
            entry->setParam("text", "{%s} {ERROR: MessageBox text not defined!}");
        }
        // Runs before the builder is called, so a script also receives the added ok_button, and
        // buildDefaultBox() has at least one button to lay out.
        const bool hasButton = std::any_of(entry->params.begin(), entry->params.end(),
                                           [](const auto& param) { return param.first.endsWith("_button"); });
        if (!hasButton)
        {
            entry->setParam("ok_button", "");
        }
        if (LuaInterface::isFunction("ui.createMessageBox"))
        {
            building.add(entry);
            try
            {
                callCreateMessageBox(entry);
            }
            catch (...)
            {
                // Without this, update() would go on skipping the entry as still being built. Its
                // root stays set, so the next showing takes the first branch above.
                building.remove(entry);
                throw;
            }
            building.remove(entry);
            // The builder took its own box off the queue (cleared or cancelled it): it goes now that nothing runs
            // in it.
            if (droppedWhileBuilding.contains(entry))
            {
                droppedWhileBuilding.remove(entry);
                delete entry;
                return;
            }
            if (entry->root == nullptr)
            {
                // The builder's code took its own root: the box shows what a new showing builds.
                return;
            }
        }
        else
        {
            buildDefaultBox(entry);
        }
        if (tarn::getConfigValue("legacyMessageBoxAutoClose") == "1")
        {
            // Comes after building, because it changes the click handlers of objects that must
            // exist by now.
            addAutoClose(root);
        }
    }
    entry->root->setAlpha(1);
    entry->root->fadeAlpha(255, FADE_SPEED);
    uiRoot->addChild(entry->root);
    entry->shown = true;
}

// Calls ui.createMessageBox(root, type, params) and falls back to the default layout if the root
// has no children afterwards. A script error is reported but does not stop the showing: what the
// builder added before failing is kept. The Lua stack returns to its starting height on each
// normal return.
void UIMessageBoxManager::callCreateMessageBox(MessageBoxEntry* entry)
{
    lua_State* L = LuaInterface::mainState;
    const int top = lua_gettop(L);
    LuaInterface::pushMessageHandler(L);
    // Index 0 stands for no message handler, used when the pushed value is not a function.
    const int handler = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    pushBuilder(L);
    LuaInterface::pushObjectTable(L, entry->root);
    LuaInterface::pushString(L, entry->type);
    lua_newtable(L);
    for (const auto& param : entry->params)
    {
        LuaInterface::pushString(L, param.first);
        entry->pushParamValue(L, param.first);
        lua_rawset(L, -3);
    }
    const int failed = LuaInterface::protectedCall(L, 3, 0, handler);
    // Checked before the call's result, because everything below reads entry->root.
    if (droppedWhileBuilding.contains(entry) || entry->root == nullptr)
    {
        // The builder dropped its own box; nothing of it is read.
        lua_settop(L, top);
        return;
    }
    if (failed != 0)
    {
        // The error text lies on the stack, so it has to be read before the stack is cut back.
        const stratum::String text = LuaInterface::getErrorText(L);
        lua_settop(L, top);
        const _LuaError error(text,
                              "MessageBox: callback = ui.createMessageBox, params = " + entry->describeParams(),
                              __FILE__, __LINE__);
        tarn::ui->showScriptError(error.getMessage());
    }
    lua_settop(L, top);
    if (entry->root->getChildren().size() == 0)
    {
        entry->setParam("ok_button", "");
        // Taken before "text" is overwritten, so the message shows the text originally requested.
        // The description goes inside a braced group, so its own braces are swapped: "{name}"
        // becomes "<name>".
        const stratum::String params = entry->describeParams().replaced("{", "<").replaced("}", ">");
        entry->setParam("text", "{%s} {ERROR: Unable to create Message Box!\ncreateMessageBox() exists but it didn't "
                                "create any objects.\n\nParams:\n" +
                                    params + "}");
        buildDefaultBox(entry);
    }
}

// Builds a frame, a window inside it, a label and one row of buttons, all scaled from the UI size.
// For a 1000 x 600 UI at the origin, W is 500, H is 300, m is 400 and b is 8: the frame lies at
// (250, 150), the window inside it is 492 x 292 at (4, 4), and the label is 476 x 212 at (8, 8).
void UIMessageBoxManager::buildDefaultBox(MessageBoxEntry* entry)
{
    lumenui::Object* uiRoot = tarn::ui->getRootObject();
    Chapter* chapter = tarn::ui->getChapter();
    const stratum::String& name = entry->root->getName();
    const planar::Rectangle area = uiRoot->getRect();
    const float W = area.w * 0.5f;
    const float H = area.h * 0.5f;
    const float m = (W + H) * 0.5f;
    const float b = m * 0.02f;
    // Each object is sized, registered, given its look and attached, in that order.
    auto place = [chapter](auto object, const planar::Rectangle& rect)
    {
        // The check must precede the calls on the object, as creating a widget by type name can
        // yield null.
        if (object == nullptr)
        {
            throw stratum::_Exception("MessageBox: a widget type is not registered", __FILE__, __LINE__);
        }
        object->setPosition(rect.x, rect.y);
        object->setSize(rect.w, rect.h);
        return chapter->adopt(std::move(object));
    };

    lumenui::ImageBox* background = place(std::make_unique<lumenui::ImageBox>(name + "/wnd_bg"),
                                          planar::Rectangle(area.x + area.w * 0.25f, area.y + area.h * 0.25f, W, H));
    background->setImageByName("0xFFFFFF");
    entry->root->addChild(background);

    lumenui::ImageBox* window =
        place(std::make_unique<lumenui::ImageBox>(name + "/wnd"), planar::Rectangle(m * 0.01f, m * 0.01f, W - b, H - b));
    window->setImageByName("0x000000");
    background->addChild(window);

    const planar::Rectangle labelRect(b, b, (W - b) - m * 0.04f, (H - b) - m * 0.2f);
    lumenui::Object* label =
        place(std::unique_ptr<lumenui::Object>(lumenui::createObject("Label", name + "/label")), labelRect);
    label->setProperty("horz_formatting", "center_wrapped");
    label->setProperty("text_key", entry->params.hasKey("text") ? entry->getParamValue("text")
                                                                : stratum::String("{%s} {ERROR: Message text not found!}"));
    window->addChild(label);

    harray<stratum::String> buttons;
    for (const auto& param : entry->params)
    {
        if (param.first.endsWith("_button"))
        {
            buttons.add(param.first);
        }
    }
    // Divides the label's width evenly: two buttons on a width of 476 get 238 each, of which a
    // button fills 90 percent with a 5 percent margin on either side. The list must not be empty,
    // which the callers ensure by adding ok_button.
    const float slot = labelRect.w / buttons.size();
    for (int k = 0; k < buttons.size(); ++k)
    {
        const stratum::String& key = buttons[k];
        lumenui::Object* button =
            place(std::unique_ptr<lumenui::Object>(
                      lumenui::createObject("TextImageButton", lumen::generateName("msgbox_" + key))),
                  planar::Rectangle(b + slot * 0.05f + k * slot, m * 0.03f + labelRect.h + b, slot * 0.9f, m * 0.12f));
        button->setProperty("image", "0xFFFFFF3F");
        // The caption is the key without its suffix, so "ok_button" reads "ok"; the param's value
        // is the code run on a click.
        button->setProperty("text", key.replaced("_button", ""));
        button->registerEvent(lumenui::Event::Click, new LuaInterface::LuaCallbackEvent(entry->getParamValue(key), ""));
        window->addChild(button);
    }
}

// Starts the fade-out and hands the objects over to a delayed destructor. The entry itself is
// neither deleted nor taken out of the queue; that is up to the caller. Without a root there is
// nothing to do.
void UIMessageBoxManager::_hide(MessageBoxEntry* entry)
{
    TarnImageBox* root = entry->root;
    if (root == nullptr)
    {
        return;
    }
    lumenui::Dataset* dataset = root->getDataset();
    const stratum::String blockerName = root->getName() + "/click_blocker";
    // The name is looked up first so that a root never gets a second blocker under the same name.
    if (dataset->tryGetObject(blockerName) == nullptr)
    {
        // Stands over the box's controls while it fades out.
        auto owned = std::make_unique<lumenui::ImageBox>(blockerName);
        owned->setSize(root->getSize());
        lumenui::ImageBox* blocker = dataset->adopt(std::move(owned));
        blocker->setAnchorLeft(true);
        blocker->setAnchorRight(true);
        blocker->setAnchorTop(true);
        blocker->setAnchorBottom(true);
        blocker->setZOrder(1000);
        root->addChild(blocker);
    }
    // A box can be dismissed while it is still fading in, so that fade is stopped before the
    // opposite one starts.
    root->stopFadeAlpha();
    root->fadeAlpha(0, FADE_SPEED);
    // Not "<root name><n>": that is how later boxes are named ("tarn_messagebox1" + 1 is box 11).
    ObjectDestructor* destructor =
        dataset->adopt(std::make_unique<ObjectDestructor>(lumen::generateName(root->getName() + "_destructor")));
    // Equals 1 / FADE_SPEED (1 / 4.0); consider both values together when changing either.
    destructor->setDelay(0.25f);
    root->addChild(destructor);
    // From here the entry no longer owns the objects, so deleting it leaves the fading box alone.
    entry->root = nullptr;
    entry->shown = false;
}
