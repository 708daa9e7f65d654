// DebugUI_Console: the debug overlay's Lua console: the log as it is written, commands evaluated in the active
// scene's environment with their results coloured by type, and a command history kept in "console.txt".
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lumenui
{
class EventArgs;
class Object;
} // namespace lumenui

class DebugUI_Console
{
public:
    // Becomes `instance`, which the log capture writes to.
    DebugUI_Console();
    ~DebugUI_Console();
    DebugUI_Console(const DebugUI_Console&) = delete;
    DebugUI_Console& operator=(const DebugUI_Console&) = delete;

    static DebugUI_Console* instance;
    // The console panel's name in the UI dataset.
    static constexpr const char* ROOT_NAME = "tarn_debug_console";

    // The logger's callback: queues "[tag] text" for the log view, except warning and debug lines of every tag
    // but "scripting". Runs on any thread that logs.
    static void onLogMessage(const stratum::String& tag, const stratum::String& text);
    // Keys the console's input line keeps while it is open.
    static bool isPassThroughKey(int key);

    // Every frame in debug mode: the pending entries enter the log view, the command given last frame is
    // evaluated, and the view follows the newest entries while the panel moves.
    void update(float timeStep);
    // The UI dataset holds the panel "tarn_debug_console" (also while it closes).
    bool isOpen() const;
    void open();
    void close();
    // Up (-1) or Down (+1): puts an older or newer command into the input line.
    void stepHistory(int direction);
    // Takes the input line's text as the next command and clears the line.
    void execute(lumenui::EventArgs* args);
    // One entry of the log view; a "[tag] text" log line gets its tag coloured. Nothing outside debug mode.
    void addLine(const stratum::String& line);
    // Shows the entries in the log label and keeps the newest in view when the view was at the bottom.
    void refreshLog();

    // The steps of execute and stepHistory that need no panel.
    // Echoes a command that is not blank, records it in the history and its file, and makes it the command the
    // next update evaluates. Throws when the history file cannot be opened; the command is then not evaluated.
    void submit(const stratum::String& text);
    // The history entry a browse step in that direction shows; false when the history is empty.
    bool browseHistory(int direction, stratum::String& entry);
    // Reads the history file once per console (also when it is missing).
    void loadHistory();
    // Runs the command as an expression, or as a statement when it is not one, and queues what it printed.
    void evaluate(const stratum::String& command);

    // The entries that have entered the log view, oldest first.
    const harray<stratum::String>& getLines() const { return lines; }
    const harray<stratum::String>& getHistory() const { return history; }
    const stratum::String& getCommand() const { return command; }
    // A copy of the entries waiting to enter the log view.
    harray<stratum::String> getPendingLines() const;
    // The most entries the log view keeps: 40 on the mobile idiom, else 100.
    static int getLineLimit();
    // "console.txt" in the user folder.
    static stratum::String getHistoryFilename();

private:
    // Adds an entry to `pendingLines` under the lock the log capture takes.
    static void queue(const stratum::String& entry);
    lumenui::Object* findPart(const stratum::String& suffix) const;
    // Scrolls the log view to its newest entries.
    void scrollToBottom();

    bool historyLoaded = false;
    stratum::String command;
    harray<stratum::String> lines;
    harray<stratum::String> history;
    harray<stratum::String> browseList;
    // Guarded by the lock of `instance` (see the source): the log capture writes it from any thread.
    harray<stratum::String> pendingLines;
    // Seconds the view keeps following the newest entries after the panel stopped moving.
    float autoScrollTime = 0.0f;
    // 0 until the first browse step.
    int lastBrowseDirection = 0;
};
