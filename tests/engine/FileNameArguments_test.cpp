// Names a script hands on to the file system (profile folders, game data, the player's files) reach it whole: a zero
// byte, where the system would cut the name short, is a script error and nothing is done.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/Profile.h"

namespace tarn::test
{
namespace
{

// The current profile is global: one left by an earlier test would be saved (and fail) on the first change, and the
// one made here would later be saved outside this test's folder.
class FileNameArguments : public BindingFixture
{
protected:
    void SetUp() override
    {
        tarn::currentProfile.reset();
        BindingFixture::SetUp();
    }
    void TearDown() override
    {
        tarn::currentProfile.reset();
        BindingFixture::TearDown();
    }
};

TEST_F(FileNameArguments, AZeroByteInANameIsAScriptErrorAndNothingIsDone)
{
    start();
    ASSERT_EQ(run("return profile.change(profile.create('Keeper'))"), "true");
    run("doorChildren = #object.children('door')");
    struct Case
    {
        const char* call;     // the name in Lua source: "\0" is the zero byte
        const char* function; // as the error names it
        const char* kept;     // true after the refused call; null where the refusal is all there is to see
    };
    const char* const keeperStays = "local n = 0 for _ in pairs(profile.list()) do n = n + 1 end "
                                    "return n == 1 and profile.list().Keeper == 'Keeper' and profile.getName() == 'Keeper'";
    const Case cases[] = {
        {"profile.remove('Keeper\\0Old')", "profile.remove", keeperStays},
        {"profile.change('Keeper\\0Old')", "profile.change", keeperStays},
        {"profile.create('Keeper\\0Old')", "profile.create", keeperStays},
        {"profile.loadDiff('data/ui/ui.dts\\0.diff')", "profile.loadDiff", keeperStays},
        {"sys.listdir('data\\0/ui')", "sys.listdir", nullptr},
        {"sys.resourceExists('data/ui/ui.dts\\0.old')", "sys.resourceExists", nullptr},
        {"sys.readFile('data/ui/ui.dts\\0.old')", "sys.readFile", nullptr},
        {"sys.exportFile('data/ui/ui.dts\\0.old', 'copy.txt')", "sys.exportFile",
         "return not pcall(sys.readFile, 'copy.txt')"},
        {"sys.exportFile('data/ui/ui.dts', 'copy.txt\\0.old')", "sys.exportFile",
         "return not pcall(sys.readFile, 'copy.txt')"},
        {"object.attachFromFile('door', 'door.obj\\0.old')", "object.attachFromFile",
         "return #object.children('door') == doorChildren"},
        {"util.include('data/chapters/intro/lib/a_util.lua\\0.old')", "util.include", nullptr},
        {"font.create('serif.ttf\\0.old', 'serif', 10, 1)", "font.create", nullptr},
        {"dialog.start('talk\\0.old')", "dialog.start", "return not dialog.isActive()"},
        {"image.createTexture('intro', 'pic.png\\0.old')", "image.createTexture", nullptr},
        // A property's value may name a file (a clip, a sound).
        {"object.setProperty('door', 'name', 'door\\0.old')", "object.setProperty",
         "return object.exists('door')"},
        {"object.create('ImageBox', 'plate', nil, {image = 'pic.png\\0.old'})", "object.create",
         "return not object.exists('plate')"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        const stratum::String error =
            run(stratum::String("local ok, e = pcall(function() ") + c.call + " end) return ok and '' or e");
        EXPECT_TRUE(error.contains(stratum::String(c.function) + "(): the name '") &&
                    error.contains("' holds a zero byte, where a file name would be cut short."))
            << error;
        if (c.kept != nullptr)
        {
            EXPECT_EQ(run(c.kept), "true");
        }
    }
}

} // namespace
} // namespace tarn::test
