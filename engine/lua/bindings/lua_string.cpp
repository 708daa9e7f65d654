/*
 * Adds string functions for Lua scripts, working either on bytes or on UTF-8 characters. Each one
 * checks its arguments through LuaInterface, reads its texts with textAt, computes on C++ values
 * and returns 1, the count of results it left on the Lua stack. The utf8 functions first cut the
 * text into runs with characters; those that return text put the runs together again with joined.
 * Both shuffles take their randomness from lua_util::draw. Scripts can call the functions once
 * registerNamespace has entered them.
 */
#include "engine/lua/bindings/lua_string.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "base/hstring.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/bindings/lua_util.h"

namespace lua_string
{

namespace
{

// Texts are taken up to their first zero byte.
stratum::String textAt(lua_State* L, int index)
{
    return stratum::String(LuaInterface::getString(L, index));
}

// The length is passed explicitly, so Lua does not look for a terminating zero. The returned 1
// lets a binding end with this call; split_string ignores it and uses the pushed value.
int pushText(lua_State* L, const stratum::String& text)
{
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int pushBoolean(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

// Numbers pass because Lua converts them to strings on demand; nil and a missing argument do not.
bool isText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// After the frame's check, which lets nil through under "s".
void checkTwoStrings(lua_State* L)
{
    if (!isText(L, 1) || !isText(L, 2))
    {
        LuaInterface::raiseError(L, stratum::format("string function expects 2 string arguments, got %s and %s",
                                                    luaL_typename(L, 1), luaL_typename(L, 2)));
    }
}

// ⌊r × n / 32768⌋ on the engine's generator.
std::size_t drawIndex(std::size_t n)
{
    // Widened before multiplying, so the product is not cut to a narrower type. With n = 10 a draw
    // of 16384 gives 5. The result stays below n only for draws below 32768.
    return static_cast<std::size_t>(static_cast<unsigned long long>(lua_util::draw()) * n / 32768);
}

// The characters as byte runs, each stepped by its lead byte alone; a run never reaches past the end, so malformed
// text (a lead byte announcing more bytes than are left) ends in a shorter last run.
std::vector<stratum::String> characters(const stratum::String& text)
{
    std::vector<stratum::String> result;
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // 0x41 gives 1, 0xC3 gives 2 and 0xE2 gives 3. Everything else gives 4, a continuation
        // byte such as 0x80 included, as the bytes after the lead are not examined.
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
        // At least 1, since i is still inside the text, so the loop always advances.
        const std::size_t taken = std::min(length, text.size() - i);
        result.emplace_back(text.substr(i, taken));
        i += taken;
    }
    return result;
}

// Makes n swaps between two drawn places, which may coincide. That takes 2n draws, even for a
// single element, and none for an empty vector, so drawIndex is not asked for a place among zero.
template <typename T> void shuffle(std::vector<T>& elements)
{
    const std::size_t n = elements.size();
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t i = drawIndex(n);
        const std::size_t j = drawIndex(n);
        std::swap(elements[i], elements[j]);
    }
}

// The inverse of characters: with no separator added, joining untouched runs gives back the same
// bytes.
stratum::String joined(const std::vector<stratum::String>& parts)
{
    stratum::String result;
    for (const stratum::String& part : parts)
    {
        result += part;
    }
    return result;
}

// The check value of an optional integer argument: nil or a missing one counts as 0; truncated toward zero and kept
// inside the int range.
int integerAt(lua_State* L, int index)
{
    const double value = std::trunc(lua_tonumber(L, index));
    // The limits are tested before the cast, because converting a double outside the int range is
    // undefined. -2.7 becomes -2, and 3e9 becomes 2147483647.
    return value >= 2147483647.0 ? 2147483647 : value <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(value);
}

int starts_with(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "string.starts_with", "ss");
    checkTwoStrings(L);
    return pushBoolean(L, textAt(L, 1).startsWith(textAt(L, 2)));
}

int ends_with(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "string.ends_with", "ss");
    checkTwoStrings(L);
    return pushBoolean(L, textAt(L, 1).endsWith(textAt(L, 2)));
}

int contains(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "string.contains", "ss");
    checkTwoStrings(L);
    return pushBoolean(L, textAt(L, 1).contains(textAt(L, 2)));
}

int replace(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 3, "string.replace", "sss");
    const stratum::String text = textAt(L, 1);
    const stratum::String search = textAt(L, 2);
    const stratum::String replacement = textAt(L, 3);
    // An empty search text returns the input unchanged and does not reach replaced.
    return pushText(L, search.empty() ? text : text.replaced(search, replacement));
}

enum class Side
{
    Both,
    Left,
    Right
};

// Shared body of the three trim functions; name serves both the argument check and the error
// message.
int trimmed(lua_State* L, const char* name, Side side)
{
    LuaInterface::checkArgumentCountRange(L, 1, 2, name, "ss");
    const stratum::String text = textAt(L, 1);
    char character = ' ';
    if (lua_gettop(L) == 2)
    {
        size_t length = 0;
        const char* given = lua_tolstring(L, 2, &length);
        // Counts bytes, so a two-byte UTF-8 character is refused, while the number 7 passes as
        // "7". An explicit nil yields a null pointer and is refused too, unlike an omitted
        // argument, which means a space.
        if (given == nullptr || length != 1)
        {
            LuaInterface::raiseError(L, stratum::String("optional argument to ") + name +
                                            " must be a single character string");
        }
        character = given[0];
    }
    switch (side)
    {
    case Side::Left:
        return pushText(L, text.trimmedLeft(character));
    case Side::Right:
        return pushText(L, text.trimmedRight(character));
    default:
        return pushText(L, text.trimmed(character));
    }
}

int trim(lua_State* L)
{
    return trimmed(L, "string.trim", Side::Both);
}

int ltrim(lua_State* L)
{
    return trimmed(L, "string.ltrim", Side::Left);
}

int rtrim(lua_State* L)
{
    return trimmed(L, "string.rtrim", Side::Right);
}

// An empty delimiter would be found at the same place forever: refused.
int split_string(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 2, 3, "string.split", "ssn");
    checkTwoStrings(L);
    const stratum::String text = textAt(L, 1);
    const stratum::String delimiter = textAt(L, 2);
    if (delimiter.empty())
    {
        LuaInterface::raiseError(L, "string.split_string(): the delimiter must not be empty");
    }
    // Only an omitted limit becomes -1; an explicit nil still counts as a third argument and gives
    // 0.
    const int limit = lua_gettop(L) == 3 ? integerAt(L, 3) : -1;
    const harray<stratum::String> parts = text.split(delimiter, limit, false);
    lua_createtable(L, static_cast<int>(parts.size()), 0);
    for (int i = 0; i < static_cast<int>(parts.size()); ++i)
    {
        pushText(L, parts[i]);
        // Lua lists start at 1. The call pops the text just pushed, leaving the table on top for
        // the next round and as the result.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int reverse(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "string.reverse", "s");
    return pushText(L, textAt(L, 1).reversed());
}

int randomize(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "string.randomize", "s");
    const stratum::String text = textAt(L, 1);
    std::vector<char> bytes(text.begin(), text.end());
    // Single bytes change places, so a multi-byte character can be torn apart; utf8_randomize
    // keeps each run whole.
    shuffle(bytes);
    return pushText(L, stratum::String(std::string(bytes.begin(), bytes.end())));
}

int utf8_reverse(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "string.utf8_reverse", "s");
    std::vector<stratum::String> parts = characters(textAt(L, 1));
    std::reverse(parts.begin(), parts.end());
    return pushText(L, joined(parts));
}

// Characters are shuffled as byte runs, so the bytes of a malformed text are kept as they came.
int utf8_randomize(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "string.utf8_randomize", "s");
    std::vector<stratum::String> parts = characters(textAt(L, 1));
    shuffle(parts);
    return pushText(L, joined(parts));
}

int utf8_size(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "string.utf8size", "s");
    lua_pushnumber(L, static_cast<lua_Number>(characters(textAt(L, 1)).size()));
    return 1;
}

// Positions count from 0 in characters. For five characters, start 1 and count 3 give first = 1
// and last = 4, so the second to fourth are returned.
int utf8_substr(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 2, 3, "string.utf8_substr", "snn");
    const std::vector<stratum::String> parts = characters(textAt(L, 1));
    const long long n = static_cast<long long>(parts.size());
    const long long start = integerAt(L, 2);
    if (start >= n)
    {
        return pushText(L, stratum::String());
    }
    // Without a count the rest of the text is taken; an explicit nil reads as 0 and gives an empty
    // text.
    const long long count = lua_gettop(L) == 2 ? n - start : integerAt(L, 3);
    // A negative start moves to 0 without shortening the count: start -2 with count 3 returns the
    // first three characters.
    const long long first = std::max(start, 0LL);
    // The sum is formed in long long, so a count of 2147483647 cannot overflow before it is cut to
    // n.
    const long long last = count <= 0 ? first : std::min(n, first + count);
    stratum::String result;
    for (long long i = first; i < last; ++i)
    {
        result += parts[static_cast<std::size_t>(i)];
    }
    return pushText(L, result);
}

} // namespace

void registerNamespace()
{
    // The names below already carry "string.", so the shared prefix is emptied before they are
    // registered.
    LuaInterface::namespacePrefix = "";
    LuaInterface::registerFunctions({
        {starts_with, "string.starts_with"},
        {ends_with, "string.ends_with"},
        {contains, "string.contains"},
        {replace, "string.replace"},
        {trim, "string.trim"},
        {ltrim, "string.ltrim"},
        {rtrim, "string.rtrim"},
        {split_string, "string.split_string"},
        {reverse, "string.reverse"},
        {randomize, "string.randomize"},
        {utf8_reverse, "string.utf8_reverse"},
        {utf8_randomize, "string.utf8_randomize"},
        {utf8_size, "string.utf8_size"},
        {utf8_substr, "string.utf8_substr"},
    });
}

} // namespace lua_string
