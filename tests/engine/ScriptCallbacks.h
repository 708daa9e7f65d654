// Every kind of engine callback that runs script, each made to call the script function wreck(): the rows of the
// tables in which a callback destroys or unloads what it runs in. A new callback gets a row here.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "base/hstring.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/ui/UI.h"
#include "tests/base/TempFolder.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{

struct ScriptCallback
{
    const char* callback;
    const char* install; // Lua: makes the callback call wreck()
    std::function<void(UI*)> fire;
    const char* scene = "intro.hall"; // active once the frames after the call have run, unless wreck() switched
};

inline void runFrames(int count)
{
    for (int frame = 0; frame < count; ++frame)
    {
        tarn::eventDelegate.onUpdate(0.05f);
    }
}

// Two chapters that fail to load: "cellar", whose initChapter raises, and "attic", whose dataset file names one object
// twice (the load takes back the first). Each has the scene "room".
inline void writeChaptersThatFailToLoad(TempFolder& game)
{
    game.write("data/chapters/cellar/cellar.datadef", "<Dataset/>\n");
    game.write("data/chapters/cellar/scenes/room.scene", "entered = true\n");
    game.write("data/chapters/cellar/lib/init.lua", "function initChapter() error('the cellar is flooded') end\n");
    game.write("data/chapters/attic/attic.datadef",
               "<Dataset><Object type=\"ImageBox\" name=\"beam\"/><Object type=\"ImageBox\" name=\"beam\"/>"
               "</Dataset>\n");
    game.write("data/chapters/attic/scenes/room.scene", "entered = true\n");
}

// The scene "intro.den" and the dialog "wreck" the rows use, written before the game starts. The dialog's main, code
// items, function items and reply call own() (wreck() or nothing, as the row sets).
inline void writeScriptCallbackFiles(TempFolder& game)
{
    game.write("data/chapters/intro/scenes/den.scene", "function OnActivate() entered = true end\n");
    game.write("data/chapters/intro/dialogs/wreck.dlg",
               "n = 0\n"
               "function main()\n"
               "  n = n + 1 own()\n"
               "  if n == 1 then dialog.sequence({'guard:hello', 'own()', function() own() end})\n"
               "  elseif n == 2 then dialog.reply('go', 'own()')\n"
               "  else dialog.stop() end\n"
               "end\n");
}

// The rows; run runs Lua and gives its first result as text. Strict: the dialog rows check that each step of the
// dialog was reached, which holds while wreck() leaves the scene alone.
inline std::vector<ScriptCallback> scriptCallbacks(const std::function<stratum::String(const stratum::String&)>& run,
                                                   bool strict)
{
    const auto talk = [run, strict](UI*)
    {
        run("dialog.start('wreck')");
        runFrames(10);
        if (strict)
        {
            EXPECT_EQ(run("return dialog.getNumReplies()"), "1");
            run("dialog.chooseReply(0)");
            EXPECT_EQ(run("return tostring(dialog.isActive())"), "false");
        }
        else
        {
            run("if dialog.isActive() and dialog.getNumReplies() == 1 then dialog.chooseReply(0) end");
        }
    };
    return {
        {"event handler", "object.assignEvent('intro.box', 'Click', 'wreck()')",
         [](UI*)
         {
             lumenui::findDataset("intro")->getObject("box")->triggerEvent(lumenui::Event::Click);
             lumenui::processEvents();
         }},
        {"custom animator function",
         "armed = false function spin(name, t) if armed then wreck() end return 1 end "
         "object.create('MoverX', 'spinner', 'intro.box', {custom_func = 'spin', periods = -1}) armed = true",
         [](UI*) { lumenui::update(0.1f); }},
        {"scene handler OnUpdate", "intro.hall.OnUpdate = function() wreck() end", [](UI* ui) { ui->update(0.1f); }},
        {"ui.update", "function ui.update() wreck() end", [](UI* ui) { ui->update(0.1f); }},
        {"message-box builder", "function ui.createMessageBox(root, kind, params) wreck() end",
         [](UI* ui) { ui->enqueue("info", {{"text", "hello"}}); }},
        {"message-box button", "ui.messageBox({text = 'hello', ok_button = 'wreck()'})",
         [](UI* ui)
         {
             // The default box's one button, found by its handler.
             for (const auto& [name, object] : ui->getChapter()->getObjects())
             {
                 if (name.startsWith("msgbox_ok_button"))
                 {
                     object->triggerEvent(lumenui::Event::Click);
                 }
             }
             lumenui::processEvents();
         }},
        // A switch to another chapter: its loading screen begins, shows progress and ends while the chapters change.
        {"chapter loading handlers",
         "function ui.OnBeginLoading(name) wreck() end function ui.OnUpdateLoading(progress) wreck() end "
         "function ui.OnFinishLoading(name) wreck() end",
         [](UI*)
         {
             tarn::switchScene("my-chapter.room", "", 0.0f, "");
             runFrames(3);
         },
         "my-chapter.room"},
        // A switch inside the chapter: the in-game loading screen.
        {"in-game loading handlers",
         "function ui.OnBeginInGameLoading(from, to, effect) wreck() end "
         "function ui.OnUpdateLoading(progress) wreck() end function ui.OnFinishInGameLoading() wreck() end",
         [](UI*)
         {
             tarn::switchScene("intro.den", "", 0.0f, "");
             runFrames(3);
         },
         "intro.den"},
        {"dialog's own functions",
         "function own() wreck() end function ui.startDialog() end function ui.displayDialog(speaker, text) return 0.1 end "
         "function ui.displayDialogReplies(replies) end function ui.endDialog() end",
         talk},
        {"dialog display callbacks",
         "function own() end function ui.startDialog() wreck() end "
         "function ui.displayDialog(speaker, text) wreck() return 0.1 end "
         "function ui.displayDialogReplies(replies) wreck() end function ui.endDialog() wreck() end",
         talk},
    };
}

} // namespace tarn::test
