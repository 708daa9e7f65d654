// The script namespace "profile": creating, listing, loading, switching and removing profiles, saving and
// syncing the current one, and reading and changing achievement progress.
#include "engine/lua/bindings/lua_profile.h"

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/Config.h"
#include "engine/Profile.h"
#include "engine/VariableDictionary.h"
#include "engine/kudosys/kudosys.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"

using LuaInterface::getString;
using LuaInterface::raiseError;

namespace lua_profile
{

// These four classes take their argument signature in the constructor, "s" for a string and "n"
// for a number, and execute reads the arguments from state. results counts the values pushed for
// the script, so a binding that leaves it alone returns nothing.
class getAchievementProgress : public LuaInterface::LuaCppFunction
{
public:
    getAchievementProgress() : LuaCppFunction("getAchievementProgress", "s") {}

protected:
    void execute() override { results += LuaInterface::pushNumber(state, Profile::getAchievementProgress(getStringArg(1))); }
};

class setAchievementProgress : public LuaInterface::LuaCppFunction
{
public:
    setAchievementProgress() : LuaCppFunction("setAchievementProgress", "sn") {}

protected:
    void execute() override
    {
        Profile::setAchievementProgress(getStringArg(1), static_cast<float>(lua_tonumber(state, 2)));
    }
};

class updateAchievementProgress : public LuaInterface::LuaCppFunction
{
public:
    updateAchievementProgress() : LuaCppFunction("updateAchievementProgress", "") {}

protected:
    void execute() override { Profile::updateAchievementProgress(); }
};

class unlockAchievement : public LuaInterface::LuaCppFunction
{
public:
    unlockAchievement() : LuaCppFunction("unlockAchievement", "s") {}

protected:
    void execute() override
    {
        lua_pushboolean(state, Profile::unlockAchievement(getStringArg(1)));
        // lua_pushboolean returns nothing, so the pushed value is counted by hand; pushNumber
        // above returns its own count.
        ++results;
    }
};

namespace
{

// Gives the bindings that work on the loaded profile a reference instead of a pointer to test.
// With no profile the script gets an error, and raiseError must not return, as the null pointer
// would be dereferenced next.
Profile& current(lua_State* L)
{
    if (tarn::currentProfile == nullptr)
    {
        raiseError(L, "There is no current profile.");
    }
    return *tarn::currentProfile;
}

int pushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

int create(lua_State* L)
{
    // The folder is made of the name's letters.
    return LuaInterface::pushString(L, Profile::create(LuaInterface::getFileName(L, 1, "profile.create")));
}

// There is no false result here for a switch that fails, unlike load.
int change(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "profile.change", "s");
    const stratum::String folder = LuaInterface::getFileName(L, 1, "profile.change");
    LuaInterface::converting(L, [&] { Profile::change(folder); });
    return pushBoolean(L, true);
}

// Tries the configured profile first, then the others in list order, and stops at the first that
// loads. With "a" configured and a, b and c listed, a failing "a" is logged and dropped from the
// list; if b then loads, it becomes the configured profile and c is never tried.
int load(lua_State* L)
{
    // Loading is refused until the variables are locked, which the message ties to the end of
    // ui.setup().
    if (!tarn::variables.locked)
    {
        raiseError(L, "Unable to load profile before ui.setup() finishes.");
    }
    const stratum::String name = tarn::getConfigValue("profile");
    // An empty name is tried like any other; only its failure goes unlogged.
    try
    {
        Profile::change(name);
        return pushBoolean(L, true);
    }
    catch (const stratum::_Exception& e)
    {
        // No player chosen yet is the first start, not a failure: the first profile that loads is taken silently.
        if (!name.empty())
        {
            LuaInterface::log("Unable to load profile '" + name + "': " + e.getMessage());
        }
    }
    stratum::Map<stratum::String, stratum::String> profiles = Profile::list();
    // The configured profile has just failed, so it isn't tried and logged a second time.
    profiles.removeKey(name);
    for (const auto& entry : profiles)
    {
        try
        {
            Profile::change(entry.first);
        }
        catch (const stratum::_Exception& e)
        {
            LuaInterface::log("Unable to load profile '" + entry.first + "': " + e.getMessage());
            continue;
        }
        // Written only after the change succeeded, so the setting never moves to a profile that
        // failed in this loop.
        tarn::setConfigValue("profile", entry.first);
        return pushBoolean(L, true);
    }
    // Reached if no profile loads, which includes an empty list. It is an ordinary result, not an
    // error, so the script can go on to create a profile.
    return pushBoolean(L, false);
}

int remove(lua_State* L)
{
    const stratum::String folder = LuaInterface::getFileName(L, 1, "profile.remove");
    LuaInterface::converting(L, [&] { Profile::remove(folder); });
    return 0;
}

// Returns a table that maps each key of Profile::list, the name that change takes in load, to its
// value.
int list(lua_State* L)
{
    const stratum::Map<stratum::String, stratum::String> profiles = Profile::list();
    lua_newtable(L);
    for (const auto& entry : profiles)
    {
        // Pushed with their lengths, so a zero byte doesn't cut a string short. lua_settable then
        // takes both key and value, leaving the table on top.
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        lua_pushlstring(L, entry.second.data(), entry.second.size());
        lua_settable(L, -3);
    }
    return 1;
}

// Saves the current profile and reports the outcome only in the log; the script gets no result. A
// false from saveToFile has two readings: with a skip reason the save was held off, without one
// nothing had changed.
int save(lua_State* L)
{
    Profile& profile = current(L);
    if (LuaInterface::converting(L, [&] { return profile.saveToFile(); }))
    {
        LuaInterface::log("Profile '" + profile.getName() + "' saved successfully.");
    }
    else if (profile.getSyncSkipReason() != "")
    {
        // The change is kept live and saved by the first save after what held the sync off has ended.
        LuaInterface::log("Profile '" + profile.getName() + "' wasn't saved: " + profile.getSyncSkipReason() +
                          "; a later save takes the change.");
    }
    else
    {
        LuaInterface::log(stratum::format("Profile '%s' wasn't saved, no change since last save detected. Profile "
                                          "last synced %.1f seconds ago.",
                                          profile.getName().c_str(), profile.getSecondsSinceSync()));
    }
    return 0;
}

// Without arguments the whole profile is synced, otherwise only the variable named by the first
// one. A failure in syncVar becomes a warning, so the script carries on after it.
int sync(lua_State* L)
{
    Profile& profile = current(L);
    if (lua_gettop(L) == 0)
    {
        profile.sync();
        return 0;
    }
    const stratum::String name = getString(L, 1);
    try
    {
        profile.syncVar(name);
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::reportWarning(L, e.getMessage());
    }
    return 0;
}

// Doesn't go through current(), so the error for a missing profile isn't raised here.
int loadDiff(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "profile.loadDiff", "s");
    const stratum::String path = LuaInterface::getFileName(L, 1, "profile.loadDiff");
    LuaInterface::converting(L, [&] { Profile::loadDiffFile(path); });
    return 0;
}

// The state parameter is unused but stays, because Lua calls each binding with this signature.
int reset(lua_State* /*L*/)
{
    Profile::resetState();
    return 0;
}

int getName(lua_State* L)
{
    return LuaInterface::pushString(L, current(L).getName());
}

int getNumUnlockedAchievements(lua_State* L)
{
    return LuaInterface::pushNumber(L, static_cast<float>(current(L).getNumUnlockedAchievements()));
}

int clearAchievements(lua_State* /*L*/)
{
    Profile::clearAchievements();
    return 0;
}

// An unknown name gives false, not an error. Progress of 0.99 still counts as locked, 1.0 or more
// as unlocked.
int isAchievementUnlocked(lua_State* L)
{
    const kudosys::Achievement* achievement = kudosys::getAchievement(getString(L, 1));
    return pushBoolean(L, achievement != nullptr && achievement->progress >= 1.0f);
}

// Does nothing, without an error, if there is no manager or it has no online support.
int authenticateToAchievementService(lua_State* /*L*/)
{
    if (kudosys::manager != nullptr && kudosys::manager->hasOnlineSupport())
    {
        kudosys::manager->authenticate();
    }
    return 0;
}

int isLoggedInToAchievementService(lua_State* L)
{
    if (kudosys::manager != nullptr && kudosys::manager->hasOnlineSupport())
    {
        return pushBoolean(L, kudosys::manager->isAuthenticated());
    }
    // With no online service there is nothing to log in to, and the answer is true, so a script
    // that waits for the login isn't held up.
    return pushBoolean(L, true);
}

// The null test comes first, so without a manager the call is skipped and the script gets false.
int showNativeAchievementsUI(lua_State* L)
{
    return pushBoolean(L, kudosys::manager != nullptr && kudosys::manager->showNativeUI());
}

// Without a manager the script gets an empty string, not nil.
int getAchievementServiceName(lua_State* L)
{
    return LuaInterface::pushString(L, kudosys::manager != nullptr ? kudosys::manager->name : stratum::String());
}

} // namespace

// Registers by two routes: the LuaCppFunction classes go through callBinding under names built
// from the prefix, the plain functions go in as a table of full names.
void registerNamespace()
{
    LuaInterface::setNamespacePrefix("profile");
    // The prefix is joined to the name as it stands, so it must be set before these calls and
    // already end in the separating dot.
    LuaInterface::registerFunction(LuaInterface::callBinding<getAchievementProgress>,
                                   LuaInterface::namespacePrefix + "getAchievementProgress");
    LuaInterface::registerFunction(LuaInterface::callBinding<setAchievementProgress>,
                                   LuaInterface::namespacePrefix + "setAchievementProgress");
    LuaInterface::registerFunction(LuaInterface::callBinding<updateAchievementProgress>,
                                   LuaInterface::namespacePrefix + "updateAchievementProgress");
    LuaInterface::registerFunction(LuaInterface::callBinding<unlockAchievement>,
                                   LuaInterface::namespacePrefix + "unlockAchievement");
    // Cleared before the table, whose names already contain "profile.", and so that it doesn't
    // carry over into later registrations.
    LuaInterface::namespacePrefix = "";
    LuaInterface::registerFunctions({
        {create, "profile.create"},
        {change, "profile.change"},
        {load, "profile.load"},
        {remove, "profile.remove"},
        {list, "profile.list"},
        {save, "profile.save"},
        {sync, "profile.sync"},
        {loadDiff, "profile.loadDiff"},
        {reset, "profile.reset"},
        {getName, "profile.getName"},
        {getNumUnlockedAchievements, "profile.getNumUnlockedAchievements"},
        {clearAchievements, "profile.clearAchievements"},
        {isAchievementUnlocked, "profile.isAchievementUnlocked"},
        {authenticateToAchievementService, "profile.authenticateToAchievementService"},
        {isLoggedInToAchievementService, "profile.isLoggedInToAchievementService"},
        {showNativeAchievementsUI, "profile.showNativeAchievementsUI"},
        {getAchievementServiceName, "profile.getAchievementServiceName"},
    });
}

} // namespace lua_profile
