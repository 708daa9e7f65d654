// The localization switch tells the script the previous localization, also when nothing changed.
#include "engine/tarnUtil.h"

#include "tests/engine/LuaFixture.h"
#include "ui/lumenui.h"

namespace
{

class Localization : public tarn::test::LuaFixture
{
};

TEST_F(Localization, TheHandlerReceivesThePreviousNameEachTime)
{
    start();
    tarn::setLocalization("en"); // without a handler nothing runs
    LuaInterface::execute(L, "seen = {} function ui.OnLocalizationChanged(previous) seen[#seen + 1] = previous end");
    harray<stratum::String> expected;
    for (const char* name : {"de", "fr", "fr"})
    {
        expected.add(lumenui::getLocalization());
        tarn::setLocalization(name);
    }
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(run(stratum::format("return seen[%d]", i + 1)), expected[i]);
    EXPECT_EQ(run("return #seen"), run("return 3"));
}

} // namespace
