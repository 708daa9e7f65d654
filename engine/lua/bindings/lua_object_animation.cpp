// The one-call animations of "object", destroying objects, and the derived geometry of an object.
#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/bindings/lua_object.h"
#include "ui/Animator.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/objects/Object.h"

namespace lua_object
{

namespace
{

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

// The common shape of the shortcuts: object, `values` target values, speed and an optional delay. A delay of 0
// replaces the running animators of the kind, any other delay (NaN included) queues behind them.
struct Shortcut
{
    const char* name;
    const char* signature;
    int values;
    void (*now)(lumenui::Object* object, const float* values, float speed);
    void (*queue)(lumenui::Object* object, const float* values, float speed, float delay);
};

int animate(lua_State* L, const Shortcut& shortcut)
{
    const int required = shortcut.values + 2;
    LuaInterface::checkArgumentCountRange(L, required, required + 1, shortcut.name, shortcut.signature);
    lumenui::Object* object = animatedObject(L);
    float values[2] = {};
    for (int i = 0; i < shortcut.values; ++i)
    {
        values[i] = numberArgument(L, 2 + i);
    }
    const float speed = numberArgument(L, required);
    const float delay = numberArgument(L, required + 1);
    if (delay == 0.0f)
    {
        shortcut.now(object, values, speed);
    }
    else
    {
        shortcut.queue(object, values, speed, delay);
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

const Shortcut FADE = {
    "object.fade", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopFadeAlpha();
        o->fadeAlpha(alphaByte(v[0]), speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay)
    { o->fadeAlphaQueue(alphaByte(v[0]), speed, delay); },
};
const Shortcut ROTATE = {
    "object.rotate", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopRotate();
        o->rotate(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->rotateQueue(v[0], speed, delay); },
};
const Shortcut MOVE_X = {
    "object.moveX", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopMoveX();
        o->moveX(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->moveXQueue(v[0], speed, delay); },
};
const Shortcut MOVE_Y = {
    "object.moveY", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopMoveY();
        o->moveY(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->moveYQueue(v[0], speed, delay); },
};
const Shortcut MOVE = {
    "object.move", "onnnn", 2,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopMove();
        o->move(v[0], v[1], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->moveQueue(v[0], v[1], speed, delay); },
};
const Shortcut RESIZE_X = {
    "object.resizeX", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopResizeX();
        o->resizeX(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->resizeXQueue(v[0], speed, delay); },
};
const Shortcut RESIZE_Y = {
    "object.resizeY", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopResizeY();
        o->resizeY(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->resizeYQueue(v[0], speed, delay); },
};
const Shortcut RESIZE = {
    "object.resize", "onnnn", 2,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopResize();
        o->resizeX(v[0], speed);
        o->resizeY(v[1], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay)
    {
        o->resizeXQueue(v[0], speed, delay);
        o->resizeYQueue(v[1], speed, delay);
    },
};
const Shortcut SCALE_X = {
    "object.scaleX", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopScaleX();
        o->scaleX(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->scaleXQueue(v[0], speed, delay); },
};
const Shortcut SCALE_Y = {
    "object.scaleY", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopScaleY();
        o->scaleY(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay) { o->scaleYQueue(v[0], speed, delay); },
};
const Shortcut SCALE = {
    "object.scale", "onnn", 1,
    [](lumenui::Object* o, const float* v, float speed)
    {
        o->stopScaleX();
        o->stopScaleY();
        o->scaleX(v[0], speed);
        o->scaleY(v[0], speed);
    },
    [](lumenui::Object* o, const float* v, float speed, float delay)
    {
        o->scaleXQueue(v[0], speed, delay);
        o->scaleYQueue(v[0], speed, delay);
    },
};

// The optional second argument of the geometry queries; absent, or an animator, means the root of the tree.
const lumenui::Object* ancestorArgument(lua_State* L)
{
    if (lua_gettop(L) < 2)
    {
        return nullptr;
    }
    return dynamic_cast<lumenui::Object*>(LuaInterface::getObject(L, 2));
}

void setNumberField(lua_State* L, const char* key, float value)
{
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

} // namespace

int fade(lua_State* L) { return animate(L, FADE); }
int rotate(lua_State* L) { return animate(L, ROTATE); }
int moveX(lua_State* L) { return animate(L, MOVE_X); }
int moveY(lua_State* L) { return animate(L, MOVE_Y); }
int move(lua_State* L) { return animate(L, MOVE); }
int resizeX(lua_State* L) { return animate(L, RESIZE_X); }
int resizeY(lua_State* L) { return animate(L, RESIZE_Y); }
int resize(lua_State* L) { return animate(L, RESIZE); }
int scaleX(lua_State* L) { return animate(L, SCALE_X); }
int scaleY(lua_State* L) { return animate(L, SCALE_Y); }
int scale(lua_State* L) { return animate(L, SCALE); }

int destroy(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.destroy", "o");
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    object->getDataset()->destroyObjects(object);
    return 0;
}

int destroyChildren(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.destroyChildren", "o");
    animatedObject(L)->destroyChildren();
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
    lua_newtable(L);
    setNumberField(L, "x", rect.x);
    setNumberField(L, "y", rect.y);
    setNumberField(L, "w", rect.w);
    setNumberField(L, "h", rect.h);
    return 1;
}

int getDerivedScale(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 2, "object.getDerivedScale", "oo");
    const planar::Vector2 scale = animatedObject(L)->getDerivedScale(ancestorArgument(L));
    lua_newtable(L);
    setNumberField(L, "x", scale.x);
    setNumberField(L, "y", scale.y);
    return 1;
}

int getDerivedAlpha(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 2, "object.getDerivedAlpha", "oo");
    lua_pushnumber(L, animatedObject(L)->getDerivedAlpha(ancestorArgument(L)));
    return 1;
}

} // namespace lua_object
