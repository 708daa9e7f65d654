// A script that sets the process's locale to one with a comma for the decimal point (os.setlocale) changes what its
// own tostring gives, never the numbers the engine reads and writes for it: variables and settings keep their
// fractions both ways.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "EngineFolders.h"
#include "LuaFixture.h"
#include "engine/VariableDictionary.h"
#include "host/sys/Environment.h"
#include "tests/base/CommaLocale.h"

namespace tarn::test
{
namespace
{

class ScriptLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(comma.ready()) << comma.error();
        savedAll = host::sys::environmentVariable("LC_ALL");
        folders.writeGame("cfg/tarn.cfg", "title: My Game\n"
                                          "volume: 0.75\n");
        ASSERT_TRUE(tarn::loadConfig(false));
        tarn::variables.create("score", "0.5", true);
        tarn::variables.create("level", "0", true);
        LuaInterface::init();
    }

    void TearDown() override
    {
        LuaInterface::destroy();
        tarn::variables.variables.clear();
        tarn::variables.locked = false;
        if (savedAll)
        {
            host::sys::setEnvironmentVariable("LC_ALL", *savedAll);
        }
        else
        {
            unsetenv("LC_ALL");
        }
    }

    stratum::String run(const stratum::String& code)
    {
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults(code, "", results);
        return results.size() > 0 ? results[0] : stratum::String("(no result)");
    }

    EngineFolders folders;
    LogCapture log;
    CommaLocale comma;
    std::optional<std::string> savedAll;
};

TEST_F(ScriptLocaleTest, VariablesAndSettingsKeepTheirFractions)
{
    // A named locale, and the user's own ("") where the environment names it.
    for (const char* call : {"os.setlocale('tarn_comma')", "os.setlocale('')"})
    {
        SCOPED_TRACE(call);
        host::sys::setEnvironmentVariable("LC_ALL", comma.kName);
        tarn::variables.get("score").setValue("0.5", true);
        tarn::variables.get("level").setValue("0", true);
        tarn::setConfigValue("volume", "0.75");
        ASSERT_EQ(run("return tostring(" + stratum::String(call) + ")"), comma.kName);
        // The script's own view follows the locale it chose.
        EXPECT_EQ(run("return tostring(0.5)"), "0,5");

        EXPECT_EQ(run("return tostring(vars.score == 0.5 and cfg.volume == 0.75)"), "true");
        run("vars.level = 3.25; cfg.volume = 0.125");
        EXPECT_EQ(tarn::variables.get("level").getValue(), "3.25");
        EXPECT_EQ(tarn::getConfigValue("volume"), "0.125");
        EXPECT_EQ(run("return tostring(vars.level * 4 == 13)"), "true");
        run("os.setlocale('C')");
    }
}

} // namespace
} // namespace tarn::test
