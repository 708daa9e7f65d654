// ProfileFixture with the engine's Lua state over a temporary game folder.
#pragma once

#include "base/hresource.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "tests/engine/ProfileFixture.h"

namespace tarn::test
{

// Records what profiles tell the UI controller.
class RecordingController : public tarn::ProfileController
{
public:
    bool isSyncBlocked() override { return false; }
    void onAchievementProgressChanged(const stratum::String& id, float progress) override
    {
        notices.add(stratum::format("%s %g", id.c_str(), progress));
    }
    void onAchievementUnlocked(const stratum::String& id) override { notices.add("unlocked " + id); }
    harray<stratum::String> notices;
};

class ProfileScripts : public ProfileFixture
{
protected:
    // Scripts for "data/lib/" and the game's files are written before calling start.
    void start()
    {
        stratum::Resource::setWorkingDirectory(game.path());
        LuaInterface::init();
    }

    void TearDown() override
    {
        ProfileFixture::TearDown();
        LuaInterface::destroy();
        stratum::Resource::setWorkingDirectory("");
    }

    // Every result of the code as text, joined by ",".
    stratum::String run(const stratum::String& code)
    {
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults(code, "", results);
        stratum::String joined;
        for (const stratum::String& result : results)
        {
            joined += (joined.empty() ? "" : ",") + result;
        }
        return joined;
    }

    // The message of the script error the code raises; "" when it runs.
    stratum::String failure(const stratum::String& code)
    {
        try
        {
            LuaInterface::execute(LuaInterface::mainState, code);
        }
        catch (const _LuaError& e)
        {
            return e.stratum::_Exception::getMessage();
        }
        return "";
    }

    TempFolder game;
    RecordingController controller;
};

} // namespace tarn::test
