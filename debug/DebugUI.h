// DebugUI: the developer debug overlay's controller: time scaling, the status line in the window title, the
// frame-rate counter, the "debug" font, the overlay panel with its tabs, the Lua console and the developer keys.
// It acts only in debug mode, except for the font and the local variables file.
#pragma once

#include <cstdint>
#include <memory>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Vector2.h"
#include "engine/objects/ObjectWatch.h"

class ActionMapObject;
class DebugTab;
class DebugUI_Console;
namespace lumenui
{
class EventArgs;
class ImageBox;
class Object;
} // namespace lumenui

class DebugUI
{
public:
    DebugUI();
    ~DebugUI();
    DebugUI(const DebugUI&) = delete;
    DebugUI& operator=(const DebugUI&) = delete;

    // Entry points of the engine UI.
    // Registers the font "debug" unless the text renderer has one.
    static void createDebugFont();
    // Installs the console's log capture and applies "cfg/vars.local" when it exists.
    void loadLocalVarsDiff();
    // Scales the time step in place (Space fast, Ctrl+Space slow); the UI uses the scaled step for the frame.
    void update(float& timeStep);
    // Lifts the open overlay's panel above every object the game put in the UI root (its z-order stays 10000 while
    // none stands that high; it goes after one at the highest z-order there is); the pointer and the console stay
    // above it, lifted to its z-order when it passes theirs.
    void keepOnTop();
    // Not while the overlay is open: the panel covers the corner it is drawn in.
    void drawFpsCounter();
    // "debug:" and the counter's text scale: its lines a quarter of an inch high on the display.
    static stratum::String getFpsCounterFontName();
    // "tarn_debug_multitouch_cursor", "tarn_debug_cursor" or "".
    stratum::String getCursorObjectName();
    void updateDebugCursors(const stratum::String& kind, lumenui::Object* parent);
    // False when the overlay consumed the event.
    bool onKeyDown(int key);
    bool onKeyUp(int key);
    bool onPointerReleased(int button);
    // The open panel (lifted on top first) or the open console is the topmost object under the pointer.
    bool holdsPointer();

    // Used by the overlay's own parts.
    float getTimeFactor() const;
    bool isOverlayOpen() const;
    void openOverlay();
    void closeOverlay();
    void updateRootLayout();
    DebugTab* getActiveTab() const;
    DebugTab* getCurrentTab() const;
    // Nothing while the panel is missing (closed, or destroyed by a script).
    void switchToTab(DebugTab* tab);
    void onTabButtonClicked(lumenui::EventArgs* args);
    void printActiveScene();
    static void log(const stratum::String& text);

    DebugUI_Console* getConsole() const { return console.get(); }
    const harray<DebugTab*>& getTabs() const { return tabs; }
    // Takes the tab and puts it after the others (tabs a game or a test adds).
    void addTab(DebugTab* tab) { tabs.add(tab); }
    // Deletes every tab, for a game or a test that brings its own; the overlay must be closed.
    void clearTabs();

    // The overlay panel "debugui_root" while open; owned by the UI dataset. A script may destroy it (the overlay is
    // closed from then on).
    Watched<lumenui::ImageBox> root;
    bool shiftHeld = false;
    bool altHeld = false;
    bool ctrlHeld = false;
    bool spaceHeld = false;

private:
    // The window title: the game's own title and the scene, colour, pointer and lock state, every 0.2 s.
    void updateStatusLine(float timeStep);
    // The topmost object under the pointer in the UI root when it is an action map object, else null.
    ActionMapObject* getActionMapObjectUnderPointer();
    // Its colour word under the pointer (0xRRGGBBAA), 0 for none.
    std::uint32_t getActionMapColorUnderPointer();
    void copyActionMapColor();
    // The console's share of a key once the overlay acted on it; false when the key goes no further.
    bool forwardToConsole(int key, bool down);

    std::unique_ptr<DebugUI_Console> console;
    // Owned; Dashboard, Scene, Texture, Audio, Video: the order of the buttons and of the updates.
    harray<DebugTab*> tabs;
    DebugTab* lastTab = nullptr;
};

// Makes every engine UI created afterwards carry a debug overlay, and gives the script error screen the "debug"
// font.
void installDebugOverlay();
// Back to UIs without an overlay.
void removeDebugOverlay();

// The scale the overlay's panels are drawn at, so they keep their physical size at any virtual resolution.
planar::Vector2 getDebugOverlayScale();
