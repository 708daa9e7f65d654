// UI's input side: the pointer, keys, touches, the window's changes and the cursor object.
#include "engine/ui/UI.h"
#include "engine/ui/UI_Shared.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/DebugSceneRecords.h"
#include "engine/MemoryBudget.h"
#include "engine/DialogManager.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ItemReceiver.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/CameraState.h"
#include "host/sys/Clock.h"
#include "host/sys/FontList.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/RenderLine.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "ui/MemberCallbackEvent.h"
#include "platform/lumenUtil.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/objects/Object.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarV.h"

using tarn::uishared::LOG_TAG;
using tarn::uishared::quoted;

namespace
{

// Above everything else the UI shows.
const int CURSOR_Z_ORDER = 100000;

// Pointer buttons whose press in the scene is remembered; the platform delivers only 1 and 2.
const int TRACKED_BUTTONS = 16;

// Guards the index into pressedInScene, so it has to come before each access: 0 to 15 pass, -1 and
// 16 do not.
bool isTrackedButton(int button)
{
    return button >= 0 && button < TRACKED_BUTTONS;
}

// The object or one of its ancestors takes held items.
bool hasItemReceiver(lumenui::Object* object)
{
    // The walk starts at the object itself and ends above the root; a null object skips the loop
    // and gives false.
    for (lumenui::Object* node = object; node != nullptr; node = node->getParent())
    {
        if (dynamic_cast<ItemReceiver*>(node) != nullptr)
        {
            return true;
        }
    }
    return false;
}

// A failed save keeps the previous file and must not end the program that is closing or losing its focus.
void saveCurrentProfile()
{
    if (tarn::currentProfile == nullptr)
    {
        return;
    }
    try
    {
        tarn::currentProfile->saveToFile();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(LOG_TAG, "Profile '" + tarn::currentProfile->getName() +
                                         "' could not be saved: " + e.getMessage());
    }
}

} // namespace

// Turns the stored pointer position into the root's own coordinates, which the script and the
// cursor object work in.
planar::Vector2 UI::getCursorPosition()
{
    const planar::Vector2 cursor = lumenui::getCursorPosition();
    if (rootObject == nullptr)
    {
        return cursor;
    }
    // A root scaled to fill the window still answers in its own unscaled coordinates.
    const planar::Rectangle bounds = rootObject->getBoundingRect();
    const planar::Vector2 size = rootObject->getSize();
    // The offset into the drawn area is scaled back to the design size. With a root 1024 wide
    // drawn 2048 wide from x = 100, a cursor at 1124 gives (1124 - 100) * 1024 / 2048 = 512. A
    // drawn width of zero would divide by zero, so the plain offset is used then.
    const float x = bounds.w != 0.0f ? (cursor.x - bounds.x) * size.x / bounds.w : cursor.x - bounds.x;
    const float y = bounds.h != 0.0f ? (cursor.y - bounds.y) * size.y / bounds.h : cursor.y - bounds.y;
    return planar::Vector2(x, y);
}

// Returns false, leaving the stored position alone and the script uncalled, when the idiom is not
// 1, the primary pointer is up and the camera mode is not 2. Each of the three alone is enough to
// let the update through.
bool UI::updateCursorPosition()
{
    // On touch devices a hovering pointer means nothing.
    if (getIdiom() != 1 && !primaryPointerDown && getCameraMode() != 2)
    {
        return false;
    }
    if (lumen::mainWindow != nullptr)
    {
        // Stored before the script is called below, because getCursorPosition starts from this
        // value.
        lumenui::setCursorPosition(lumenui::transformWindowPoint(lumen::mainWindow->getCursorPosition()));
    }
    if (!isScriptErrorScreenShown() && LuaInterface::isFunction("ui.updateCursorPosition"))
    {
        const planar::Vector2 position = getCursorPosition();
        callLua("ui.updateCursorPosition", {static_cast<double>(position.x), static_cast<double>(position.y)});
    }
    return true;
}

bool UI::overlayHoldsPointer()
{
    // The order matters: debugHooks is used only after debugUI is known to exist.
    return debugUI != nullptr && isDebugModeEnabled() && debugHooks->holdsPointer(debugUI);
}

bool UI::onPointerPressed(float, float, int button)
{
    if (button == 1)
    {
        // Set ahead of the loading gate and of updateCursorPosition. With an idiom other than 1
        // the latter may ignore a pointer that is not down, and the hit tests below would then use
        // the previous position.
        primaryPointerDown = true;
    }
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return false;
    }
    updateCursorPosition();
    if (debugUI != nullptr && isDebugModeEnabled())
    {
        // With the overlay open, a press of button 2 ends here: script, scene and object tree do
        // not hear of it.
        if (button == 2 && debugHooks->isOverlayOpen(debugUI))
        {
            return false;
        }
        if (debugHooks->pressMultiTouchCursor())
        {
            return false;
        }
    }
    // Read once, before the handlers run, so that script, scene and camera are treated alike for
    // this press even if a handler changes the overlay.
    const bool overlay = overlayHoldsPointer();
    // The error screen silences the script's handlers, but the press still goes on to the object
    // tree, where the screen's own buttons need it.
    if (!isScriptErrorScreenShown() && !overlay)
    {
        if (button == 1)
        {
            callHandler("OnPointerPressed");
        }
        else
        {
            callHandler("OnAltPointerPressed", {static_cast<double>(button)});
        }
    }
    if (!overlay && tarn::activeScene != nullptr && isTrackedButton(button) &&
        isInActiveScene(rootObject->getChildUnderCursor()))
    {
        // Remembered per button so that the release can be paired with it: the scene is sent a
        // release or a cancel for a press it heard, not for one that began on the UI.
        pressedInScene[button] = true;
        if (button == 1)
        {
            tarn::activeScene->onPointerPressed();
        }
        else
        {
            tarn::activeScene->onAltPointerPressed(button);
        }
    }
    // The object tree receives only the primary button.
    if (button != 1)
    {
        return false;
    }
    if (getIdiom() != 1)
    {
        // Touch presses come without hovering, so no remembered hit test may stand.
        for (const auto& dataset : lumenui::datasets)
        {
            for (const auto& object : dataset.second->getObjects())
            {
                object.second->clearChildUnderCursor();
            }
        }
    }
    // The tree's answer becomes the return value. It is kept in a variable because the camera is
    // still to be told, whether or not an object took the press.
    const bool taken = rootObject->onMouseDown(1);
    if (!overlay && getIdiom() == 1 && tarn::activeScene != nullptr)
    {
        cameraState->onPointerPressed();
    }
    return taken;
}

void UI::onPointerMoved(float x, float y)
{
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return;
    }
    // False means the position was ignored, so the tree and the camera have nothing new to look
    // at.
    const bool moved = updateCursorPosition();
    const bool overlay = overlayHoldsPointer();
    if (moved)
    {
        rootObject->onMouseMove();
        if (!overlay && getIdiom() == 1)
        {
            cameraState->onPointerMoved();
        }
    }
    // The scene gets the coordinates of the event itself, also when the stored position was not
    // updated.
    if (!overlay && tarn::activeScene != nullptr)
    {
        tarn::activeScene->onPointerMoved(x, y);
    }
}

void UI::onMouseScroll(float x, float y)
{
    if (isInputGatedByLoading())
    {
        return;
    }
    updateCursorPosition();
    if (getIdiom() == 1)
    {
        // The gate above tests only for loading, so the root may still be null here. The camera
        // hears of the scroll even without a root, unless the overlay holds the pointer.
        if (rootObject != nullptr)
        {
            rootObject->onMouseScroll(x, y);
        }
        if (!overlayHoldsPointer())
        {
            cameraState->onMouseScroll(x, y);
        }
    }
}

bool UI::onPointerReleased(float, float, int button)
{
    if (button == 1)
    {
        // Cleared before the early returns, so a release that arrives during loading does not
        // leave the pointer counted as down.
        primaryPointerDown = false;
    }
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return false;
    }
    // The flag is already down here, so with an idiom other than 1 and a camera mode other than 2
    // the position stays where the last press or move put it, and the hit tests below use that
    // place.
    updateCursorPosition();
    // A false answer from the debug hooks ends the release here, before script, scene and tree.
    if (debugUI != nullptr && isDebugModeEnabled() && !debugHooks->onPointerReleased(debugUI, button))
    {
        return false;
    }
    if (overlayHoldsPointer())
    {
        // A press the scene heard before the overlay opened is cancelled: its release is the overlay's.
        if (tarn::activeScene != nullptr && isTrackedButton(button) && pressedInScene[button])
        {
            pressedInScene[button] = false;
            tarn::activeScene->onPointerCanceled(button);
        }
        rootObject->onMouseUp(button);
        return true;
    }
    // Read once for the whole release: a handler below that fails and brings up the error screen
    // does not switch the remaining steps halfway. The local hides the member of the same name.
    const bool errorScreen = isScriptErrorScreenShown();
    if (!errorScreen)
    {
        if (button == 1)
        {
            callHandler("OnPointerReleased");
        }
        else
        {
            callHandler("OnAltPointerReleased", {static_cast<double>(button)});
            if (button == 2 && getSelectedItem() != "")
            {
                // A right click drops the held item.
                setSelectedItem("");
                return true;
            }
        }
        // Asked again after the handler above, which may have taken or changed the item.
        if (button == 1 && getSelectedItem() != "")
        {
            lumenui::Object* target = rootObject->getChildUnderCursor();
            // Nothing under the cursor, the viewport itself and anything inside the viewport count
            // as the scene; the rest is UI.
            const bool inViewport = target == nullptr || target == tarn::viewport ||
                                    (tarn::viewport != nullptr && target->isDescendantOf(tarn::viewport));
            if (!inViewport)
            {
                // Released on the UI: only an item receiver keeps the item, and handles it through its own events.
                if (!hasItemReceiver(target))
                {
                    setSelectedItem("");
                    return true;
                }
            }
            else if (getCameraMode() != 2)
            {
                // Only marked here. Whether the use failed is known after the click events have
                // run at the end of this method; in camera mode 2 the item stays held without that
                // check.
                deselectPending = true;
            }
        }
        if (tarn::activeScene != nullptr && isTrackedButton(button) && pressedInScene[button])
        {
            // Cleared before the scene is told, so a release or cancel raised from within that
            // call finds no press and is not delivered twice.
            pressedInScene[button] = false;
            // Where the pointer is now decides the outcome: a press and release both over the
            // scene end as a release, a pointer dragged onto the UI ends as a cancel.
            if (isInActiveScene(rootObject->getChildUnderCursor()))
            {
                if (button == 1)
                {
                    tarn::activeScene->onPointerReleased();
                }
                else
                {
                    tarn::activeScene->onAltPointerReleased(button);
                }
            }
            else
            {
                // The press left the scene.
                tarn::activeScene->onPointerCanceled(button);
            }
        }
    }
    rootObject->onMouseUp(button);
    if (!errorScreen)
    {
        if (getIdiom() == 1)
        {
            cameraState->onPointerReleased();
        }
        if (deselectPending)
        {
            // A clicked object's handlers run now; any of them that takes or sets the item cancels the failure.
            lumenui::processEvents();
            // Both tests are needed, since setSelectedItem clears the flag and the item may be
            // gone. If "key" is released on a door whose handler calls setSelectedItem(""), the
            // flag is down and nothing is reported; if no handler touches the item,
            // onUseItemFail("key") runs.
            if (deselectPending && getSelectedItem() != "")
            {
                const stratum::String item = getSelectedItem();
                // Reported before the item is cleared, so the script's handler still finds it
                // selected. An item the handler selects instead is cleared by the next line as
                // well.
                onUseItemFail(item);
                setSelectedItem("");
            }
            deselectPending = false;
        }
    }
    return true;
}

// Not held back by loading, the overlay or the error screen, so a press under way is closed in
// each of these states. The scene is told only if it heard the press, the script and the tree in
// any case.
void UI::onPointerCanceled(int button)
{
    if (rootObject == nullptr)
    {
        return;
    }
    if (button == 1)
    {
        primaryPointerDown = false;
    }
    callHandler("OnPointerCanceled", {static_cast<double>(button)});
    if (tarn::activeScene != nullptr && isTrackedButton(button) && pressedInScene[button])
    {
        pressedInScene[button] = false;
        tarn::activeScene->onPointerCanceled(button);
    }
    rootObject->onMouseCancel(button);
}

bool UI::onKeyDown(int keyCode)
{
    // The debug hooks see the key before the loading gate in routeKey, so they also work during
    // loading. A false answer keeps the key from the tree and the script.
    if (debugUI != nullptr && !debugHooks->onKeyDown(debugUI, keyCode))
    {
        return false;
    }
    return routeKey(keyCode, true);
}

bool UI::onKeyUp(int keyCode)
{
    if (debugUI != nullptr && !debugHooks->onKeyUp(debugUI, keyCode))
    {
        return false;
    }
    return routeKey(keyCode, false);
}

// Shared by key down and key up. The result is false only while loading gates the input; otherwise
// it is true whether or not anything used the key.
bool UI::routeKey(int keyCode, bool down)
{
    if (isInputGatedByLoading())
    {
        return false;
    }
    if (rootObject != nullptr)
    {
        // A focused edit box takes text keys; the script hears of the key all the same.
        down ? rootObject->onKeyDown(keyCode) : rootObject->onKeyUp(keyCode);
    }
    // Under the error screen the object tree still gets keys, the script does not.
    if (!isScriptErrorScreenShown())
    {
        callHandler(down ? "OnKeyDown" : "OnKeyUp", {static_cast<double>(keyCode)});
    }
    return true;
}

bool UI::onChar(unsigned int charCode)
{
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return false;
    }
    return rootObject->onChar(static_cast<int>(charCode));
}

void UI::onTouch(const harray<planar::Vector2>& touches)
{
    // Kept up to date ahead of the early return, because onFocusChanged reads it to decide whether
    // touches still have to be ended.
    touchCount = touches.size();
    // A second finger, or none, ends the primary press: going from one touch to two clears the
    // flag, and updateCursorPosition may then ignore the pointer on touch idioms.
    if (primaryPointerDown && touchCount != 1)
    {
        primaryPointerDown = false;
    }
    // The world stands still under the error screen: neither the script nor the camera hears of touches.
    if (isInputGatedByLoading() || isScriptErrorScreenShown() || overlayHoldsPointer())
    {
        return;
    }
    if (LuaInterface::isFunction("ui.OnTouch"))
    {
        harray<LuaInterface::Point> points;
        for (const planar::Vector2& touch : touches)
        {
            points.add({touch.x, touch.y});
        }
        harray<stratum::String> results;
        callLua("ui.OnTouch", {points}, &results);
        // The script keeps the touches from the camera by returning 0 or false, which arrive as
        // text. No result, or any other one, lets them through.
        if (results.size() > 0 && (results[0] == "0" || results[0] == "false"))
        {
            return;
        }
    }
    cameraState->onTouch(touches);
}

// Returns false only when the script has no handler for the change. An unsupported mode also gives
// true, but is logged and does not reach the script.
bool UI::onInputModeChanged(int mode)
{
    stratum::String name;
    switch (mode)
    {
    case 0:
        name = "mouse";
        // The target is written only when the idiom does not fit already: 1 goes with "pc" here, 3
        // with "tablet" below. The controller mode leaves the target as it is.
        if (getIdiom() != 1)
        {
            tarn::config["target"] = "pc";
        }
        break;
    case 1:
        name = "touch";
        if (getIdiom() != 3)
        {
            tarn::config["target"] = "tablet";
        }
        break;
    case 2:
        name = "controller";
        break;
    default:
        stratum::Log::error("ui", "Trying to set non-supported input mode!");
        return true;
    }
    if (LuaInterface::isFunction("ui.OnInputModeChanged"))
    {
        log("Input mode changed to '" + name + "', calling Lua handler function");
        callLua("ui.OnInputModeChanged", {name});
        return true;
    }
    log("Input mode changed to '" + name + "'. Warning: Lua handler function not defined!");
    return false;
}

void UI::onLowMemoryWarning()
{
    stratum::Log::writePlain(LOG_TAG, "Low memory warning received");
    if (loading && tarn::activeScene != nullptr && tarn::activeScene->getRoot() != nullptr)
    {
        // Counted as just used, the textures of the scene being loaded survive the cleaning.
        harray<lumenui::Texture*> textures;
        tarn::collectTextures(tarn::activeScene->getRoot(), textures);
        for (lumenui::Texture* texture : textures)
        {
            texture->resetIdleTime();
            // The linked textures are refreshed too, one level deep; without it the cleaning could
            // drop a texture that one in use refers to.
            for (lumenui::Texture* linked : texture->getLinks())
            {
                linked->resetIdleTime();
            }
        }
    }
    // Has to come last: the idle times reset above are what protects the loading scene.
    tarn::cleanMemory();
}

void UI::onWindowSizeChanged(float width, float height)
{
    if (!initialised)
    {
        // Replayed at the end of init with the window's size then; no script runs before. The root keeps the size
        // the game asked for (a script's switch to fullscreen during the start must scale it as a fullscreen start
        // does, not make the window's size its design).
        if (rootObject != nullptr && !deferredEvents.contains("size"))
        {
            // One entry is enough however often the size changes during the start, since the
            // replay uses the window's size at that time.
            deferredEvents.add("size");
        }
        return;
    }
    if (LuaInterface::isFunction("ui.OnWindowSizeChanged"))
    {
        // A script with this handler owns the layout, so the scaling below is left out.
        callLua("ui.OnWindowSizeChanged", {static_cast<double>(width), static_cast<double>(height)});
        return;
    }
    if (!sizeChangeIgnoredLogged)
    {
        // Logged a single time, as dragging a window edge can bring many size changes.
        sizeChangeIgnoredLogged = true;
        stratum::Log::writePlain(LOG_TAG, "Ignoring ui.onWindowSizeChanged call, function not defined");
    }
    // Without a script layout the root keeps its size and is scaled to fill the window.
    if (rootObject != nullptr && rootObject->getWidth() > 0.0f && rootObject->getHeight() > 0.0f)
    {
        // Each axis is scaled by itself, so the proportions may change: a root of 1024 by 768 in a
        // window of 2048 by 768 gets the scale (2, 1). The test above keeps both divisors above
        // zero.
        rootObject->setScale(planar::Vector2(width / rootObject->getWidth(), height / rootObject->getHeight()));
    }
}

// Returns whether the window may close. When the close can be cancelled, a script with a handler
// decides and the answer is false; when it cannot, the script is not asked and the profile is
// saved at once.
bool UI::onWindowClose(bool canCancel)
{
    if (canCancel)
    {
        if (LuaInterface::isFunction("ui.OnWindowClose"))
        {
            // The script ends the program itself, for example after asking the player.
            callLua("ui.OnWindowClose");
            return false;
        }
        return true;
    }
    saveCurrentProfile();
    return true;
}

void UI::onFocusChanged(bool focused)
{
    vox::AudioManager* audio = vox::mainAudioManager;
    if (focused)
    {
        // The flag says that the focus loss itself suspended the audio, so only that suspension is
        // undone here.
        if (audioSuspendedOnFocusLoss && audio != nullptr)
        {
            audio->resumeAudio();
        }
        audioSuspendedOnFocusLoss = false;
    }
    else
    {
        // Audio a script suspended stays suspended when the focus comes back.
        if (audio == nullptr || audio->isSuspended())
        {
            audioSuspendedOnFocusLoss = false;
        }
        else
        {
            audio->suspendAudio();
            audioSuspendedOnFocusLoss = true;
        }
        if (primaryPointerDown)
        {
            // The release may go to another window once the focus is gone, so it is played here;
            // the coordinates are ignored by onPointerReleased. The empty touch list then sets
            // touchCount to 0 and, unless input is held back, tells the script and the camera that
            // the fingers are up.
            onPointerReleased(0.0f, 0.0f, 1);
            onTouch(harray<planar::Vector2>());
        }
        else if (touchCount > 0)
        {
            onTouch(harray<planar::Vector2>());
        }
        saveCurrentProfile();
    }
    if (tarn::activeScene != nullptr)
    {
        callHandler("OnFocusChanged", {focused});
    }
}

void UI::destroyCursorObject()
{
    if (cursorObject == nullptr)
    {
        return;
    }
    lumenui::Object* cursor = cursorObject;
    // Cleared before the script runs, so a nested call finds no cursor and returns at once.
    cursorObject = nullptr;
    if (LuaInterface::isFunction("ui.destroyCursor"))
    {
        // A script with this function takes over the destruction: the engine passes it the object
        // by its full name and does not destroy the object itself.
        executeLua("ui.destroyCursor(object.getObject(" + quoted(cursor->getFullName()) + "))");
    }
    else if (chapter != nullptr)
    {
        chapter->destroyObjects(cursor);
    }
}

// Works out the wanted cursor, rebuilds the cursor object only when the mode or the system cursor
// changed, then moves it and sets the system cursor's visibility on each call.
void UI::updateCursor()
{
    const stratum::String debugCursor = getDebugCursorObjectName();
    stratum::String wantedSystemCursor;
    updateCursorPosition();
    stratum::String wantedMode;
    if (debugCursor != "")
    {
        wantedMode = debugCursor;
    }
    else if (lumen::mainWindow != nullptr && !lumen::mainWindow->isCursorInside())
    {
        // Outside the window no cursor is wanted: the empty mode destroys the object below and
        // creates no other.
        wantedMode = "";
    }
    else
    {
        // A failure here leaves the update: the frame shows it on the error screen. Called, not compiled: this
        // runs every frame.
        harray<stratum::String> results;
        LuaInterface::callFunction(LuaInterface::mainState, "ui.getCursorMode", {}, &results);
        // The first result is the mode, the optional second the system cursor's name; what the
        // script leaves out stays "".
        if (results.size() > 0)
        {
            wantedMode = results[0];
        }
        if (results.size() > 1)
        {
            wantedSystemCursor = results[1];
        }
    }
    const bool systemCursorChanged = getIdiom() == 1 && wantedSystemCursor != systemCursorName;
    if (wantedMode != cursorMode || systemCursorChanged)
    {
        // The old object goes before the new one is made, also when only the system cursor
        // changed.
        destroyCursorObject();
        if (wantedMode != "" && rootObject != nullptr && chapter != nullptr &&
            (debugCursor != "" || LuaInterface::isFunction("ui.createCursor")))
        {
            // Scripts cannot take the engine's names, but a dataset file of the game may hold one.
            stratum::String name;
            // Repeats until the name is free among both the chapter's objects and its animators,
            // since adopting under a taken name would fail.
            do
            {
                name = lumen::generateName("tarn_cursor");
            } while (chapter->tryGetObject(name) != nullptr || chapter->tryGetAnimator(name) != nullptr);
            lumenui::Object* cursor = chapter->adopt(std::make_unique<lumenui::Container>(name));
            // The object sits right under the pointer and above everything else, so without this
            // the hit tests would find the cursor instead of what lies below it.
            cursor->setHitTest(lumenui::Object::DisabledRecursive);
            rootObject->addChild(cursor);
            cursor->setZOrder(CURSOR_Z_ORDER);
            // Stored before the script fills the object, so that it can still be destroyed at the
            // next change if the script fails. It is already adopted and in the tree, as the
            // script looks it up by name.
            cursorObject = cursor;
            if (debugCursor == "")
            {
                executeLua("ui.createCursor(" + quoted(wantedMode) + ", object.getObject(" +
                           quoted(cursor->getFullName()) + "))");
            }
            else
            {
                debugHooks->updateDebugCursors(debugUI, debugCursor, cursor);
            }
        }
        else if (wantedMode != "")
        {
            showScriptError("Unable to create " + wantedMode + " cursor UI, function ui.createCursor() doesn't exist.");
        }
        // Remembered also when it could not be made, so the failure is reported once.
        cursorMode = wantedMode;
        if (systemCursorChanged)
        {
            // Stored before the name is checked, so an unknown cursor is reported when it is first
            // asked for and not on each frame.
            systemCursorName = wantedSystemCursor;
            // "default" gives the window a null cursor, and "" changes no shape because the cursor
            // is hidden further down.
            if (systemCursorName == "default")
            {
                if (lumen::mainWindow != nullptr)
                {
                    lumen::mainWindow->setCursor(nullptr);
                }
            }
            else if (systemCursorName != "")
            {
                if (!systemCursors.hasKey(systemCursorName))
                {
                    showScriptError("Unable to set system cursor '" + systemCursorName + "', cursor not found.");
                }
                else if (lumen::mainWindow != nullptr)
                {
                    lumen::mainWindow->setCursor(systemCursors[systemCursorName].get());
                }
            }
        }
    }
    // Placed after the rebuild, so a new object appears at the pointer in the same update.
    if (cursorObject != nullptr)
    {
        const planar::Vector2 position = getCursorPosition();
        cursorObject->setX(position.x);
        cursorObject->setY(position.y);
    }
    // The system cursor shows only while the script names one: the results "hand" and "default"
    // show it, "hand" alone hides it and leaves the drawn object. A debug cursor hides it too.
    const bool visible = wantedSystemCursor != "";
    // The window is touched only on a real change and with the pointer inside it; outside, the
    // visibility stays as it was.
    if (lumen::mainWindow != nullptr && lumen::mainWindow->isCursorVisible() != visible &&
        lumen::mainWindow->isCursorInside())
    {
        lumen::mainWindow->setCursorVisible(visible);
    }
}
