// The script methods of poly objects, object.PolyObject: emptying the vertices or the poly images, adding a vertex
// and adding an animated quad.
#include "engine/lua/bindings/lua_object_PolyObject.h"

#include <memory>

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/PolyImage.h"
#include "engine/objects/PolyObject.h"

namespace lua_object_PolyObject
{

namespace
{

using LuaInterface::LuaCppFunction;

// Lua hands numbers over as doubles and the poly types are filled with floats, so every numeric
// argument read in this file is narrowed here.
float floatArg(lua_State* L, int index)
{
    return static_cast<float>(LuaInterface::checkNumber(L, index));
}

// Calls clearVertices and nothing else; the poly images have their own method, so a script that
// wants both emptied makes two calls.
class clear : public LuaCppFunction
{
public:
    clear() : LuaCppFunction("clear", "o") {}

protected:
    void execute() override { LuaInterface::getObjectArgOf<PolyObject>(state, 1)->clearVertices(); }
};

class clearPolyImages : public LuaCppFunction
{
public:
    clearPolyImages() : LuaCppFunction("clearPolyImages", "o") {}

protected:
    void execute() override { LuaInterface::getObjectArgOf<PolyObject>(state, 1)->clearPolyImages(); }
};

// Adds one vertex per call from position x, y and texture coordinates u, v, with the color as an
// optional sixth argument.
class addVertex : public LuaCppFunction
{
public:
    addVertex() : LuaCppFunction("addVertex", "onnnns", 6) {}

protected:
    void execute() override
    {
        PolyObject* poly = LuaInterface::getObjectArgOf<PolyObject>(state, 1);
        const float x = floatArg(state, 2);
        const float y = floatArg(state, 3);
        const float u = floatArg(state, 4);
        const float v = floatArg(state, 5);
        // Opaque white stands when the call ends after v.
        lumen::Color color(255, 255, 255, 255);
        // lua_gettop counts an explicit nil as an argument, so a nil in sixth place goes to
        // getStringArg instead of keeping the white default.
        if (lua_gettop(state) >= 6)
        {
            color.set(getStringArg(6));
        }
        poly->addVertex(x, y, u, v, color);
    }
};

// Arguments 1 to 11 mean the same for every type: object, type name, eight numbers and color. What
// follows from 12 on depends on the type and is read by build.
class addPolyImage : public LuaCppFunction
{
public:
    addPolyImage() : LuaCppFunction("addPolyImage", "osnnnnnnnns", 100) {}

protected:
    void execute() override
    {
        PolyObject* poly = LuaInterface::getObjectArgOf<PolyObject>(state, 1);
        const stratum::String type = getStringArg(2);
        float common[8];
        // Arguments 3 to 10 land in common[0] to common[7]: x comes from argument 3, h from 6 and
        // vh from 10.
        for (int i = 0; i < 8; ++i)
        {
            common[i] = floatArg(state, 3 + i);
        }
        lumen::Color color;
        // Unlike in addVertex, the color is read without a look at the argument count, so it has
        // no default here.
        color.set(getStringArg(11));
        // build sets just the values special to the type; the shared fields are filled in below,
        // once for all types.
        std::unique_ptr<PolyImage> image = build(type);
        image->x = common[0];
        image->y = common[1];
        image->w = common[2];
        image->h = common[3];
        image->u = common[4];
        image->v = common[5];
        image->uw = common[6];
        image->vh = common[7];
        image->color = color;
        // Ownership passes to the poly object here, so image must not be used after this line.
        poly->addPolyImage(std::move(image));
    }

private:
    // The kind of the type name with its own values from argument 12 on; every argument is read before the
    // object changes, so a failing call adds nothing.
    std::unique_ptr<PolyImage> build(const stratum::String& type)
    {
        if (type == "")
        {
            return std::make_unique<PolyImage>();
        }
        if (type == "oscillate")
        {
            auto image = std::make_unique<PolyImageOscillate>();
            readOscillation(*image);
            return image;
        }
        if (type == "oscillate_rotate")
        {
            auto image = std::make_unique<PolyImageOscillateRotate>();
            readOscillation(*image);
            // The oscillation has taken arguments 12 to 15, so the rotation values start at 16 and
            // end at 19.
            image->angle = floatArg(state, 16);
            image->angleAmplitude = floatArg(state, 17);
            image->angleSpeed = floatArg(state, 18);
            image->anglePhase = floatArg(state, 19);
            return image;
        }
        if (type == "scroll")
        {
            auto image = std::make_unique<PolyImageScroll>();
            image->speed = floatArg(state, 12);
            return image;
        }
        if (type == "glow")
        {
            auto image = std::make_unique<PolyImageGlow>();
            readGlow(*image, 12);
            return image;
        }
        if (type == "parallax")
        {
            auto image = std::make_unique<PolyImageParallax>();
            image->factor = floatArg(state, 12);
            return image;
        }
        if (type == "parallaxGlow")
        {
            auto image = std::make_unique<PolyImageParallaxGlow>();
            image->factor = floatArg(state, 12);
            // The factor occupies argument 12, which moves the glow values one place on, to 13, 14
            // and 15.
            readGlow(*image, 13);
            return image;
        }
        // An unknown name leaves execute before addPolyImage is reached, so the object keeps the
        // images it had.
        throw stratum::_Exception("PolyObject: Unknown PolyImage type: " + type, __FILE__, __LINE__);
    }

    // The positions are fixed because both oscillating types put these four values first.
    void readOscillation(PolyImageOscillate& image)
    {
        image.amplitudeX = floatArg(state, 12);
        image.amplitudeY = floatArg(state, 13);
        image.speed = floatArg(state, 14);
        image.phase = floatArg(state, 15);
    }

    // first is the argument index of minAlpha, and the other two follow it: 12 reads 12 to 14, 13
    // reads 13 to 15.
    void readGlow(PolyImageGlow& image, int first)
    {
        image.minAlpha = floatArg(state, first);
        image.maxAlpha = floatArg(state, first + 1);
        image.speed = floatArg(state, first + 2);
    }
};

} // namespace

// The prefix is shared by all bindings, so it is set before the four registrations and emptied
// after them, or it would still be set for whatever registers next.
void registerNamespace()
{
    LuaInterface::setNamespacePrefix("object.PolyObject");
    LuaInterface::registerBinding<clear>("clear");
    LuaInterface::registerBinding<clearPolyImages>("clearPolyImages");
    LuaInterface::registerBinding<addVertex>("addVertex");
    LuaInterface::registerBinding<addPolyImage>("addPolyImage");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_object_PolyObject
