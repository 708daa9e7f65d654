// The small game of the engine tests with the debug overlay installed, debug mode on and a text renderer; tabs
// that record what the controller asks of them; a window that counts quit requests.
#pragma once

#include <gtest/gtest.h>

#include "debug/DebugTab.h"
#include "debug/DebugUI.h"
#include "debug/DebugUI_Console.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "tests/engine/GameFixture.h"
#include "text/scrib.h"
#include "text/ttf/scribttf.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/TextImageButton.h"

namespace tarn::test
{

// The window key codes the overlay's tests press.
enum Key
{
    BACKSPACE = 8,
    TAB = 9,
    ENTER = 13,
    ESCAPE = 27,
    SHIFT = 16,
    CTRL = 17,
    ALT = 18,
    SPACE = 32,
    END = 35,
    HOME = 36,
    LEFT = 37,
    UP = 38,
    RIGHT = 39,
    DOWN = 40,
    DELETE = 46,
    A = 65,
    C = 67,
    Q = 81,
    F1 = 112,
    F2 = 113,
    F5 = 116,
    F6 = 117,
    F8 = 119,
    LEFT_CTRL = 162,
    RIGHT_CTRL = 163,
};

// A tab whose contents are one panel named after the tab; counts its calls.
class RecordingTab : public DebugTab
{
public:
    using DebugTab::DebugTab;

    lumenui::Object* createButton(float x, float y, float height, lumenui::Object* parent) override
    {
        button = createTabButton(x, y, height, name, parent);
        return button;
    }
    lumenui::Object* build(lumenui::Object* parent) override
    {
        ++builds;
        builtWidth = parent != nullptr ? parent->getWidth() : -1.0f;
        auto* panel = new lumenui::ImageBox("panel_" + name);
        tarn::ui->getChapter()->registerObjects(panel);
        if (parent != nullptr)
        {
            parent->addChild(panel);
        }
        return panel;
    }
    void update(float timeStep) override
    {
        ++updates;
        lastStep = timeStep;
    }
    void updateInactive(float) override { ++inactiveUpdates; }
    void setButton(lumenui::Object* value) { button = value; }

    int builds = 0;
    int updates = 0;
    int inactiveUpdates = 0;
    float lastStep = 0.0f;
    float builtWidth = 0.0f;
};

// A main window with a title and focus of its own that counts the requests to end its main loop.
class DebugWindow : public SizedWindow
{
public:
    using SizedWindow::SizedWindow;
    void terminateMainLoop() override { ++quits; }
    void setFocused(bool value) { focused = value; }
    void setCursor(float x, float y) { cursorPosition = planar::Vector2(x, y); }
    int quits = 0;
};

class DebugFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        installDebugOverlay();
        scrib::init();
        scribttf::init();
    }

    void TearDown() override
    {
        GameFixture::TearDown();
        removeDebugOverlay();
        scrib::destroy();
        scribttf::destroy();
    }

    // Debug mode as the setting gives it; the game started on its hall scene.
    void startDebug(bool debugMode = true, const stratum::String& scene = "intro.hall")
    {
        tarn::config["debug_mode"] = debugMode ? "1" : "0";
        start(scene);
        debugUI = ui->getDebugUI();
        ASSERT_NE(debugUI, nullptr);
    }

    // Five recording tabs, named as the overlay's own, in their place.
    void addTabs()
    {
        debugUI->clearTabs();
        for (const char* name : {"Dashboard", "Scene", "Texture", "Audio", "Video"})
        {
            auto* tab = new RecordingTab(name);
            tabs.add(tab);
            debugUI->addTab(tab);
        }
    }

    // A key pressed and released; the release's answer.
    bool press(int key)
    {
        ui->onKeyDown(key);
        return ui->onKeyUp(key);
    }

    // Once the overlay is up its console takes the log; true when an entry waiting for or shown in its view
    // holds the text.
    static bool consoleLogged(const stratum::String& text)
    {
        if (DebugUI_Console::instance == nullptr)
        {
            return false;
        }
        harray<stratum::String> entries = DebugUI_Console::instance->getPendingLines();
        for (const stratum::String& line : DebugUI_Console::instance->getLines())
        {
            entries.add(line);
        }
        for (const stratum::String& entry : entries)
        {
            if (entry.contains(text))
            {
                return true;
            }
        }
        return false;
    }

    lumenui::Object* object(const stratum::String& name) { return ui->getChapter()->tryGetObject(name); }

    // Made after the game's own window, so it is the main window.
    DebugWindow debugWindow{800, 600};
    DebugUI* debugUI = nullptr;
    harray<RecordingTab*> tabs;
};

} // namespace tarn::test
