// UI's answers to game events: items, achievements, scene changes, pause and dialogs.
#include "engine/ui/UI.h"
#include "engine/ui/UI_Shared.h"

#include <algorithm>
#include <cstdio>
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

// The name of the held item, "" while nothing is held. The input side reads it on a release to
// choose between dropping the item, keeping it and reporting a failed use.
stratum::String UI::getSelectedItem()
{
    return selectedItem;
}

void UI::setSelectedItem(const stratum::String& name)
{
    selectedItem = name;
    // Setting the item, even to the name it already has, withdraws a failed use that is still
    // pending. With "key" released over the scene, a click handler that sets "key" again keeps it
    // held and onUseItemFail is not called.
    deselectPending = false;
}

void UI::onAchievementProgressChanged(const stratum::String& id, float progress)
{
    callHandler("OnAchievementProgressChanged", {id, static_cast<double>(progress)});
}

void UI::onAchievementUnlocked(const stratum::String& id)
{
    // Tested before the call so that an unlock without a handler leaves its own log line. The game
    // goes on, where the missing dialog functions below raise the error screen.
    if (!LuaInterface::isFunction("ui.OnAchievementUnlocked"))
    {
        log("WARNING: Unlocked an achievement but unable to notify UI since lua function ui.OnAchievementUnlocked() "
            "is not defined");
        return;
    }
    callHandler("OnAchievementUnlocked", {id});
}

void UI::reservedHook() {}

void UI::onUseItemFail(const stratum::String& item)
{
    callHandler("OnUseItemFail", {item});
}

void UI::onItemAdded(const stratum::String& item)
{
    callHandler("OnItemAdded", {item});
}

void UI::onItemRemoved(const stratum::String& item)
{
    callHandler("OnItemRemoved", {item});
}

// The script hears of the reset while the debug records of the scene still stand; they are cleared
// once its handler has returned.
void UI::onSceneResetting()
{
    callHandler("OnSceneResetting");
    clearDebugSceneRecords();
}

void UI::onSceneReset()
{
    // The handler goes first, so the refresh meets the scene with the handler's changes already
    // made.
    callHandler("OnSceneReset");
    refreshDebugSceneRecords();
}

void UI::onSceneTransitionBegan(const stratum::String& sceneName, const stratum::String& transitionName, float duration)
{
    callHandler("OnSceneTransitionBegan", {sceneName, transitionName, static_cast<double>(duration)});
}

// Returns the first result of ui.OnSceneChanging as the redirect, or "" when the function is
// missing or returns nothing.
stratum::String UI::onSceneChanging(const stratum::String& target)
{
    stratum::String redirect;
    if (LuaInterface::isFunction("ui.OnSceneChanging"))
    {
        // The name is taken while the old scene is still the active one; onSceneChanged passes it
        // on beside the name of the new scene.
        previousScene = tarn::getActiveSceneName();
        harray<stratum::String> results;
        callLua("ui.OnSceneChanging", {target, previousScene}, &results);
        if (results.size() > 0)
        {
            redirect = results[0];
        }
    }
    // The new scene records its own names.
    clearDebugSceneRecords();
    return redirect;
}

void UI::onSceneChanged()
{
    callHandler("OnSceneChanged", {tarn::getActiveSceneName(), previousScene});
    refreshDebugSceneRecords();
}

void UI::clearDebugSceneRecords()
{
    if (tarn::debugSceneRecords != nullptr && isDebugModeEnabled())
    {
        tarn::debugSceneRecords->clear();
    }
}

void UI::refreshDebugSceneRecords()
{
    // Unlike the clearing, this does not ask for debug mode: the callback being set decides.
    if (tarn::debugSceneRecords != nullptr && tarn::debugSceneRecords->onSceneRefreshed)
    {
        tarn::debugSceneRecords->onSceneRefreshed();
    }
}

void UI::onSceneTransitionEnded()
{
    callHandler("OnSceneTransitionEnded");
}

void UI::onChapterLoaded(Chapter*) {}

void UI::onSceneActivating()
{
    callHandler("OnSceneActivating", {tarn::getActiveSceneName()});
}

void UI::onSceneActivated()
{
    callHandler("OnSceneActivated", {tarn::getActiveSceneName()});
}

void UI::onGamePaused()
{
    callHandler("OnGamePaused");
}

void UI::onGameUnpaused()
{
    callHandler("OnGameUnpaused");
}

void UI::startDialog()
{
    callHandler("startDialog");
}

void UI::endDialog()
{
    // A missing function is a script error here, while startDialog leaves that case to
    // callHandler.
    if (!LuaInterface::isFunction("ui.endDialog"))
    {
        showScriptError("ui.endDialog() not implemented!");
        return;
    }
    callHandler("endDialog");
}

void UI::displayDialogReplies(const harray<stratum::String>& replies)
{
    if (!LuaInterface::isFunction("ui.displayDialogReplies"))
    {
        showScriptError("ui.displayDialogReplies() not implemented!");
        return;
    }
    callLua("ui.displayDialogReplies", {replies});
}

// Returns the seconds the script gave for the line. A missing function or a wrong number of
// results is reported and answered with untilSkipped, the largest finite float.
float UI::displayDialog(const stratum::String& speaker, const stratum::String& text)
{
    const float untilSkipped = 3.4028235e38f;
    if (!LuaInterface::isFunction("ui.displayDialog"))
    {
        showScriptError("ui.displayDialog() not implemented!");
        return untilSkipped;
    }
    harray<stratum::String> results;
    callLua("ui.displayDialog", {speaker, text}, &results);
    // No result and two or more are both refused, so results[0] below exists.
    if (results.size() != 1)
    {
        showScriptError(stratum::format("ui.displayDialog() must return only 1 float value, got %d", results.size()));
        return untilSkipped;
    }
    // The result comes back as text, so "2.5" is parsed to 2.5 seconds. The zero gives the
    // variable a defined value before scanFloat sees the text.
    float seconds = 0.0f;
    stratum::scanFloat(results[0].c_str(), seconds);
    return seconds;
}
