// A temporary user folder with the game variables of a small game, an achievements manager over it and no
// current profile; everything global it sets is put back afterwards.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/Profile.h"
#include "engine/VariableDictionary.h"
#include "engine/kudosys/kudosys.h"
#include "engine/tarnUtil.h"
#include "host/sys/Files.h"
#include "tests/base/LogCapture.h"
#include "tests/base/TempFolder.h"

namespace tarn::test
{

// The 32-bit little-endian bytes of the binary achievement files.
inline std::string uint32Bytes(uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

class ProfileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.makeFolder("user");
        tarn::userFolder = folder.path("user") + "/";
        for (const char* name : {"items", "active_scene", "prev_scene", "profile_name", "profile_dir"})
        {
            tarn::variables.create(name, "", true);
        }
        tarn::variables.create("score", "0", true);
        tarn::variables.create("zone", "north", true);
        tarn::variables.lock();
    }

    void TearDown() override
    {
        host::sys::setReplaceFault(0);
        host::sys::clearFileFaults();
        tarn::currentProfile.reset();
        kudosys::manager.reset();
        tarn::setProfileController(nullptr);
        tarn::variables.variables.clear();
        tarn::variables.locked = false;
        tarn::userFolder = "";
    }

    // The manager over the user folder with these achievement ids.
    void startAchievements(const harray<stratum::String>& ids, bool oneWaySync = true)
    {
        kudosys::init(tarn::userFolder, nullptr, oneWaySync);
        kudosys::registerAchievements(ids);
        kudosys::manager->load();
    }

    stratum::String live(const stratum::String& name) { return tarn::variables.get(name).getValue(); }
    void setLive(const stratum::String& name, const stratum::String& value)
    {
        tarn::variables.get(name).setValue(value, true);
    }
    // A file of the user folder.
    std::string user(const std::string& name) const { return folder.read("user/" + name); }
    bool userHas(const std::string& name) const { return folder.exists("user/" + name); }
    bool logHas(const std::string& text) const
    {
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.contains(text.c_str()))
            {
                return true;
            }
        }
        return false;
    }

    TempFolder folder;
    LogCapture log;
};

} // namespace tarn::test
