// The script namespace "font": TrueType fonts from the game's "data/ui/fonts/" folder registered with the text
// renderer, the default font, measuring text, and the renderer's border offset, shadow offset and ideograph words.
#include "engine/lua/bindings/lua_font.h"

#include <memory>

#include <lua.hpp>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hresource.h"
#include "base/planar/Vector2.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"

namespace lua_font
{

namespace
{

using LuaInterface::LuaCppFunction;

const char* const FONT_FOLDER = "data/ui/fonts/";
// The tallest font a game can create, in pixels: a title on a large screen is a few hundred pixels tall, and each
// glyph is rasterised at this height into the font's textures (a height of a billion took most of a minute).
constexpr float MAX_FONT_HEIGHT = 512.0f;
// The largest scale a font is drawn at: past it the glyphs are blurred blocks, and the drawn text outgrows any
// screen.
constexpr float MAX_FONT_SCALE = 16.0f;

// The text renderer starts after the Lua state, and tools may run scripts without one.
scrib::Renderer& renderer(lua_State* L)
{
    if (scrib::mainRenderer == nullptr)
    {
        LuaInterface::raiseError(L, "The text renderer is not running.");
    }
    return *scrib::mainRenderer;
}

float numberArg(lua_State* L, int index)
{
    return static_cast<float>(LuaInterface::checkNumber(L, index));
}

} // namespace

// Argument 1 of the measuring functions: a font name, optionally followed by ":" and a scale. Only the name is
// checked; the whole text goes to the renderer, whose lookup applies the scale.
stratum::String getFontArgument(const LuaCppFunction& binding, lua_State* L)
{
    const stratum::String argument = binding.getStringArg(1);
    const std::size_t colon = argument.find(':');
    const stratum::String name = colon == std::string::npos ? argument : stratum::String(argument.substr(0, colon));
    if (!renderer(L).hasFont(name))
    {
        LuaInterface::raiseError(L, "Error, font '" + argument + "' not found!");
    }
    return argument;
}

class getTextHeight : public LuaCppFunction
{
public:
    getTextHeight() : LuaCppFunction("getTextHeight", "ssn") {}

protected:
    void execute() override
    {
        const stratum::String font = getFontArgument(*this, state);
        const stratum::String text = getStringArg(2);
        results += LuaInterface::pushNumber(state, renderer(state).getTextHeight(font, text, numberArg(state, 3)));
    }
};

class getTextWidth : public LuaCppFunction
{
public:
    getTextWidth() : LuaCppFunction("getTextWidth", "ss") {}

protected:
    void execute() override
    {
        const stratum::String font = getFontArgument(*this, state);
        results += LuaInterface::pushNumber(state, renderer(state).getTextWidth(font, getStringArg(2)));
    }
};

// file, name, height, scale, optional line height (0: the height), optional descender (else the font file's).
class create : public LuaCppFunction
{
public:
    create() : LuaCppFunction("create", "ssnnnn", 6) {}

protected:
    void execute() override
    {
        const stratum::String path = FONT_FOLDER + getFileNameArg(1, "font.create");
        // A name that climbs out of the font folder ("..") finds no font there, whatever lies outside.
        if (!stratum::Path::normalise(path).startsWith(FONT_FOLDER) ||
            !stratum::File::exists(stratum::Resource::makeFullPath(path)))
        {
            LuaInterface::raiseError(state, "Unable to create font resource '" + path + "', file not found!");
        }
        const stratum::String name = getStringArg(2);
        const float height = numberArg(state, 3);
        const float scale = numberArg(state, 4);
        // NaN fails every comparison and is refused with the rest.
        if (!(height > 0.0f && height <= MAX_FONT_HEIGHT))
        {
            LuaInterface::raiseError(state, stratum::format("Unable to create font '%s', height %g is not within "
                                                            "(0, %g] pixels!",
                                                            name.c_str(), static_cast<double>(height),
                                                            static_cast<double>(MAX_FONT_HEIGHT)));
        }
        if (!(scale > 0.0f && scale <= MAX_FONT_SCALE))
        {
            LuaInterface::raiseError(state, stratum::format("Unable to create font '%s', scale %g is not within "
                                                            "(0, %g]!",
                                                            name.c_str(), static_cast<double>(scale),
                                                            static_cast<double>(MAX_FONT_SCALE)));
        }
        const int count = lua_gettop(state);
        const float lineHeight = count > 4 ? numberArg(state, 5) : 0.0f;
        std::unique_ptr<scribttf::FontTtf> font;
        if (count == 6)
        {
            font = std::make_unique<scribttf::FontTtf>(path, name, height, scale, lineHeight, numberArg(state, 6));
        }
        else
        {
            font = std::make_unique<scribttf::FontTtf>(path, name, height, scale, lineHeight);
        }
        // Registered, a file that is not a font would leave every text in it blank without another word.
        if (!font->isReadAsFont())
        {
            LuaInterface::raiseError(state, "Unable to create font resource '" + path + "', file is not a font!");
        }
        scrib::Renderer& fonts = renderer(state);
        // A name already registered throws, and the font is not kept.
        fonts.registerFont(font.get(), true);
        font.release();
        if (fonts.getDefaultFontName() == "")
        {
            fonts.setDefaultFont(name);
        }
    }
};

class exists : public LuaCppFunction
{
public:
    exists() : LuaCppFunction("exists", "s") {}

protected:
    void execute() override
    {
        lua_pushboolean(state, renderer(state).hasFont(getStringArg(1)));
        ++results;
    }
};

class destroy : public LuaCppFunction
{
public:
    destroy() : LuaCppFunction("destroy", "s") {}

protected:
    void execute() override
    {
        const stratum::String name = getStringArg(1);
        scrib::Renderer& fonts = renderer(state);
        if (!fonts.hasFont(name))
        {
            LuaInterface::reportWarning(state, "Unable to destroy font '" + name + "', font not found.");
            return;
        }
        try
        {
            fonts.destroyFont(fonts.getFont(name));
        }
        catch (const LuaInterface::RaisedError&)
        {
            throw;
        }
        catch (const stratum::_Exception& e)
        {
            LuaInterface::reportWarning(state, e.getMessage());
        }
    }
};

class setBorderOffset : public LuaCppFunction
{
public:
    setBorderOffset() : LuaCppFunction("setBorderOffset", "n") {}

protected:
    // The renderer clears its text caches only when a setting changes.
    void execute() override { renderer(state).setBorderOffset(numberArg(state, 1)); }
};

class setShadowOffset : public LuaCppFunction
{
public:
    setShadowOffset() : LuaCppFunction("setShadowOffset", "nn") {}

protected:
    void execute() override
    {
        renderer(state).setShadowOffset(planar::Vector2(numberArg(state, 1), numberArg(state, 2)));
    }
};

class setUseIdeographWords : public LuaCppFunction
{
public:
    setUseIdeographWords() : LuaCppFunction("setUseIdeographWords", "b") {}

protected:
    void execute() override { renderer(state).setUseIdeographWords(lua_toboolean(state, 1) != 0); }
};

class getDefaultFont : public LuaCppFunction
{
public:
    getDefaultFont() : LuaCppFunction("getDefaultFont") {}

protected:
    void execute() override { pushString(renderer(state).getDefaultFontName()); }
};

class setDefaultFont : public LuaCppFunction
{
public:
    setDefaultFont() : LuaCppFunction("setDefaultFont", "s") {}

protected:
    void execute() override { renderer(state).setDefaultFont(getStringArg(1)); }
};

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("font");
    LuaInterface::registerBinding<getTextHeight>("getTextHeight");
    LuaInterface::registerBinding<getTextWidth>("getTextWidth");
    LuaInterface::registerBinding<create>("create");
    LuaInterface::registerBinding<exists>("exists");
    LuaInterface::registerBinding<destroy>("destroy");
    LuaInterface::registerBinding<setBorderOffset>("setBorderOffset");
    LuaInterface::registerBinding<setShadowOffset>("setShadowOffset");
    LuaInterface::registerBinding<setUseIdeographWords>("setUseIdeographWords");
    LuaInterface::registerBinding<getDefaultFont>("getDefaultFont");
    LuaInterface::registerBinding<setDefaultFont>("setDefaultFont");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_font
