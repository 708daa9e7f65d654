// A Lua state made by LuaInterface::init over a temporary game-data folder, with the log recorded.
#pragma once

#include <iostream>
#include <optional>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "base/hresource.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "host/sys/MessageBox.h"
#include "tests/base/LogCapture.h"
#include "tests/base/TempFolder.h"

namespace tarn::test
{

// For death tests: every message box is answered at once and written to stderr as "box: <title> | <text>".
inline void writeBoxesToStderr()
{
    host::sys::setMessageBoxHook([](const host::sys::BoxRequest& request) {
        std::cerr << "box: " << request.title << " | " << request.text << std::endl;
        return host::sys::BoxAnswer::Ok;
    });
}

class LuaFixture : public ::testing::Test
{
protected:
    // Scripts the state should find in "data/lib/" are written before calling start.
    void start()
    {
        stratum::Resource::setWorkingDirectory(data.path());
        LuaInterface::init();
        L = LuaInterface::mainState;
    }

    void TearDown() override
    {
        LuaInterface::destroy();
        stratum::Resource::setWorkingDirectory("");
    }

    // Runs the code and gives its first result as text (valueToString).
    stratum::String run(const stratum::String& code)
    {
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults(code, "", results);
        return results.size() > 0 ? results[0] : stratum::String("(no result)");
    }

    // The _LuaError that running the code throws; none when it runs.
    std::optional<_LuaError> failure(const stratum::String& code, const stratum::String& environment = "",
                                     const stratum::String& chunkName = "")
    {
        try
        {
            LuaInterface::execute(L, code, environment, chunkName);
        }
        catch (const _LuaError& e)
        {
            return e;
        }
        return std::nullopt;
    }

    // The text of a _LuaError without its engine position (what the script side produced).
    static stratum::String textOf(const _LuaError& e)
    {
        stratum::String position;
        stratum::String text;
        return e.stratum::_Exception::getMessage().split("] ", position, text) ? text : stratum::String();
    }

    // The script error text, without its engine position, chunk position and traceback, that running the code
    // raises; "(no error)" when it runs, "?" in front when the chunk position is not the first line's.
    stratum::String errorOf(const stratum::String& code)
    {
        auto e = failure(code);
        if (!e)
        {
            return "(no error)";
        }
        stratum::String text = textOf(*e);
        const int traceback = static_cast<int>(text.find("\nstack traceback:"));
        text = traceback >= 0 ? text.substring(0, traceback) : text;
        const stratum::String position = "[string \"\"]:1: ";
        return text.startsWith(position) ? text.substring(static_cast<int>(position.size()), -1) : "?" + text;
    }

    TempFolder data;
    LogCapture log;
    lua_State* L = nullptr;
};

} // namespace tarn::test
