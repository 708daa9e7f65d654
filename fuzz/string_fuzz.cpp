// The engine's string functions fed arbitrary bytes: the first byte picks where the text ends and the second
// argument (a delimiter, a search text, a trim character) begins, the next two give the numbers.
#include <cstdlib>
#include <string>

#include <lua.hpp>

#include "base/hrand.h"
#include "engine/lua/LuaInterface.h"
#include "fuzz/FuzzSupport.h"

namespace
{

lua_State* state()
{
    static lua_State* L = [] {
        LuaInterface::init();
        std::atexit(LuaInterface::destroy);
        return LuaInterface::mainState.load();
    }();
    return L;
}

// Calls string.<name> with the arguments under a protected call; the results are dropped.
void call(lua_State* L, const char* name, const std::string& a, const std::string* b, const double* n1,
          const double* n2)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "string");
    lua_getfield(L, -1, name);
    int count = 1;
    lua_pushlstring(L, a.data(), a.size());
    if (b != nullptr)
    {
        lua_pushlstring(L, b->data(), b->size());
        ++count;
    }
    if (n1 != nullptr)
    {
        lua_pushnumber(L, *n1);
        ++count;
    }
    if (n2 != nullptr)
    {
        lua_pushnumber(L, *n2);
        ++count;
    }
    lua_pcall(L, count, LUA_MULTRET, 0);
    lua_settop(L, top);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size < 3)
    {
        return 0;
    }
    lua_State* L = state();
    const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    const std::string text = bytes.substr(0, cut);
    const std::string other = bytes.substr(cut);
    const double first = static_cast<double>(static_cast<std::int8_t>(data[1]));
    const double second = static_cast<double>(static_cast<std::int8_t>(data[2]));
    stratum::seedRand15(data[1]);
    for (const char* name : {"starts_with", "ends_with", "contains", "split_string", "trim", "ltrim", "rtrim"})
    {
        call(L, name, text, &other, nullptr, nullptr);
    }
    call(L, "split_string", text, &other, &first, nullptr);
    call(L, "replace", text, &other, nullptr, nullptr);
    for (const char* name : {"reverse", "randomize", "utf8_reverse", "utf8_randomize", "utf8_size"})
    {
        call(L, name, text, nullptr, nullptr, nullptr);
    }
    call(L, "utf8_substr", text, nullptr, &first, nullptr);
    call(L, "utf8_substr", text, nullptr, &first, &second);
    // replace takes three texts.
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "replace");
    lua_pushlstring(L, text.data(), text.size());
    lua_pushlstring(L, other.data(), other.size() / 2);
    lua_pushlstring(L, other.data() + other.size() / 2, other.size() - other.size() / 2);
    lua_pcall(L, 3, 1, 0);
    lua_settop(L, 0);
    return 0;
}
