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
    EXPECT_EQ(lumenui::getLocalization(), "en");
    LuaInterface::execute(L, "seen = {} function ui.OnLocalizationChanged(previous) seen[#seen + 1] = previous end");
    // The name goes to the handler as it is: its quotes and brackets must not end or change the literal.
    for (const char* name : {"de", "fr", "fr", "it's \"x\" ]]", "de"})
        tarn::setLocalization(name);
    EXPECT_EQ(lumenui::getLocalization(), "de");
    EXPECT_EQ(run("return #seen"), "5");
    EXPECT_EQ(run("return table.concat(seen, '|')"), "en|de|fr|fr|it's \"x\" ]]");
}

} // namespace
