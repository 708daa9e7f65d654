/*
 * Lets scripts play, pause and stop the clip of a video object. Each function takes the object as
 * argument 1, fetches its clip and acts on it at once, keeping no state of its own.
 * registerNamespace has to run before scripts can call them.
 */
#include "engine/lua/bindings/lua_object_VideoObject.h"

#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/TarnVideoObject.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoClip.h"

namespace lua_object_VideoObject
{

namespace
{

class play : public LuaInterface::LuaCppFunction
{
public:
    play() : LuaCppFunction("object.VideoObject.play") {}

protected:
    void execute() override
    {
        OgvVideoClip* clip = LuaInterface::getObjectArgOf<TarnVideoObject>(state, 1)->getClip();
        // An object without a clip makes the call do nothing, with no error raised; pause and stop
        // keep the same rule.
        if (clip != nullptr)
        {
            clip->getTimer()->play();
        }
    }
};

class pause : public LuaInterface::LuaCppFunction
{
public:
    pause() : LuaCppFunction("object.VideoObject.pause") {}

protected:
    void execute() override
    {
        OgvVideoClip* clip = LuaInterface::getObjectArgOf<TarnVideoObject>(state, 1)->getClip();
        if (clip != nullptr)
        {
            clip->getTimer()->pause();
        }
    }
};

class stop : public LuaInterface::LuaCppFunction
{
public:
    stop() : LuaCppFunction("object.VideoObject.stop") {}

protected:
    void execute() override
    {
        OgvVideoClip* clip = LuaInterface::getObjectArgOf<TarnVideoObject>(state, 1)->getClip();
        if (clip != nullptr)
        {
            // Goes to the clip itself, where play and pause go to its timer.
            clip->stop();
        }
    }
};

} // namespace

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("object.VideoObject");
    LuaInterface::registerBinding<play>("play");
    LuaInterface::registerBinding<pause>("pause");
    LuaInterface::registerBinding<stop>("stop");
    // Emptied again so that later registrations do not inherit this prefix.
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_object_VideoObject
