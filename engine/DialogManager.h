// DialogManager: the one scripted conversation of the active chapter. Its ".dlg" script runs in the table "_dlg" and
// its function main decides each next step: offer replies, play a sequence of talk lines and actions, or stop.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

struct lua_State;

namespace DialogManager
{

struct Reply
{
    stratum::String text;
    // Run in "_dlg" when the reply is chosen.
    stratum::String code;
};

// The items one sequence may hold: a conversation has tens. Every item run rebuilds the mirror "_dlg._sequence" of
// those still pending, so skipping a whole sequence costs the square of its length, in time and in lists the
// collector takes once the skip is over: at this bound a few milliseconds and megabytes, within one frame
// (bench/dialog_key_growth_bench).
constexpr int MAX_SEQUENCE_ITEMS = 500;

// One pending step of a sequence; it is taken out of the sequence before it executes.
class DialogItem
{
public:
    virtual ~DialogItem();
    virtual void execute() = 0;
    // Pushes the item's text for the mirror list "_dlg._sequence", asked once per sequence.
    virtual void pushToLua(lua_State* L) = 0;
};

// A spoken line: the UI shows it for the time it returns (until skipped when that is not positive).
class DialogItem_Talk : public DialogItem
{
public:
    DialogItem_Talk(const stratum::String& speaker, const stratum::String& text);
    void execute() override;
    void pushToLua(lua_State* L) override;

    stratum::String speaker;
    stratum::String text;
};

// Lua code run in "_dlg".
class DialogItem_ExecuteString : public DialogItem
{
public:
    explicit DialogItem_ExecuteString(const stratum::String& code);
    void execute() override;
    void pushToLua(lua_State* L) override;

    stratum::String code;
};

// A referenced script function called with referenced arguments; releases the references when deleted.
class DialogItem_Execute : public DialogItem
{
public:
    DialogItem_Execute(int functionRef, const harray<int>& argumentRefs);
    ~DialogItem_Execute() override;
    DialogItem_Execute(const DialogItem_Execute&) = delete;
    DialogItem_Execute& operator=(const DialogItem_Execute&) = delete;
    void execute() override;
    void pushToLua(lua_State* L) override;

    int functionRef;
    harray<int> argumentRefs;
};

// Ends the sequence here and asks main for the next step.
class DialogItem_EndSequence : public DialogItem
{
public:
    void execute() override;
    void pushToLua(lua_State* L) override;
};

extern bool active;
// Set while skip runs: talk lines neither show nor wait.
extern bool skipping;
// Seconds until the next item runs; not positive: at the next step.
extern float delay;
extern harray<Reply> replies;
// The running sequence's items in order, owned; the slots of those taken out to run are null. Empty without a
// sequence.
extern harray<DialogItem*> sequenceItems;

// Runs "data/chapters/<active chapter>/dialogs/<name>.dlg" in a fresh "_dlg", then main; nothing while a dialog
// runs. A failing script is shown on the error screen and leaves the dialog active with nothing set.
void start(const stratum::String& name);
// Runs main; throws stratum::_Exception when it left neither replies, a sequence nor an ended dialog.
void callMain();
// Ends the running dialog and removes "_dlg"; nothing when none runs.
void stop();
void addReply(const stratum::String& text, const stratum::String& code);
// Takes the items, appends an end item and runs the first item at once. The binding refuses more than
// MAX_SEQUENCE_ITEMS items.
void sequence(const harray<DialogItem*>& items);
// index from 0; runs the reply's code, then main unless the code set a next step.
void chooseReply(int index);
// One step: counts the delay down, or runs the next item.
void update(float timeDelta);
// Runs the next item at once.
void advance();
// Runs items at once without showing talk lines: all of them for count <= 0, else until fewer than count talk lines
// are pending.
void skip(int count);
// Sets "_dlg._sequence" to a new list of the pending items' texts, the next first (empty without a sequence); an
// item taken out to run is no longer in it.
void updateLuaSequence();
void clearSequence();
// The next pending item, taken out; the caller owns it. An item must be pending.
DialogItem* popSequenceItem();

} // namespace DialogManager
