// The script table "nimbra": its five functions, the object arguments and the error texts scripts see.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/lua/LuaInterface.h"
#include "game/NimbraLua.h"
#include "tests/game/NimbraFixture.h"
#include "ui/Animator.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"

namespace
{

using tarn::test::NimbraFixture;

// Runs each script call inside a protected Lua function and compares what comes back as text, so
// one test body can go through many failing calls. The engine has to be started before the table
// is registered, because the Lua state comes with it.
class NimbraLuaTest : public NimbraFixture
{
protected:
    void startTable(const stratum::String& gameId = "P")
    {
        startCatalogue(gameId);
        // Registered again for each test, after start(). The functions then work on the catalogue
        // that startCatalogue() has just read.
        nimbra::registerLuaTable();
    }

    // The error text a protected run of the call (Lua source) gives; "" when it succeeds.
    stratum::String errorOf(const stratum::String& call)
    {
        // The call is pasted into the chunk as source, so quotes and braces in it must be valid
        // Lua. A successful call and an error with an empty text both give "".
        return run("local ok, e = pcall(function() " + call + " end) return ok and '' or tostring(e)");
    }
};

TEST_F(NimbraLuaTest, TheTableHoldsFiveFunctionsAndLeavesTheStackAlone)
{
    // Only the engine is started; registration needs no catalogue.
    start();
    const int top = lua_gettop(LuaInterface::mainState);
    // A script value already under the global name must give way to the table; were the string
    // left in place, pairs() below would fail on it.
    run("nimbra = 'old'");
    nimbra::registerLuaTable();
    EXPECT_EQ(lua_gettop(LuaInterface::mainState), top);
    // pairs() visits keys in no fixed order, so the names are sorted before they are joined. The
    // values' types are listed too, which catches an entry that exists but cannot be called.
    EXPECT_EQ(run("local names = {} for k, v in pairs(nimbra) do names[#names + 1] = k .. ':' .. type(v) end "
                  "table.sort(names) return table.concat(names, ',')"),
              "createMoreGamesScreen:function,destroyMoreGamesScreen:function,getRateLink:function,"
              "rateApp:function,showMoreGamesScreen:function");
}

TEST_F(NimbraLuaTest, ObjectArgumentsThatNameNoObjectRaiseTheirErrors)
{
    startTable();
    struct Case
    {
        const char* arguments;
        const char* error;
    };
    // Only strings and tables count as references: a bare 5 is refused by type, although Lua would
    // convert it to a string. Inside a table, __name = 5 is taken as the name '5' and fails later,
    // at the look-up. A __name supplied by an __index metamethod does not count, so that table is
    // invalid. The '100%d' row proves that a percent sign in a name reaches the message unchanged.
    const Case cases[] = {
        {"", "nimbra.createMoreGamesScreen(): function can only be called with one object table/string argument"},
        {"5", "C++ interface: Unable to convert number to BaseObject instance at stack index 1. Objects should be "
              "referenced as strings or object tables"},
        {"true", "C++ interface: Unable to convert boolean to BaseObject instance at stack index 1. Objects should be "
                 "referenced as strings or object tables"},
        {"nil", "C++ interface: Unable to convert nil to BaseObject instance at stack index 1. Objects should be "
                "referenced as strings or object tables"},
        {"{}", "C++ interface: Unable to convert table to BaseObject instance at stack index 1. The provided object "
               "table is invalid."},
        {"{__name = {}}", "C++ interface: Unable to convert table to BaseObject instance at stack index 1. The "
                          "provided object table is invalid."},
        {"setmetatable({}, {__index = function() return 'ui.root' end})",
         "C++ interface: Unable to convert table to BaseObject instance at stack index 1. The provided object table "
         "is invalid."},
        {"{__name = 5}", "Unable to get object '5', full object name must be provided."},
        {"'root'", "Unable to get object 'root', full object name must be provided."},
        {"'100%d'", "Unable to get object '100%d', full object name must be provided."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen(" + stratum::String(c.arguments) + ")"), c.error)
            << c.arguments;
    }
    // A dataset that does not exist and a name that is neither object nor animator carry the framework's texts.
    const stratum::String noDataset = tarn::test::thrownMessage([] { lumenui::getDatasetByName("nowhere"); });
    // The part before the dot is looked up as a dataset first, and the framework's own message
    // follows the name that was asked for.
    EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen('nowhere.root')"),
              "Unable to get object 'nowhere.root', " + noDataset);
    // Everything before the last dot names the dataset.
    const stratum::String dottedDataset = tarn::test::thrownMessage([] { lumenui::getDatasetByName("ui.root"); });
    EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen('ui.root.x')"),
              "Unable to get object 'ui.root.x', " + dottedDataset);
    const stratum::String noAnimator =
        tarn::test::thrownMessage([] { lumenui::getDatasetByName("ui")->getAnimator("ghost"); });
    // When the dataset exists but has no such object, the name is tried as an animator. The
    // animator look-up's message then arrives alone, without the "Unable to get object" opening of
    // the cases above.
    EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen('ui.ghost')"), noAnimator);
    // An animator is found but is no place for a screen.
    EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen('intro.slide')"),
              "nimbra.createMoreGamesScreen(): 'intro.slide' is an animator, the More-Games screen needs an object as "
              "its parent");
    // None of the refused calls may leave a screen behind, or a later create would only log.
    EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
}

// The table's errors are their texts alone, on whatever line the call stands: the argument checks, the object look-ups
// and the library's own exceptions.
TEST_F(NimbraLuaTest, ErrorsCarryNoPosition)
{
    // This layout has a single object and none of the named parts, so creating the screen throws.
    // That gives the last call in the list an exception from the library itself.
    game.write("data/nimbra/system/more-games/more_games.gui",
               "<Dataset><Object type=\"ImageBox\" name=\"r\"/></Dataset>\n");
    startTable();
    for (const char* call : {"nimbra.createMoreGamesScreen()", "nimbra.createMoreGamesScreen('root')",
                             "nimbra.createMoreGamesScreen('intro.slide')", "nimbra.createMoreGamesScreen('ui.root')"})
    {
        // The two line breaks put the call on the chunk's third line, while errorOf() keeps it on
        // the first. A position added by Lua would start with "[string" and differ between the two
        // runs.
        const stratum::String text = run(stratum::String("local ok, e = pcall(function()\n\n ") + call +
                                         " end) return tostring(e)");
        EXPECT_FALSE(text.contains("[string")) << text;
        // This also fails when a call raises nothing: e would be nil and read "nil", against ""
        // from errorOf().
        EXPECT_EQ(text, errorOf(call));
    }
}

TEST_F(NimbraLuaTest, TheRootByNameOrByItsObjectTableGetsTheScreen)
{
    startTable();
    // Three ways to name the same object: its full name, the table the script interface returns,
    // and a handmade table holding only __name.
    for (const char* argument : {"'ui.root'", "object.getObject('ui.root')", "{__name = 'ui.root'}"})
    {
        // Arguments after the first are ignored; only a missing first one is an error.
        EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen(" + stratum::String(argument) + ", 'ignored', 3)"), "")
            << argument;
        ASSERT_NE(nimbra::moreGamesScreen, nullptr) << argument;
        EXPECT_EQ(nimbra::moreGamesScreen->getParent(), ui->getRootObject());
        // A second call only logs.
        EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen(" + stratum::String(argument) + ")"), "");
        EXPECT_EQ(errorOf("nimbra.showMoreGamesScreen(1, 2)"), "");
        EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
        EXPECT_EQ(errorOf("nimbra.destroyMoreGamesScreen()"), "");
        // The pointer must be null again here, otherwise the next round's create would only log
        // and test nothing.
        EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
    }
    // Checked once after the loop, since the second create of each round writes the same line.
    EXPECT_TRUE(logged("[nimbra] ERROR: More-Games Screen already exists!"));
    // Without a screen the library only logs.
    EXPECT_EQ(errorOf("nimbra.destroyMoreGamesScreen()"), "");
    EXPECT_EQ(errorOf("nimbra.showMoreGamesScreen()"), "");
    EXPECT_TRUE(logged("[nimbra] ERROR: More-Games Screen does not exist!"));
}

TEST_F(NimbraLuaTest, AnEngineExceptionBecomesAScriptErrorWithItsMessage)
{
    game.write("data/nimbra/system/more-games/more_games.gui",
               "<Dataset><Object type=\"ImageBox\" name=\"r\"/></Dataset>\n");
    startTable();
    // The expected text comes from the same failure raised directly in C++, so the test holds
    // whatever the wording is.
    const stratum::String expected =
        tarn::test::thrownMessage([this] { nimbra::createMoreGamesScreen(ui->getRootObject()); });
    // errorOf() gives "" for success, so an empty expectation would let the next check pass
    // without any exception.
    ASSERT_NE(expected, "");
    // This is the second failed attempt. It throws again only because the first left no screen
    // registered; with one registered, the call would log and succeed.
    EXPECT_EQ(errorOf("nimbra.createMoreGamesScreen('ui.root')"), expected);
    EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
    // The script goes on after a protected call.
    EXPECT_EQ(run("local ok = pcall(nimbra.createMoreGamesScreen, 'ui.root') return tostring(ok)"), "false");
}

TEST_F(NimbraLuaTest, TheRateLinkIsAStringAndRateAppOpensItOrOnlyLogs)
{
    // Written before the catalogue is read, because init() collects the game folders. N has a
    // store address but no rate address.
    addGame("N", "[g]\nUrlStore:https://store.example/N\n");
    startTable();
    EXPECT_EQ(run("return nimbra.getRateLink()"), "https://rate.example/P");
    EXPECT_EQ(errorOf("nimbra.rateApp('extra')"), "");
    EXPECT_EQ(opened, std::vector<std::string>{"https://rate.example/P"});

    // The catalogue is replaced while the Lua table stays registered, so the functions must read
    // the current game at each call and not keep one from registration.
    nimbra::destroy();
    nimbra::init("N", "data/nimbra/system", "data/nimbra/games/set/games");
    // A game without a rate address gives an empty string, not nil: type, colon and empty value
    // join to "string:".
    EXPECT_EQ(run("return type(nimbra.getRateLink()) .. ':' .. nimbra.getRateLink()"), "string:");
    EXPECT_EQ(errorOf("nimbra.rateApp()"), "");
    // Still the one address opened for P; the call for N added nothing.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(logged("[nimbra] ERROR: The current game 'N' does not have a Rate-Me URL defined!"));
}

} // namespace
