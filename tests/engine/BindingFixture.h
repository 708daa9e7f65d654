// The small game of GameFixture, with what the tests of script namespaces ask of it.
#pragma once

#include "GameFixture.h"
#include "base/planar/Rectangle.h"
#include "engine/lua/LuaReferences.h"

namespace tarn::test
{

class BindingFixture : public GameFixture
{
protected:
    // The script error the code raises, without its script position; "" when it runs.
    stratum::String failureOf(const stratum::String& code)
    {
        const stratum::String text = run("local ok, e = pcall(function() " + code + " end) return ok and '' or e");
        const int position = static_cast<int>(text.find(": "));
        return position >= 0 ? text.substring(position + 2, -1) : text;
    }

    // "x,y,w,h" in the shortest number forms, for comparisons with readable failures.
    static stratum::String text(const planar::Rectangle& r)
    {
        return stratum::format("%g,%g,%g,%g", r.x, r.y, r.w, r.h);
    }

    // How many registry references the engine holds under names starting with the prefix.
    static int referencesNamed(const stratum::String& prefix)
    {
        int count = 0;
        for (const auto& [id, name] : LuaInterface::luaRefMap)
        {
            count += name.startsWith(prefix) ? 1 : 0;
        }
        return count;
    }
};

} // namespace tarn::test
