// DebugUI's input side: the developer keys, the pointer release and the debug cursors.
#include <cstdint>
#include <memory>

#include "debug/DebugShared.h"
#include "debug/DebugTab.h"
#include "debug/DebugUI.h"
#include "debug/DebugUI_Console.h"
#include "debug/MultiTouchDebugCursor.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ActionMap.h"
#include "engine/objects/ActionMapObject.h"
#include "engine/objects/LineObject.h"
#include "engine/ui/UI.h"
#include "engine/vask.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"
#include "ui/widgets/EditBox.h"

namespace
{

// The platform's virtual key codes.
enum Key
{
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_SHIFT = 16,
    KEY_CTRL = 17,
    KEY_ALT = 18,
    KEY_SPACE = 32,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_DOWN = 40,
    KEY_C = 67,
    KEY_Q = 81,
    KEY_F1 = 112,
    KEY_F2 = 113,
    KEY_F5 = 116,
    KEY_F6 = 117,
    KEY_F8 = 119,
    KEY_LEFT_SHIFT = 160,
    KEY_RIGHT_SHIFT = 161,
    KEY_LEFT_CTRL = 162,
    KEY_RIGHT_CTRL = 163,
    KEY_LEFT_ALT = 164,
    KEY_RIGHT_ALT = 165,
    // Further control codes the platform reports.
    KEY_CTRL_EXTRA_1 = 1117,
    KEY_CTRL_EXTRA_2 = 1118,
};

const int LEFT_BUTTON = 1;
const int RIGHT_BUTTON = 2;
// Must stay the same string as DebugUI_Console::ROOT_NAME. If they differed, forwardToConsole
// would find no panel and would swallow the keys without delivering them.
const char* const CONSOLE_ROOT = "tarn_debug_console";
// This name and the next are the kinds getCursorObjectName returns and updateDebugCursors compares
// against. The objects built for them get generated names instead.
const char* const ARROW_CURSOR = "tarn_debug_cursor";
const char* const MULTITOUCH_CURSOR = "tarn_debug_multitouch_cursor";
// A closed arrow head in a unit square; the cursor object scales it.
const char* const ARROW_POINTS = "0.0,0.0;1.0,0.5;0.5,1.0;0.0,0.0";

// The platform may report the plain code or that of one side; all of them drive the single
// shiftHeld flag.
bool isShift(int key)
{
    return key == KEY_SHIFT || key == KEY_LEFT_SHIFT || key == KEY_RIGHT_SHIFT;
}

bool isCtrl(int key)
{
    return key == KEY_CTRL || key == KEY_LEFT_CTRL || key == KEY_RIGHT_CTRL || key == KEY_CTRL_EXTRA_1 ||
           key == KEY_CTRL_EXTRA_2;
}

bool isAlt(int key)
{
    return key == KEY_ALT || key == KEY_LEFT_ALT || key == KEY_RIGHT_ALT;
}

// Shows a line through the game's own debug print when the script has one, else in the log.
void report(const stratum::String& scriptText, const stratum::String& logText)
{
    if (LuaInterface::isFunction("ui.debugPrint"))
    {
        // The text becomes Lua source, so it is written as a literal: a quote in a scene name must
        // not end the string early.
        tarn::ui->executeLua("ui.debugPrint(" + LuaInterface::toStringLiteral(scriptText) + ")");
    }
    else
    {
        DebugUI::log(logText);
    }
}

} // namespace

// A press only records held keys and steps the console's history. The toggles and actions sit in
// onKeyUp, so a press that repeats cannot fire them again.
bool DebugUI::onKeyDown(int key)
{
    if (!isDebugMode())
    {
        return true;
    }
    if (isShift(key))
    {
        shiftHeld = true;
    }
    else if (isCtrl(key))
    {
        ctrlHeld = true;
    }
    else if (isAlt(key))
    {
        altHeld = true;
    }
    else if (key == KEY_SPACE)
    {
        // Space also speeds up time, so it does not count while a panel is open: typing a command
        // must not change the game's speed.
        if (!isOverlayOpen() && !console->isOpen())
        {
            spaceHeld = true;
        }
    }
    else if ((key == KEY_UP || key == KEY_DOWN) && console->isOpen())
    {
        // With the history a, b, c, the keys Up, Up, Down show c, b, c.
        console->stepHistory(key == KEY_UP ? -1 : 1);
    }
    return forwardToConsole(key, true);
}

bool DebugUI::onKeyUp(int key)
{
    if (!isDebugMode())
    {
        return true;
    }
    if (isShift(key))
    {
        shiftHeld = false;
    }
    else if (isCtrl(key))
    {
        ctrlHeld = false;
    }
    else if (isAlt(key))
    {
        altHeld = false;
    }
    else if (key == KEY_SPACE)
    {
        // Cleared whatever is open, unlike the press: a panel opened while Space is down must not
        // leave time scaled after the release.
        spaceHeld = false;
    }
    else if (key == KEY_F1)
    {
        if (isOverlayOpen())
        {
            closeOverlay();
        }
        else
        {
            if (console->isOpen())
            {
                // This only starts the closing animation. The panel stays in the dataset until its
                // destructor removes it, and isOpen() remains true until then.
                console->close();
            }
            openOverlay();
            // An object of the game holding the panel's name keeps the overlay closed: no tab to build in it.
            DebugTab* tab = root != nullptr ? getCurrentTab() : nullptr;
            if (tab != nullptr)
            {
                tab->activate();
            }
        }
        // Returns without forwardToConsole, so neither the game nor a console that is still
        // closing sees the key.
        return false;
    }
    else if (key == KEY_TAB)
    {
        // An open overlay takes Tab first, so the console opens only when both are closed. While
        // the console's panel is still moving, close() and open() both do nothing, and a second
        // Tab is lost.
        if (isOverlayOpen())
        {
            closeOverlay();
        }
        else if (console->isOpen())
        {
            console->close();
        }
        else
        {
            console->open();
        }
        return false;
    }
    else if (key == KEY_Q)
    {
        Chapter* dataset = tarn::ui->getChapter();
        // A q typed into a focused edit box must not end the program. With nothing focused the
        // cast yields null, which counts as not typing.
        const bool typing =
            dataset != nullptr && dynamic_cast<lumenui::EditBox*>(dataset->getFocusedObject()) != nullptr;
        if (tarn::ui->isDeveloperModeEnabled() && !typing && lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->terminateMainLoop();
        }
    }
    else if (key == KEY_F2)
    {
        lumenui::debugEnabled = !lumenui::debugEnabled;
    }
    else if (key == KEY_F5)
    {
        ActionMapObject::debugViewEnabled = !ActionMapObject::debugViewEnabled;
    }
    else if (key == KEY_F6)
    {
        if (tarn::activeScene != nullptr)
        {
            printActiveScene();
        }
    }
    else if (key == KEY_F8)
    {
        if (tarn::activeScene != nullptr)
        {
            tarn::activeScene->reset();
        }
    }
    else if (key == KEY_C && ctrlHeld)
    {
        // Tested when C is released, so Ctrl must still be down at that moment; releasing Ctrl
        // first copies nothing.
        copyActionMapColor();
    }
    return forwardToConsole(key, false);
}

// True lets the key travel on: the console is closed, or the key is one its input line needs.
// Otherwise the key stops here, so the game does not react to what is typed.
bool DebugUI::forwardToConsole(int key, bool down)
{
    if (!console->isOpen() || key == KEY_LEFT || DebugUI_Console::isPassThroughKey(key))
    {
        return true;
    }
    if (key == KEY_UP || key == KEY_DOWN)
    {
        // onKeyDown has already turned the press into a history step, so the panel gets neither
        // the press nor the release.
        return false;
    }
    // The chapter cannot be null here, because isOpen() has just found the panel in it.
    if (lumenui::Object* consoleRoot = tarn::ui->getChapter()->tryGetObject(CONSOLE_ROOT))
    {
        down ? consoleRoot->onKeyDown(key) : consoleRoot->onKeyUp(key);
    }
    return false;
}

void DebugUI::copyActionMapColor()
{
    // The shift drops the alpha byte: 0x3366CCFF becomes "_3366CC". With no colour under the
    // pointer the text is "_000000".
    const stratum::String text = stratum::format("_%06X", getActionMapColorUnderPointer() >> 8);
    if (vask::copyToClipboard(text))
    {
        report("Copied [c:FFCC00]" + text + "[/c] to system clipboard.", "Copied " + text + " to system clipboard.");
    }
    else
    {
        log("Unable to copy action map color to system clipboard, clipboard not supported on this platform.");
    }
}

bool DebugUI::onPointerReleased(int button)
{
    if (button == RIGHT_BUTTON && isOverlayOpen())
    {
        return false;
    }
    // With the action map view on (F5), Ctrl and a left click move the centre of the colour area
    // under the pointer to that point and save the map.
    if (button == LEFT_BUTTON && ctrlHeld && ActionMapObject::debugViewEnabled && !isOverlayOpen())
    {
        ActionMapObject* object = getActionMapObjectUnderPointer();
        const planar::Vector2 pointer = lumenui::getCursorPosition();
        const std::uint32_t color = object != nullptr ? object->getActiveColorAt(pointer.x, pointer.y) : 0;
        // Zero means no map object or no active colour there; the release then goes on to the
        // checks below.
        if (color != 0)
        {
            if (ActionMap* map = object->getActionMap())
            {
                const planar::Vector2 local = object->transformToLocalSpace(pointer);
                // The casts drop the fraction: a local x of 12.8 is stored as 12.
                map->setCenter(color, static_cast<int>(local.x), static_cast<int>(local.y));
                map->save("");
            }
            return false;
        }
    }
    if (MultiTouchDebugCursor::instance != nullptr)
    {
        MultiTouchDebugCursor::instance->setPressed(false);
        return false;
    }
    return true;
}

bool DebugUI::holdsPointer()
{
    // A panel without a parent is not in the object tree, so there is nothing to search for the
    // pointer.
    const bool panelOpen = isOverlayOpen() && root->getParent() != nullptr;
    // The console is open on its own too (Tab): its panel holds the pointer like the F1 panel does.
    Chapter* dataset = tarn::ui != nullptr ? tarn::ui->getChapter() : nullptr;
    lumenui::Object* consoleRoot = dataset != nullptr ? dataset->tryGetObject(DebugUI_Console::ROOT_NAME) : nullptr;
    if (consoleRoot != nullptr && consoleRoot->getParent() == nullptr)
    {
        consoleRoot = nullptr;
    }
    if (!panelOpen && consoleRoot == nullptr)
    {
        return false;
    }
    if (panelOpen)
    {
        // An object the game raised since the last frame does not come between.
        keepOnTop();
    }
    // The search runs over the parent's children, so whatever lies on top wins, be it a panel or a
    // game object covering it.
    lumenui::Object* parent = panelOpen ? root->getParent() : consoleRoot->getParent();
    const lumenui::Object* top = parent->getChildUnderPoint(lumenui::getCursorPosition());
    if (top == nullptr)
    {
        return false;
    }
    for (const lumenui::Object* holder : {panelOpen ? static_cast<lumenui::Object*>(root) : nullptr, consoleRoot})
    {
        // The hit is usually a widget inside the panel, such as the console's input line, so
        // descendants count too.
        if (holder != nullptr && (top == holder || top->isDescendantOf(holder)))
        {
            return true;
        }
    }
    return false;
}

void DebugUI::printActiveScene()
{
    if (tarn::activeScene == nullptr)
    {
        return;
    }
    const stratum::String name = tarn::activeScene->getFullName();
    report("Active Scene: [c:FFCC00]" + name + "[/c]", "Active Scene: " + name);
}

stratum::String DebugUI::getCursorObjectName()
{
    if (!isDebugMode())
    {
        return "";
    }
    // Comes before the idiom check, so holding Alt gives the multi-touch cursor on every idiom and
    // also over the open overlay.
    if (altHeld)
    {
        return MULTITOUCH_CURSOR;
    }
    if (tarn::ui->getIdiom() != 1)
    {
        return "";
    }
    if (tarn::ui->isScriptErrorScreenShown() || isOverlayOpen())
    {
        return ARROW_CURSOR;
    }
    return "";
}

void DebugUI::updateDebugCursors(const stratum::String& kind, lumenui::Object* parent)
{
    std::unique_ptr<lumenui::Object> cursor;
    if (kind == ARROW_CURSOR)
    {
        tarn::ui->updateCursorPosition();
        // The arrow's points span a unit square, so this is its drawn size: 4% of the root's
        // width, 40 units at a width of 1000.
        const float size = tarn::ui->getRootObject()->getWidth() * 0.04f;
        auto arrow = std::make_unique<LineObject>(lumen::generateName("debug"));
        arrow->setSize(1.0f, 1.0f);
        arrow->setProperty("points", ARROW_POINTS);
        arrow->setProperty("render_op", "line_strip");
        arrow->setPivot(planar::Vector2(0.0f, 0.0f));
        arrow->setScale(planar::Vector2(size, size));
        cursor = std::move(arrow);
    }
    else if (kind == MULTITOUCH_CURSOR)
    {
        auto touches = std::make_unique<MultiTouchDebugCursor>(lumen::generateName("debug"));
        touches->setSize(1.0f, 1.0f);
        cursor = std::move(touches);
    }
    // A kind that matches neither name, such as the empty one, adds nothing.
    if (cursor == nullptr)
    {
        return;
    }
    // The chapter takes ownership first; the parent then receives the adopted object as its child.
    parent->addChild(tarn::ui->getChapter()->adopt(std::move(cursor)));
}
