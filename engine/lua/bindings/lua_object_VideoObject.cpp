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

// The object argument as a video object; any other object raises the class mismatch error.
TarnVideoObject* getVideoObjectArgument(const LuaInterface::LuaCppFunction& binding, lua_State* L)
{
    lumenui::Object* object = binding.getObjectArg(1);
    auto* result = dynamic_cast<TarnVideoObject*>(object);
    if (result == nullptr)
    {
        LuaInterface::raiseError(L, stratum::format("LuaCppFunction: Class mismatch, object class is '%s'",
                                                    object->getClassName().c_str()));
    }
    return result;
}

class play : public LuaInterface::LuaCppFunction
{
public:
    play() : LuaCppFunction("object.VideoObject.play") {}

protected:
    void execute() override
    {
        OgvVideoClip* clip = getVideoObjectArgument(*this, state)->getClip();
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
        OgvVideoClip* clip = getVideoObjectArgument(*this, state)->getClip();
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
        OgvVideoClip* clip = getVideoObjectArgument(*this, state)->getClip();
        if (clip != nullptr)
        {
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
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_object_VideoObject
