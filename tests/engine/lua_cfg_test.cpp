// The script table "cfg": settings read and written as fields, the "sys:" keys, rawset, the serialised view, and
// saving and reloading the settings files.
#include <gtest/gtest.h>

#include "EngineFolders.h"
#include "LuaFixture.h"

namespace tarn::test
{
namespace
{

// Runs short Lua snippets against the script table "cfg" and compares what they return, or the
// error they raise, with expected text. Before each test a game settings file is written, loaded
// into the global tarn::config and followed by a new script interface, so a test never depends on
// the writes of another. Several tests also read tarn::config directly, to see what a script write
// really stored rather than what the table reports.
class CfgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The entries cover different key shapes: plain names, names with a dot, and "size" under
        // "[fonts]", which scripts read as "fonts.size". "volume" is the only setting that also
        // has a "cfg." entry, and the save test relies on the difference between it and "width".
        folders.writeGame("cfg/tarn.cfg", "title: My Game\n"
                                          "width: 1024\n"
                                          "windowModeResolutionFactor: 0.85\n"
                                          "offset: -2.5\n"
                                          "fullscreen: 0\n"
                                          "cfg.volume: 1\n"
                                          "volume: 0.75\n"
                                          "lumen.vsync: 1\n"
                                          "[fonts]\n"
                                          "size: 12\n");
        ASSERT_TRUE(tarn::loadConfig(false));
        LuaInterface::init();
    }

    void TearDown() override { LuaInterface::destroy(); }

    // Only the first result counts. "(no result)" keeps a snippet that returns nothing apart from
    // one that returns an empty string.
    stratum::String run(const stratum::String& code)
    {
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults(code, "", results);
        return results.size() > 0 ? results[0] : stratum::String("(no result)");
    }

    // The script error without its position; "" when the code runs.
    stratum::String failureOf(const stratum::String& code)
    {
        // An empty string is true in Lua, so "ok and '' or e" gives '' on success and the error
        // otherwise. The snippet is spliced into a single line, so a "--" comment in it would
        // swallow the closing "end)".
        const stratum::String text = run("local ok, e = pcall(function() " + code + " end) return ok and '' or e");
        // Only the first ": " is cut, so a later one stays in the message, as in "C++ interface:
        // Unable to convert nil".
        const int position = static_cast<int>(text.find(": "));
        return position >= 0 ? text.substring(position + 2, -1) : text;
    }

    // The script error without the source position an engine exception's message starts with.
    stratum::String failureText(const stratum::String& code)
    {
        const stratum::String text = failureOf(code);
        // Both the leading "[" and a following "] " are needed: "[Name:12] text" becomes "text",
        // while a message with brackets further in stays whole.
        const int end = static_cast<int>(text.find("] "));
        return text.startsWith("[") && end > 0 ? text.substring(end + 2, -1) : text;
    }

    // Fixture members outlive TearDown, so the folders still exist while the script interface is
    // destroyed.
    EngineFolders folders;
    LogCapture log;
};

TEST_F(CfgTest, FieldsReadSettingsThenGlobals)
{
    struct Case
    {
        const char* expression;
        const char* read; // type:value
    };
    // The type is part of the expected text because "1024" and 1024 would print alike. A missing
    // "sys:" key reads as an empty string, a missing plain name as nil.
    for (const Case& c : {
             Case{"cfg.width", "number:1024"},
             // Fractions read whole, as vars reads them.
             Case{"cfg.windowModeResolutionFactor", "number:0.85"},
             Case{"cfg.offset", "number:-2.5"},
             Case{"cfg.title", "string:My Game"},
             Case{"cfg['fonts.size']", "number:12"},
             Case{"cfg['sys:missing']", "string:"},
             Case{"cfg.nothing", "nil:nil"},
             Case{"cfg[1]", "nil:nil"},
         })
    {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(run(stratum::String("local v = ") + c.expression + " return type(v) .. ':' .. tostring(v)"), c.read);
    }
    // "print" is no setting, so the lookup falls through to the global function.
    EXPECT_EQ(run("return cfg.print == print"), "true");
    // The metatable's bodies are reachable only through the metatable.
    EXPECT_EQ(run("return tostring(rawget(cfg, '_index')) .. tostring(rawget(cfg, '_newindex')) .. "
                  "tostring(rawget(cfg, '_serialize')) .. type(getmetatable(cfg).__serialize)"),
              "nilnilnilfunction");
}

TEST_F(CfgTest, FieldWritesChangeOnlyExistingSettingsAndSysKeys)
{
    struct Case
    {
        const char* code;
        const char* error;
        const char* key;
        const char* stored; // nullptr: the key does not exist
    };
    // The rows run in order on the same settings. Values are stored as text, so true becomes
    // "true", and the refused writes to "title" must leave "My Game" in place.
    for (const Case& c : {
             Case{"cfg.fullscreen = 1", "", "fullscreen", "1"},
             Case{"cfg.fullscreen = true", "", "fullscreen", "true"},
             Case{"cfg.fullscreen = 0.5", "", "fullscreen", "0.5"},
             Case{"cfg.nosuch = 1", "Error setting cfg param 'nosuch', param not defined in cfg file", "nosuch",
                  nullptr},
             Case{"cfg['sys:flag'] = 'on'", "", "sys:flag", "on"},
             Case{"cfg.title = 'a\\nb'", "Unable to set setting 'title', settings cannot hold line breaks or NUL bytes.",
                  "title", "My Game"},
             // Whole, not cut at the NUL byte to "a".
             Case{"cfg.title = 'a\\0b'", "Unable to set setting 'title', settings cannot hold line breaks or NUL bytes.",
                  "title", "My Game"},
             Case{"cfg.title = nil", "C++ interface: Unable to convert nil to string at stack index 3", "title",
                  "My Game"},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failureText(c.code), c.error);
        if (c.stored == nullptr)
        {
            EXPECT_FALSE(tarn::config.hasKey(c.key));
        }
        else
        {
            EXPECT_EQ(tarn::config[c.key], c.stored);
        }
    }
    // The value written by the "sys:flag" row above is still there and reads back through the
    // script.
    EXPECT_EQ(run("return cfg['sys:flag']"), "on");
}

TEST_F(CfgTest, RawsetCreatesKeysWithoutTheFieldRules)
{
    EXPECT_EQ(failureOf("cfg.rawset('brand_new', 'yes')"), "");
    EXPECT_EQ(tarn::config["brand_new"], "yes");
    EXPECT_EQ(run("return cfg.brand_new"), "yes");
    struct Case
    {
        const char* code;
        const char* error;
    };
    // The number 1 is refused as a key, although Lua itself would readily convert it to a string.
    for (const Case& c : {
             Case{"cfg.rawset(1, 'x')", "Error calling cfg.rawset(string, string), passed argument 1 as a number, "
                                        "expected string"},
             Case{"cfg.rawset('k')", "Error calling cfg.rawset(string, string) with 1 arguments, function expects 2 "
                                     "arguments)"},
             Case{"cfg.rawset('k', 'a\\nb')", "Unable to set setting 'k', settings cannot hold line breaks or NUL bytes."},
             // The player's settings file would read this key back as the setting "k".
             Case{"cfg.rawset('k: v', 'x')", "Unable to set setting 'k: v', setting names cannot hold ': '."},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failureText(c.code), c.error);
    }
    // Refused calls must store nothing, so the checks have to come before the write.
    EXPECT_FALSE(tarn::config.hasKey("k"));
    EXPECT_FALSE(tarn::config.hasKey("k: v"));
}

TEST_F(CfgTest, SerializeLeavesOutKeysWithADot)
{
    // pairs() has no fixed order, hence the sort. Of the nine settings loaded, "cfg.volume",
    // "lumen.vsync" and "fonts.size" drop out and six remain.
    EXPECT_EQ(run("local keys = {} "
                  "for k, v in pairs(getmetatable(cfg).__serialize()) do keys[#keys + 1] = k .. '=' .. v end "
                  "table.sort(keys) return table.concat(keys, ' ')"),
              "fullscreen=0 offset=-2.5 title=My Game volume=0.75 width=1024 windowModeResolutionFactor=0.85");
}

TEST_F(CfgTest, SaveWritesUserSettingsAndLoadRebuildsFromTheFiles)
{
    // Both writes succeed in memory, but only "volume" reaches the player's file; "width: 640" is
    // not saved.
    EXPECT_EQ(failureOf("cfg.volume = 0.5 cfg.width = 640 cfg.save()"), "");
    const std::string saved = folders.folder.read("home/data/Vostra Games/My Game/player/tarn.cfg");
    EXPECT_EQ(saved, "volume: 0.5\n");

    // Loading discards the unsaved width, which returns to the game file's 1024, while the
    // player's 0.5 wins over the game file's 0.75.
    EXPECT_EQ(failureOf("cfg.load()"), "");
    EXPECT_EQ(run("return cfg.width .. ' ' .. cfg.volume"), "1024 0.5");

    // "broken line" has no ": " between name and value, so the reload fails, and the failure
    // reaches the script as an error it can catch.
    folders.writeGame("cfg/tarn.cfg", "title: My Game\nbroken line\n");
    EXPECT_EQ(failureText("cfg.load()"), "Failed reading config file");
}

} // namespace
} // namespace tarn::test
