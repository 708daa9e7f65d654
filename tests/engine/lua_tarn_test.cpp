// The script table "tarn": its version, logging, localisation, the mode flags and delayed calls.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaFixture.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/lua/LuaReferences.h"
#include "engine/lua/bindings/lua_tarn.h"
#include "engine/objects/DelayedCall.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

struct Case
{
    const char* code;
    const char* expected;
};

class TestDataset : public lumenui::Dataset
{
public:
    explicit TestDataset(const stratum::String& name) : Dataset("", name) { loaded = true; }
};

lumenui::Object* delayedCallParent = nullptr;

// later(...) makes a delayed call under the test's parent, as the scene namespace does under a scene root.
int later(lua_State* L)
{
    lua_tarn::createDelayedCall(L, delayedCallParent, nullptr);
    return 0;
}

class ModeController : public LuaInterface::Controller
{
public:
    bool isDebugMode() const override { return true; }
    bool isDeveloperMode() const override { return false; }
    void setLuaCallStart(unsigned int) override {}
    void addLuaTime() override {}
};

class TarnNamespaceTest : public LuaFixture
{
protected:
    void SetUp() override
    {
        lumenui::init();
        start();
        dataset = new TestDataset("game");
        parent = new lumenui::Object("root");
        dataset->registerObjects(parent);
        delayedCallParent = parent;
        LuaInterface::registerFunction(later, "later");
    }

    void TearDown() override
    {
        // The datasets go first: their delayed calls release their references in the live state.
        lumenui::destroy();
        lumenui::setLocalization("");
        delayedCallParent = nullptr;
        LuaFixture::TearDown();
    }

    // Advances the parent's tree by steps of dt, running the queued handlers after each.
    void advance(int steps, float dt)
    {
        for (int i = 0; i < steps; ++i)
        {
            parent->update(dt);
            dataset->processEvents();
        }
    }

    int pendingCalls() const
    {
        int count = 0;
        for (lumenui::BaseObject* child : parent->getChildren())
        {
            count += dynamic_cast<DelayedCall*>(child) != nullptr ? 1 : 0;
        }
        return count;
    }

    static int delayedCallReferences()
    {
        int count = 0;
        for (const auto& [id, name] : LuaInterface::luaRefMap)
        {
            count += name.startsWith("_delayedCall") ? 1 : 0;
        }
        return count;
    }

    TestDataset* dataset = nullptr;
    lumenui::Object* parent = nullptr;
};

TEST_F(TarnNamespaceTest, VersionLocalisationAndLog)
{
    EXPECT_EQ(run("return type(tarn.version) .. ' ' .. tarn.version"), "string 3.7.4");
    run("tarn.setLocalization('de')");
    EXPECT_EQ(run("return tarn.getLocalization()"), "de");
    log.clear();
    run("tarn.log('door', {1}, nil)");
    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_EQ(log.lines()[0], "[scripting] door");
    EXPECT_TRUE(log.lines()[1].startsWith("[scripting] {")) << log.lines()[1];
    EXPECT_EQ(log.lines()[2], "[scripting] nil");
    const Case errors[] = {
        {"tarn.setLocalization()",
         "Error calling setLocalization(string) with 0 arguments, function expects 1 argument."},
        {"tarn.setLocalization(1, 2)",
         "Error calling setLocalization(string) with 2 arguments, function expects 1 argument."},
        {"tarn.setLocalization(true)",
         "Error calling setLocalization(string), passed argument 1 as a boolean, expected string"},
    };
    for (const Case& c : errors)
    {
        EXPECT_EQ(errorOf(c.code), c.expected) << c.code;
    }
}

// Any name is a locale, but one that could lead out of the texts folder or is longer than a file name: that one is a
// script error that changes nothing and quotes the name in part.
TEST_F(TarnNamespaceTest, SetLocalizationTakesAnyNameThatStaysInItsFolder)
{
    for (const std::string& name : {std::string("de"), std::string("zh.Hans"), std::string("sr@latin"),
                                    std::string("en US"), std::string("it's"), std::string(255, 'a'), std::string()})
    {
        run("tarn.setLocalization(" + LuaInterface::toStringLiteral(name) + ")");
        EXPECT_EQ(run("return tarn.getLocalization()"), name);
    }
    run("tarn.setLocalization('de')");
    for (const char* code :
         {"tarn.setLocalization('../de')", "tarn.setLocalization('de/x')", "tarn.setLocalization('a\\\\b')",
          "tarn.setLocalization('..')", "tarn.setLocalization('de\\0x')",
          "tarn.setLocalization(string.rep('a', 1048576) .. '/')",
          // No texts folder has so long a name; every lookup would build its paths with it.
          "tarn.setLocalization(string.rep('a', 256))", "tarn.setLocalization(string.rep('a', 10485760))"})
    {
        SCOPED_TRACE(code);
        log.clear();
        const stratum::String error = errorOf(code);
        EXPECT_TRUE(error.contains("is no locale name: a locale names a folder, at most 255 bytes, without '/', "
                                   "'\\', '..' or a NUL byte"))
            << error;
        EXPECT_LT(error.size(), 200u);
        EXPECT_EQ(run("return tarn.getLocalization()"), "de");
        for (const stratum::String& line : log.lines())
        {
            EXPECT_LT(line.size(), 1000u) << "the log quotes the name in part";
        }
    }
}

TEST_F(TarnNamespaceTest, ModeFlagsWarnWithoutTheUiController)
{
    log.clear();
    EXPECT_EQ(run("return tostring(tarn.isDebugModeEnabled()) .. tostring(tarn.isDeveloperModeEnabled())"),
              "falsefalse");
    EXPECT_TRUE(log.lines().contains("[tarn] WARNING: isDebugModeEnabled() failed, tarn 'ui' is NULL"));
    EXPECT_TRUE(log.lines().contains("[tarn] WARNING: isDeveloperModeEnabled() failed, tarn 'ui' is NULL"));
    ModeController controller;
    LuaInterface::setController(&controller);
    EXPECT_EQ(run("return tostring(tarn.isDebugModeEnabled()) .. tostring(tarn.isDeveloperModeEnabled())"),
              "truefalse");
    LuaInterface::setController(nullptr);
}

TEST_F(TarnNamespaceTest, DelayedFunctionFiresWithItsArgumentsAfterItsDelayAndNotBefore)
{
    const int referencesBefore = delayedCallReferences();
    run("got = nil; later(function(a, b, c) got = a .. b .. tostring(c) end, 0.5, 'x', 'y', nil)");
    EXPECT_EQ(pendingCalls(), 1);
    advance(4, 0.1f);
    EXPECT_EQ(run("return got"), "nil");
    advance(1, 0.11f);
    EXPECT_EQ(run("return got"), "xynil");
    // Fired once, then removed with its references.
    EXPECT_EQ(pendingCalls(), 0);
    run("got = nil");
    advance(10, 0.1f);
    EXPECT_EQ(run("return got"), "nil");
    EXPECT_EQ(delayedCallReferences(), referencesBefore);
}

TEST_F(TarnNamespaceTest, DelayedCodeRunsOnTheNextUpdateWithoutDelay)
{
    run("hits = 0; later('hits = hits + 1', 0); later(\"hits = hits + 10\", '0.25')");
    EXPECT_EQ(run("return hits"), "0");
    advance(1, 0.02f);
    EXPECT_EQ(run("return hits"), "1");
    advance(20, 0.02f);
    EXPECT_EQ(run("return hits"), "11");
    EXPECT_EQ(pendingCalls(), 0);
}

TEST_F(TarnNamespaceTest, DelayedCallDestroyedBeforeItFiresReleasesEverything)
{
    const int referencesBefore = delayedCallReferences();
    run("fired = false; later(function(t) fired = true end, 0.1, {})");
    ASSERT_EQ(pendingCalls(), 1);
    EXPECT_EQ(delayedCallReferences(), referencesBefore + 2);
    // Due, queued, and then destroyed with its parent's children before the queue runs.
    parent->update(0.2f);
    parent->destroyChildren();
    dataset->processEvents();
    EXPECT_EQ(run("return fired"), "false");
    EXPECT_EQ(delayedCallReferences(), referencesBefore);
}

TEST_F(TarnNamespaceTest, DelayedCallArgumentErrors)
{
    const char* const usage = "error calling delayedCall(), must be called with either a string or a function "
                              "argument, folowed by a float delay";
    for (const char* code : {"later(function() end)", "later()", "later({}, 1)", "later(true, 1)",
                             "later('x = 1', 'soon')", "later(function() end, nil, 1)"})
    {
        EXPECT_EQ(errorOf(code), usage) << code;
    }
    EXPECT_EQ(pendingCalls(), 0);
}

// The scripts of data/lib run before the UI is made: the error says where a delayed call may be made instead.
TEST_F(TarnNamespaceTest, DelayedCallBeforeTheUiSaysWhereToCallIt)
{
    EXPECT_EQ(errorOf("tarn.delayedCall(function() end, 1)"),
              "tarn.delayedCall() cannot be called before the UI exists, as at the top level of a script of data/lib: "
              "call it from ui.setup(), ui.init() or later");
    EXPECT_EQ(pendingCalls(), 0);
}

} // namespace
} // namespace tarn::test
