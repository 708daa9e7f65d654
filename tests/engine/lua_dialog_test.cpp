// Dialogs: a dialog script walked through its sequence, replies and end; skipping; the sequence table's items and
// the errors of malformed ones.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/DialogManager.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"

namespace tarn::test
{
namespace
{

// The guard's dialog: a sequence, then two replies, then the end.
const char* const GUARD_DIALOG = "step = 0\n"
                                 "function main()\n"
                                 "  step = step + 1\n"
                                 "  if step == 1 then\n"
                                 "    dialog.sequence({'guard:Halt! Who: goes there?', 'door_open = true',\n"
                                 "                     function() note('fn') end, {give, 'key', 2}})\n"
                                 "  elseif step == 2 then\n"
                                 "    dialog.reply('Friend', 'answer = \"friend\"')\n"
                                 "    dialog.reply('Foe', 'dialog.stop()')\n"
                                 "  else\n"
                                 "    dialog.stop()\n"
                                 "  end\n"
                                 "end\n";

// Three talk lines behind a code item, then the end on the next call of main.
const char* const LINES_DIALOG = "calls = 0\n"
                                 "function main()\n"
                                 "  calls = calls + 1\n"
                                 "  if calls == 1 then\n"
                                 "    dialog.sequence({'x = 1', 'a:L1', 'b:L2', 'c:L3'})\n"
                                 "  else\n"
                                 "    dialog.stop()\n"
                                 "  end\n"
                                 "end\n";

// Runs the items a test leaves in the global nextItems as its sequence; a refused sequence goes to the global
// refusal and ends the dialog.
const char* const LONG_DIALOG = "function main()\n"
                                "  local items = nextItems\n"
                                "  _G.nextItems = nil\n"
                                "  if items == nil then dialog.stop() return end\n"
                                "  local ok, e = pcall(dialog.sequence, items)\n"
                                "  if not ok then _G.refusal = e dialog.stop() end\n"
                                "end\n";

class DialogTest : public BindingFixture
{
protected:
    DialogTest()
    {
        game.write("data/chapters/intro/dialogs/guard.dlg", GUARD_DIALOG);
        game.write("data/chapters/intro/dialogs/lines.dlg", LINES_DIALOG);
        game.write("data/chapters/intro/dialogs/idle.dlg", "function main() end\n");
        game.write("data/chapters/intro/dialogs/long.dlg", LONG_DIALOG);
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        run("journal = '' lineTime = 2 "
            "function note(text) journal = journal .. text .. ';' end "
            "function give(item, count) note('give ' .. item .. ' ' .. count) end "
            "function ui.startDialog() note('start') end "
            "function ui.endDialog() note('end') end "
            "function ui.displayDialog(speaker, text) note('say ' .. speaker .. '|' .. text) return lineTime end "
            "function ui.displayDialogReplies(replies) note('replies ' .. table.concat(replies, ',')) end");
    }

    void TearDown() override
    {
        DialogManager::stop();
        DialogManager::clearSequence();
        DialogManager::replies.clear();
        DialogManager::active = false;
        DialogManager::delay = 0.0f;
        GameFixture::TearDown();
    }

    stratum::String journal()
    {
        const stratum::String text = run("return journal");
        run("journal = ''");
        return text;
    }
};

TEST_F(DialogTest, ASequenceWalkedToItsRepliesAndEnd)
{
    const int references = referencesNamed("dialog");
    run("dialog.start('guard')");
    // The first item runs at once; the talk line keeps its text after the first colon.
    EXPECT_EQ(journal(), "start;say guard|Halt! Who: goes there?;");
    // The mirror lists the items still to run; the line shown is no longer among them.
    EXPECT_EQ(run("return table.concat(_dlg._sequence, ';')"),
              "door_open = true;<function_call>;<function_call>;__END__");
    EXPECT_EQ(run("return tostring(dialog.isActive())"), "true");
    // The line shows for its two seconds; then one item per step.
    DialogManager::update(1.0f);
    DialogManager::update(1.0f);
    EXPECT_EQ(run("return tostring(_dlg.door_open)"), "nil");
    DialogManager::update(0.1f);
    EXPECT_EQ(run("return tostring(_dlg.door_open) .. tostring(rawget(_G, 'door_open'))"), "truenil");
    DialogManager::update(0.1f);
    DialogManager::update(0.1f);
    EXPECT_EQ(journal(), "fn;give key 2;");
    EXPECT_EQ(run("return #_dlg._sequence"), "1");
    DialogManager::update(0.1f);
    EXPECT_EQ(journal(), "replies Friend,Foe;");
    EXPECT_EQ(run("return dialog.getNumReplies()"), "2");
    run("dialog.chooseReply(0.7)");
    EXPECT_EQ(journal(), "end;");
    EXPECT_EQ(run("return tostring(dialog.isActive()) .. ' ' .. tostring(_dlg)"), "false nil");
    EXPECT_EQ(referencesNamed("dialog"), references);
}

// The sequence mirror is an ordinary assignment into "_dlg": a metamethod that fails there is the script's error,
// shown, and the dialog walks on.
TEST_F(DialogTest, AFailingMetamethodOnTheSequenceMirrorIsAScriptError)
{
    run("dialog.start('guard')");
    run("rawset(_dlg, '_sequence', nil) "
        "local mt = getmetatable(_dlg) or {} "
        "mt.__newindex = function(t, k, v) if k == '_sequence' then error('mirror broke') end rawset(t, k, v) end "
        "setmetatable(_dlg, mt)");
    DialogManager::update(2.0f);
    DialogManager::update(0.1f);
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("mirror broke")) << ui->getScriptErrorMessage();
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("_dlg._sequence")) << ui->getScriptErrorMessage();
    EXPECT_EQ(run("return tostring(_dlg.door_open)"), "true");
}

// The engine asks for "_dlg" without metamethods: a guard on undefined globals does not trip when the dialog ends
// and its table is gone.
TEST_F(DialogTest, AGuardOnUndefinedGlobalsDoesNotTripWhenTheDialogEnds)
{
    run("setmetatable(_G, {__index = function(t, k) error('undefined global ' .. k, 2) end})");
    run("dialog.start('guard')");
    DialogManager::skip(-1);
    run("dialog.chooseReply(0.7)");
    EXPECT_EQ(journal(), "start;say guard|Halt! Who: goes there?;fn;give key 2;replies Friend,Foe;end;");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
    EXPECT_EQ(run("return tostring(dialog.isActive()) .. ' ' .. tostring(rawget(_G, '_dlg'))"), "false nil");
    run("setmetatable(_G, nil)");
}

// While an item runs, "_dlg._sequence" holds exactly the items still pending after it, in order, and nothing else;
// so between steps. The same whether the items are walked step by step or skipped.
TEST_F(DialogTest, TheMirrorHoldsThePendingItemsWhileEachRuns)
{
    game.write(
        "data/chapters/intro/dialogs/mirror.dlg",
        "function seen() note(#_dlg._sequence .. '=' .. table.concat(_dlg._sequence, ',')) end\n"
        "n = 0\n"
        "function main()\n"
        "  n = n + 1\n"
        "  if n == 1 then dialog.sequence({'seen()', 'a:L1', {seen}, 'b:L2', seen}) else seen() dialog.stop() end\n"
        "end\n");
    for (const bool skipped : {false, true})
    {
        SCOPED_TRACE(skipped ? "skipped" : "walked");
        run("journal = ''");
        run("dialog.start('mirror')");
        EXPECT_EQ(journal(), "start;5=a:L1,<function_call>,b:L2,<function_call>,__END__;");
        if (skipped)
        {
            run("dialog.skipSequence()");
            EXPECT_EQ(journal(), "3=b:L2,<function_call>,__END__;1=__END__;0=;end;");
            continue;
        }
        DialogManager::update(0.0f);
        EXPECT_EQ(journal(), "say a|L1;");
        EXPECT_EQ(run("return #_dlg._sequence .. '=' .. table.concat(_dlg._sequence, ',')"),
                  "4=<function_call>,b:L2,<function_call>,__END__");
        DialogManager::update(2.0f);
        DialogManager::update(0.0f);
        EXPECT_EQ(journal(), "3=b:L2,<function_call>,__END__;");
        DialogManager::update(0.0f);
        EXPECT_EQ(journal(), "say b|L2;");
        DialogManager::update(2.0f);
        DialogManager::update(0.0f);
        DialogManager::update(0.0f);
        EXPECT_EQ(journal(), "1=__END__;0=;end;");
        EXPECT_EQ(run("return tostring(dialog.isActive())"), "false");
    }
}

TEST_F(DialogTest, SkippingRunsItemsWithoutShowingThem)
{
    run("dialog.start('lines')");
    EXPECT_EQ(journal(), "start;");
    // Skipping stops once fewer than two talk lines are pending; the third shows at the next step.
    run("dialog.skipSequence(2)");
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(run("return table.concat(_dlg._sequence, ';')"), "c:L3;__END__");
    DialogManager::update(0.1f);
    EXPECT_EQ(journal(), "say c|L3;");
    // A line the UI shows without a time waits until it is skipped.
    run("dialog.stop(); calls = nil; lineTime = 0; dialog.start('lines')");
    DialogManager::update(0.1f);
    EXPECT_EQ(journal(), "end;start;say a|L1;");
    DialogManager::update(1000.0f);
    DialogManager::update(1000.0f);
    EXPECT_EQ(journal(), "");
    run("dialog.skip()");
    EXPECT_EQ(journal(), "say b|L2;");
    // Without a count everything runs, the end item and main's stop included.
    run("dialog.skipSequence()");
    EXPECT_EQ(journal(), "end;");
    EXPECT_EQ(run("return tostring(dialog.isActive())"), "false");
}

TEST_F(DialogTest, MalformedSequencesAndMisuseRaiseScriptErrors)
{
    const int references = referencesNamed("dialog");
    run("dialog.start('guard')");
    DialogManager::advance();
    DialogManager::advance();
    DialogManager::advance();
    DialogManager::advance();
    DialogManager::advance();
    ASSERT_EQ(run("return dialog.getNumReplies()"), "2");
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"dialog.sequence({function() end, {'notafunction'}})",
         "Error definining sequence item as table, first indexed item must be the callback function, the rest are "
         "parameters"},
        {"dialog.sequence({{give, 'a'}, true})", "Invalid sequence element type: 'boolean'"},
        {"dialog.sequence('talk:line')", "dialog.sequence expects a table of sequence items, got string"},
        {"dialog.sequence({'a:b'})",
         "[DialogManager:319] DialogManager::sequence: can't execute sequence, one or more replies already set"},
        {"dialog.chooseReply(-1)", "[DialogManager:288] DialogManager's reply index out of range"},
        {"dialog.chooseReply(2)", "[DialogManager:288] DialogManager's reply index out of range"},
        {"dialog.chooseReply(1e20)", "[DialogManager:288] DialogManager's reply index out of range"},
        {"dialog.chooseReply(-1e20)", "[DialogManager:288] DialogManager's reply index out of range"},
        {"dialog.chooseReply(0/0)", "[DialogManager:288] DialogManager's reply index out of range"},
        {"dialog.chooseReply()", "Error calling chooseReply(number) with 0 arguments, function expects 1 argument."},
        {"dialog.reply('a')", "Error calling reply(string, string) with 1 arguments, function expects 2 arguments."},
        {"dialog.start('nosuch')", "Dialog file 'nosuch' (data/chapters/intro/dialogs/nosuch.dlg) not found!"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(failureOf(c.code), c.error) << c.code;
    }
    // The items built before a malformed one were released with their references.
    EXPECT_EQ(referencesNamed("dialog"), references);
    run("dialog.stop()");
    EXPECT_EQ(failureOf("dialog.reply('a', 'b')"),
              "[DialogManager:307] DialogManager::addReply: unable to add reply, dialog manager isn't active!");
    EXPECT_EQ(failureOf("dialog.sequence({'a:b'})"),
              "[DialogManager:317] DialogManager::sequence: can't execute sequence, dialog manager isn't active!");
    EXPECT_EQ(failureOf("dialog.start('idle')"), "[DialogManager:186] DialogManager: main function should either set "
                                                 "replies, set a sequence or end the Dialog");
}

TEST_F(DialogTest, AnEndInTheMiddleEndsTheSequenceThere)
{
    game.write("data/chapters/intro/dialogs/short.dlg",
               "n = 0 function main() n = n + 1 if n == 1 then "
               "dialog.sequence({'note(\"one\")', '__END__', 'note(\"never\")'}) else dialog.stop() end end\n");
    run("dialog.start('short')");
    DialogManager::update(0.0f);
    DialogManager::update(0.0f);
    EXPECT_EQ(journal(), "start;one;end;");
    EXPECT_TRUE(DialogManager::sequenceItems.empty());
    // A second start while one runs does nothing.
    run("dialog.start('lines'); dialog.start('guard')");
    EXPECT_EQ(journal(), "start;");
}

// A sequence holds at most DialogManager::MAX_SEQUENCE_ITEMS items, refused whole past that; one of that many runs.
TEST_F(DialogTest, ASequenceLongerThanTheBoundIsRefused)
{
    const stratum::String bound(DialogManager::MAX_SEQUENCE_ITEMS);
    run("nextItems = {} for i = 1, " + bound + " + 1 do nextItems[i] = 'a:L' end dialog.start('long')");
    ASSERT_EQ(run("return tostring(refusal)"),
              "dialog.sequence(): a sequence holds at most " + bound + " items; this one holds more.");
    EXPECT_EQ(journal(), "start;end;");
    EXPECT_EQ(run("return tostring(dialog.isActive())"), "false");
    EXPECT_TRUE(DialogManager::sequenceItems.empty());

    run("refusal = nil nextItems = {} for i = 1, " + bound + " do nextItems[i] = 'a:L' end dialog.start('long')");
    // The first line shows; the rest and the end item are pending.
    EXPECT_EQ(run("return tostring(refusal) .. ' ' .. #_dlg._sequence"), "nil " + bound);
    run("dialog.skipSequence()");
    EXPECT_EQ(run("return tostring(dialog.isActive())"), "false");
}

} // namespace
} // namespace tarn::test
