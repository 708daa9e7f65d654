// object.setProperty, object.getProperty and object.getProperties.
#include <cmath>

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/lua/LuaHandles.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/bindings/lua_object.h"
#include "ui/BaseObject.h"
#include "ui/PropertyDescription.h"
#include "ui/objects/Object.h"

namespace lua_object
{

namespace
{

// The text a value becomes, as LuaInterface::getString gives it. Whole numbers below 10^14 print the same as Lua's
// "%.14g" does, without the C library's formatter.
stratum::String valueText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
    {
        const double number = lua_tonumber(L, index);
        if (number == std::floor(number) && std::fabs(number) < 1e14 && !(number == 0.0 && std::signbit(number)))
        {
            char buffer[24];
            char* end = buffer + sizeof(buffer);
            char* at = end;
            auto magnitude = static_cast<unsigned long long>(std::fabs(number));
            do
            {
                *--at = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            if (number < 0.0)
            {
                *--at = '-';
            }
            return stratum::String(std::string(at, end));
        }
    }
    // Whole, with its length: a value may name a file (a clip, a sound), which a zero byte would cut short.
    return LuaInterface::getFileName(L, index, "object.setProperty");
}

} // namespace

int setProperty(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 3, "object.setProperty", "os?");
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    const stratum::String name = LuaInterface::getString(L, 2);
    stratum::String value;
    // Booleans and small whole numbers, whose texts are exact, reach Object's own accessors without being read back.
    bool whole = false;
    double number = 0.0;
    const int type = lua_type(L, 3);
    if (type == LUA_TBOOLEAN)
    {
        value = lua_toboolean(L, 3) ? "1" : "0";
        whole = true;
        number = lua_toboolean(L, 3) ? 1.0 : 0.0;
    }
    else
    {
        if (type == LUA_TNUMBER)
        {
            number = lua_tonumber(L, 3);
            whole = number == std::floor(number) && std::fabs(number) < 1e9 && !(number == 0.0 && std::signbit(number));
        }
        // Numeric strings count too: "nan" and "inf" read as numbers.
        if (lua_isnumber(L, 3) && !std::isfinite(lua_tonumber(L, 3)))
        {
            LuaInterface::raiseError(L, "setObjectProperty failed setting property '" + name + "' for object '" +
                                            object->getFullName() + "', NaN/INF value passed.");
        }
        value = valueText(L, 3);
    }
    bool known = false;
    try
    {
        const lumenui::Object::PropertyAccess* access = whole ? LuaInterface::numberAccess(object, name) : nullptr;
        known = access != nullptr ? lumenui::Object::setPropertyNumber(*object, name, *access, value, number)
                                  : object->setProperty(name, value);
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, "Error while setting object property '" + name + ": " + value + "' to object '" +
                                        object->getName() + "'.\n" + e.getMessage());
    }
    if (!known)
    {
        LuaInterface::raiseError(L, "setObjectProperty failed, property '" + name + "' doesn't exist in object " +
                                        object->getFullName());
    }
    return 0;
}

int getProperty(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "object.getProperty", "os");
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    return LuaInterface::pushObjectProperty(L, object, LuaInterface::getString(L, 2));
}

int getProperties(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.getProperties", "o");
    const harray<lumenui::PropertyDescription> descriptions =
        LuaInterface::getObject(L, 1)->getPropertyDescriptions();
    lua_createtable(L, descriptions.size(), 0);
    int index = 0;
    for (const lumenui::PropertyDescription& description : descriptions)
    {
        // Two-component vectors are reached through their components.
        if (description.type != lumenui::PropertyDescription::VECTOR2)
        {
            LuaInterface::pushString(L, description.name);
            lua_rawseti(L, -2, ++index);
        }
    }
    return 1;
}

} // namespace lua_object
