// DebugUI: the developer debug overlay's controller: time scaling, the status line in the window title, the
// frame-rate counter, the "debug" font, the overlay panel with its tabs, the Lua console and the developer keys.
// It acts only in debug mode, except for the font and the local variables file.
#pragma once

#include <memory>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Vector2.h"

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
    void drawFpsCounter();
    // "tarn_debug_multitouch_cursor", "tarn_debug_cursor" or "".
    stratum::String getCursorObjectName();
    void updateDebugCursors(const stratum::String& kind, lumenui::Object* parent);
    // False when the overlay consumed the event.
    bool onKeyDown(int key);
    bool onKeyUp(int key);
    bool onPointerReleased(int button);

    // Used by the overlay's own parts.
    float getTimeFactor() const;
    bool isOverlayOpen() const;
    void openOverlay();
    void closeOverlay();
    void updateRootLayout();
    DebugTab* getActiveTab() const;
    DebugTab* getCurrentTab() const;
    void switchToTab(DebugTab* tab);
    void onTabButtonClicked(lumenui::EventArgs* args);
    void printActiveScene();
    static void log(const stratum::String& text);

    DebugUI_Console* getConsole() const { return console.get(); }
    const harray<DebugTab*>& getTabs() const { return tabs; }

    // The overlay panel "debugui_root" while open; owned by the UI dataset.
    lumenui::ImageBox* root = nullptr;
    bool shiftHeld = false;
    bool altHeld = false;
    bool ctrlHeld = false;
    bool spaceHeld = false;

private:
    std::unique_ptr<DebugUI_Console> console;
    // Owned; Dashboard, Scene, Texture, Audio, Video: the order of the buttons and of the updates.
    harray<DebugTab*> tabs;
    DebugTab* lastTab = nullptr;
};

// The scale the overlay's panels are drawn at, so they keep their physical size at any virtual resolution.
planar::Vector2 getDebugOverlayScale();
