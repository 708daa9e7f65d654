// UIMessageBoxManager: the queue of the script's message boxes, shown by priority up to a configured number at a
// time, with the session paused while a run of boxes lasts. A base of the UI controller.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "engine/objects/ObjectWatch.h"

struct lua_State;
class TarnImageBox;

// One queued box. Parameter values the engine stored as script references read "$lua_ref:<id>"; the entry owns
// exactly those references (a script text that merely looks like one stays text and is never released).
class MessageBoxEntry
{
public:
    // Takes over the references, given by parameter key.
    MessageBoxEntry(const stratum::String& type, int priority, const stratum::Map<stratum::String, stratum::String>& params,
                    const stratum::Map<stratum::String, int>& references);
    // The copy holds new references to the same script values; it is not shown and has no objects.
    MessageBoxEntry(const MessageBoxEntry& other);
    MessageBoxEntry& operator=(const MessageBoxEntry&) = delete;
    // Releases the references and destroys the box's objects when it still has them.
    ~MessageBoxEntry();

    // "priority" in decimal, any other key as getParamValue.
    stratum::String getParam(const stratum::String& key);
    // "" for an absent key, the text of a plain value, the script's text of a referenced string or number,
    // "true" or "false" for a referenced boolean, "" for a referenced value without a text form.
    stratum::String getParamValue(const stratum::String& key);
    bool isReference(const stratum::String& key) const { return references.hasKey(key); }
    // Pushes the referenced script value for a reference, else the text.
    void pushParamValue(lua_State* L, const stratum::String& key);
    // "key: value" per parameter in key order, joined with ", "; a reference as "key: <script type name>".
    stratum::String describeParams();
    // Sets a plain text value, releasing a reference the key held.
    void setParam(const stratum::String& key, const stratum::String& value);

    stratum::String type;
    int priority = 0;
    stratum::Map<stratum::String, stratum::String> params;
    // The parameter keys whose values the engine made into references, with the reference ids.
    stratum::Map<stratum::String, int> references;
    // Refused to scripts' destroy calls, watched all the same: it reads null once the box's objects went.
    Watched<TarnImageBox> root;
    bool shown = false;
    int zorder = -1;
};

class UIMessageBoxManager
{
public:
    UIMessageBoxManager();
    ~UIMessageBoxManager();
    UIMessageBoxManager(const UIMessageBoxManager&) = delete;
    UIMessageBoxManager& operator=(const UIMessageBoxManager&) = delete;

    // Reads "numConcurrentMessageBoxes" (at least 1) and registers "ui.__dismissMessageBox".
    void init();
    // Shows the boxes that may be seen; opens a run of boxes (pausing the session) when boxes wait. Does nothing
    // during a transition or a loading screen unless the session is paused.
    void update();
    // Queues a box, taking over the references of its parameters, and shows it at once when it may be seen.
    void enqueue(const stratum::String& type, const stratum::Map<stratum::String, stratum::String>& params,
                 const stratum::Map<stratum::String, int>& references = {});
    // Closes the first shown box; the last one ends the run and unpauses a session the run paused.
    void dismissActive();
    // Closes and drops every box.
    void clearQueue();
    stratum::String getActiveType();
    // "topPriority": the highest priority queued, at least the shown box's or 0; else the shown box's parameter.
    stratum::String getParam(const stratum::String& key);
    // "" counts every box.
    int getQueuedCount(const stratum::String& type);
    bool isMessageBoxShown() const;
    const harray<MessageBoxEntry*>& getQueue() const { return queue; }
    int getMaxConcurrent() const { return maxConcurrent; }

protected:
    // Drops every entry without touching the session; for the UI's destruction while its dataset still exists.
    void discardQueue();

    bool wasPaused = false;
    harray<MessageBoxEntry*> queue;
    int lastCount = 0;
    int maxConcurrent = 1;

    // The entries whose builder (ui.createMessageBox) runs, innermost last, and those of them taken off the queue
    // meanwhile: a builder's entry is deleted only once the builder has returned.
    harray<MessageBoxEntry*> building;
    harray<MessageBoxEntry*> droppedWhileBuilding;
    // Deletes an entry taken off the queue, or marks it when its builder runs.
    void dropEntry(MessageBoxEntry* entry);
    void _show(MessageBoxEntry* entry);
    void _hide(MessageBoxEntry* entry);

private:
    // The first shown box, or nullptr.
    MessageBoxEntry* findActive() const;
    void resort();
    void updateZOrders();
    // Boxes without a "zorder" parameter stack from here up, the first of the queue on top: a game object above it
    // covers them, and a box's "zorder" raises it.
    static constexpr int BASE_Z_ORDER = 1000;
    // The boxes' roots are named from it.
    static constexpr const char* BOX_NAME_PREFIX = "tarn_messagebox";
    void callCreateMessageBox(MessageBoxEntry* entry);
    void buildDefaultBox(MessageBoxEntry* entry);
};
