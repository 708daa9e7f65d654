// The game's stop as the executable runs it (tarnplayer::init, then tarnplayer::destroy): the cross-promotion
// catalogue's library goes after the UI, and an object of a chapter still showing one of its images reads no freed
// memory on the way out, which would end the process before the player's last save (the sanitizer build holds that).
#include <string>

#include <gtest/gtest.h>

#include "debug/DebugUI.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tarn.h"
#include "engine/ui/UI.h"
#include "game/TarnPlayerVostraNimbraUI.h"
#include "game/nimbra.h"
#include "game/tarnplayer.h"
#include "tests/engine/EngineFolders.h"
#include "tests/engine/HeadlessEngine.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

class GameStop : public ::testing::Test
{
protected:
    GameStop()
    {
        folders.writeMinimalGame("Stop", "shore.beach");
        folders.writeGame("data/chapters/shore/shore.datadef",
                          "<Dataset>\n  <Object type=\"ImageBox\" name=\"sign\" rect=\"0,0,32,18\"/>\n</Dataset>\n");
        folders.writeGame("data/nimbra/system/nimbra.dts",
                          "<Dataset><CompositeImage name=\"badge\" size=\"32,18\"/></Dataset>\n");
    }

    ~GameStop() override
    {
        tarnplayer::destroy();
        // What the game's start installs for the engine, which other tests start without it.
        tarn::createUIHook = nullptr;
        removeDebugOverlay();
        tarnplayer::startScene = "";
    }

    std::string savedVariables() const { return folders.readUser("Stop", "Ann/vars.diff"); }

    EngineFolders folders;
    HeadlessEngine engine;
};

TEST_F(GameStop, AChaptersObjectShowingALibraryImageKeepsNoSaveFromTheDisk)
{
    tarnplayer::init({});
    ASSERT_NE(tarn::ui, nullptr);
    ASSERT_NE(lumenui::findDataset("nimbra"), nullptr);
    LuaInterface::execute(LuaInterface::mainState,
                          "profile.change(profile.create('Ann')) "
                          "object.setProperty('shore.sign', 'image', 'nimbra.badge') "
                          "vars.items = 'saved' profile.save() vars.items = 'late' profile.sync()");
    lumenui::Dataset* shore = lumenui::findDataset("shore");
    ASSERT_NE(shore, nullptr);
    ASSERT_NE(shore->getObject("sign")->getProperty("image"), "");
    tarnplayer::destroy();
    EXPECT_EQ(nimbra::dataset, nullptr);
    EXPECT_EQ(tarn::ui, nullptr);
    EXPECT_EQ(LuaInterface::mainState, nullptr);
    EXPECT_NE(savedVariables().find("items: late\n"), std::string::npos) << savedVariables();
}

} // namespace
} // namespace tarn::test
