// The one-call animations of "object", destroying objects, and the derived geometry of an object.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <lua.hpp>

#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/bindings/lua_object.h"
#include "engine/objects/EngineOwned.h"
#include "ui/Animator.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/objects/Object.h"

namespace lua_object
{

void refuseReservedName(lua_State* L, const char* function, const stratum::String& name)
{
    const stratum::String why = tarn::refuseReservedName(name);
    if (why != "")
    {
        LuaInterface::raiseError(L, stratum::String(function) + ": " + why + ".");
    }
}

namespace
{

// The engine keeps raw pointers to its own objects: a script may not destroy them or a tree holding one.
void refuseEngineOwned(lua_State* L, const char* function, const lumenui::BaseObject* object)
{
    const stratum::String why = tarn::refuseEngineOwnedTree(object);
    if (why != "")
    {
        LuaInterface::raiseError(L, stratum::String(function) + ": " + why +
                                        ", which the engine owns; a script may not destroy it.");
    }
}

// The object argument 1 designates; an animator raises the refusal every animation shortcut gives.
lumenui::Object* animatedObject(lua_State* L)
{
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    lumenui::Object* result = dynamic_cast<lumenui::Object*>(object);
    if (result == nullptr)
    {
        LuaInterface::raiseError(L, "Trying to animate object type '" + object->getClassName() +
                                        "', animator types cannot be animated.");
    }
    return result;
}

float numberArgument(lua_State* L, int index)
{
    return static_cast<float>(LuaInterface::optNumber(L, index, 0.0));
}

// A shortcut call's arguments: object, `values` target values, speed and an optional delay.
struct Call
{
    lumenui::Object* object;
    float values[2];
    float speed;
    float delay;
};

Call readCall(lua_State* L, const char* name, int values)
{
    const int required = values + 2;
    LuaInterface::checkArgumentCountRange(L, required, required + 1, name, values == 2 ? "onnnn" : "onnn");
    Call call{animatedObject(L), {0.0f, 0.0f}, 0.0f, 0.0f};
    for (int i = 0; i < values; ++i)
    {
        call.values[i] = numberArgument(L, 2 + i);
    }
    call.speed = numberArgument(L, required);
    call.delay = numberArgument(L, required + 1);
    return call;
}

// One animated value of an object: the stop, immediate and queued forms of its dynamic animators.
struct Channel
{
    void (lumenui::Object::*stop)();
    void (lumenui::Object::*now)(float target, float speed);
    void (lumenui::Object::*queue)(float target, float speed, float delay);
};

const Channel MOVE_X = {&lumenui::Object::stopMoveX, &lumenui::Object::moveX, &lumenui::Object::moveXQueue};
const Channel MOVE_Y = {&lumenui::Object::stopMoveY, &lumenui::Object::moveY, &lumenui::Object::moveYQueue};
const Channel RESIZE_X = {&lumenui::Object::stopResizeX, &lumenui::Object::resizeX, &lumenui::Object::resizeXQueue};
const Channel RESIZE_Y = {&lumenui::Object::stopResizeY, &lumenui::Object::resizeY, &lumenui::Object::resizeYQueue};
const Channel SCALE_X = {&lumenui::Object::stopScaleX, &lumenui::Object::scaleX, &lumenui::Object::scaleXQueue};
const Channel SCALE_Y = {&lumenui::Object::stopScaleY, &lumenui::Object::scaleY, &lumenui::Object::scaleYQueue};
const Channel ROTATE = {&lumenui::Object::stopRotate, &lumenui::Object::rotate, &lumenui::Object::rotateQueue};

// A channel and the index of the target value it takes.
struct Drive
{
    const Channel& channel;
    int value;
};

// A delay of 0 replaces the running animators of the channels, any other delay (NaN included) queues behind them.
int animate(lua_State* L, const char* name, std::initializer_list<Drive> drives)
{
    int values = 1;
    for (const Drive& drive : drives)
    {
        values = std::max(values, drive.value + 1);
    }
    const Call call = readCall(L, name, values);
    lumenui::Object* object = call.object;
    if (call.delay == 0.0f)
    {
        for (const Drive& drive : drives)
        {
            (object->*drive.channel.stop)();
        }
        for (const Drive& drive : drives)
        {
            (object->*drive.channel.now)(call.values[drive.value], call.speed);
        }
        return 0;
    }
    for (const Drive& drive : drives)
    {
        (object->*drive.channel.queue)(call.values[drive.value], call.speed, call.delay);
    }
    return 0;
}

// Alpha is a byte: targets outside it clamp rather than wrap, so a fade to 256 does not hide the object.
unsigned char alphaByte(float alpha)
{
    if (std::isnan(alpha))
    {
        return 0;
    }
    return static_cast<unsigned char>(std::clamp(std::trunc(alpha), 0.0f, 255.0f));
}

// The optional second argument of the geometry queries; absent, or an animator, means the root of the tree.
const lumenui::Object* ancestorArgument(lua_State* L)
{
    if (lua_gettop(L) < 2)
    {
        return nullptr;
    }
    return dynamic_cast<lumenui::Object*>(LuaInterface::getObject(L, 2));
}

struct NumberField
{
    const char* key;
    float value;
};

// A new table of named numbers on the stack.
int pushNumberTable(lua_State* L, std::initializer_list<NumberField> fields)
{
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (const NumberField& field : fields)
    {
        lua_pushnumber(L, field.value);
        lua_setfield(L, -2, field.key);
    }
    return 1;
}

} // namespace

int fade(lua_State* L)
{
    const Call call = readCall(L, "object.fade", 1);
    const unsigned char alpha = alphaByte(call.values[0]);
    if (call.delay == 0.0f)
    {
        call.object->stopFadeAlpha();
        call.object->fadeAlpha(alpha, call.speed);
    }
    else
    {
        call.object->fadeAlphaQueue(alpha, call.speed, call.delay);
    }
    return 0;
}

int rotate(lua_State* L) { return animate(L, "object.rotate", {{ROTATE, 0}}); }
int moveX(lua_State* L) { return animate(L, "object.moveX", {{MOVE_X, 0}}); }
int moveY(lua_State* L) { return animate(L, "object.moveY", {{MOVE_Y, 0}}); }
int move(lua_State* L) { return animate(L, "object.move", {{MOVE_X, 0}, {MOVE_Y, 1}}); }
int resizeX(lua_State* L) { return animate(L, "object.resizeX", {{RESIZE_X, 0}}); }
int resizeY(lua_State* L) { return animate(L, "object.resizeY", {{RESIZE_Y, 0}}); }
int resize(lua_State* L) { return animate(L, "object.resize", {{RESIZE_X, 0}, {RESIZE_Y, 1}}); }
int scaleX(lua_State* L) { return animate(L, "object.scaleX", {{SCALE_X, 0}}); }
int scaleY(lua_State* L) { return animate(L, "object.scaleY", {{SCALE_Y, 0}}); }
int scale(lua_State* L) { return animate(L, "object.scale", {{SCALE_X, 0}, {SCALE_Y, 0}}); }

int destroy(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.destroy", "o");
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    refuseEngineOwned(L, "object.destroy", object);
    object->getDataset()->destroyObjects(object);
    return 0;
}

int destroyChildren(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.destroyChildren", "o");
    lumenui::Object* object = animatedObject(L);
    // All are checked before any goes: a refused call destroys nothing.
    for (lumenui::BaseObject* child : object->getChildren())
    {
        refuseEngineOwned(L, "object.destroyChildren", child);
    }
    object->destroyChildren();
    return 0;
}

int isAnimated(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.isAnimated", "o");
    lua_pushboolean(L, LuaInterface::getObject(L, 1)->isAnimated());
    return 1;
}

int getBoundingRect(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 2, "object.getBoundingRect", "oo");
    const planar::Rectangle rect = animatedObject(L)->getBoundingRect(ancestorArgument(L));
    return pushNumberTable(L, {{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}});
}

int getDerivedScale(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 2, "object.getDerivedScale", "oo");
    const planar::Vector2 scale = animatedObject(L)->getDerivedScale(ancestorArgument(L));
    return pushNumberTable(L, {{"x", scale.x}, {"y", scale.y}});
}

int getDerivedAlpha(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 2, "object.getDerivedAlpha", "oo");
    lua_pushnumber(L, animatedObject(L)->getDerivedAlpha(ancestorArgument(L)));
    return 1;
}

} // namespace lua_object
