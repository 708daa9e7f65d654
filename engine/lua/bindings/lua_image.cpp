#include "engine/lua/bindings/lua_image.h"

#include <memory>

#include <lua.hpp>

#include "base/hdir.h"
#include "base/hexception.h"
#include "engine/Chapter.h"
#include "engine/Session.h"
#include "engine/Scene.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "ui/BaseImage.h"
#include "ui/CompositeImage.h"
#include "ui/Exceptions.h"
#include "ui/Image.h"
#include "ui/SkinImage.h"
#include "ui/Texture.h"
#include "ui/TileImage.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lua_image
{

namespace
{

stratum::String text(lua_State* L, int index)
{
    return stratum::String(LuaInterface::getString(L, index));
}

// luaL_checklstring's rule without its jump: a string or a number, else the library's argument error.
stratum::String checkedText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
    {
        LuaInterface::raiseTypeError(L, index, "string");
    }
    return text(L, index);
}

Chapter* getChapter(lua_State* L, const stratum::String& name)
{
    lumenui::Dataset* dataset = LuaInterface::getDataset(L, name, "");
    Chapter* chapter = dynamic_cast<Chapter*>(dataset);
    if (chapter == nullptr)
    {
        LuaInterface::raiseError(L, "Dataset '" + name + "' found, but it's not a Chapter class, dynamic cast failed.");
    }
    return chapter;
}

// A bare name in the active scene's chapter, "<dataset>.<image>" in that dataset.
lumenui::BaseImage* findImage(lua_State* L, const stratum::String& name)
{
    lumenui::Dataset* dataset = nullptr;
    stratum::String datasetName;
    stratum::String rest;
    if (!name.split(".", datasetName, rest))
    {
        if (tarn::activeScene == nullptr)
        {
            LuaInterface::raiseError(L, "Failed fetching image '" + name +
                                            "', dataset prefix wasn't given and the active scene is not set yet");
        }
        dataset = tarn::activeScene->getChapter();
    }
    else
    {
        try
        {
            dataset = lumenui::getDatasetByName(datasetName);
        }
        catch (const stratum::_Exception&)
        {
            LuaInterface::raiseError(L, "Failed fetching image '" + name + "', dataset '" + datasetName +
                                            "' not found!");
        }
    }
    stratum::String failure;
    try
    {
        return dataset->getImage(name);
    }
    catch (const stratum::_Exception& e)
    {
        failure = e.getMessage();
    }
    LuaInterface::raiseError(L, failure);
}

// Runs a framework call, its exception becoming the script's error with the exception's message.
template <typename Operation> auto converting(lua_State* L, Operation operation) -> decltype(operation())
{
    stratum::String failure;
    try
    {
        return operation();
    }
    catch (const LuaInterface::RaisedError&)
    {
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        failure = e.getMessage();
    }
    LuaInterface::raiseError(L, failure);
}

lumenui::CompositeImage* requireComposite(lua_State* L, lumenui::BaseImage* image, const char* verb)
{
    auto* composite = dynamic_cast<lumenui::CompositeImage*>(image);
    if (composite == nullptr)
    {
        LuaInterface::raiseError(L, stratum::String("Unable to ") + verb + " 'references' property on image '" +
                                        image->getFullName() + "', image not a CompositeImage");
    }
    return composite;
}

// The references of the table at index replace the composite's, read in full before any is changed.
void setReferences(lua_State* L, int index, lumenui::CompositeImage* composite)
{
    index = index > 0 ? index : lua_gettop(L) + index + 1;
    harray<lumenui::CompositeImage::ImageRef> references;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        lumenui::CompositeImage::ImageRef reference;
        reference.image = findImage(L, LuaInterface::getTableString(L, lua_gettop(L), "image"));
        reference.rect.x = LuaInterface::getTableNumber(L, "x");
        reference.rect.y = LuaInterface::getTableNumber(L, "y");
        reference.rect.w = LuaInterface::getTableNumber(L, "w");
        reference.rect.h = LuaInterface::getTableNumber(L, "h");
        references.add(reference);
        lua_pop(L, 1);
    }
    composite->clearImageRefs();
    for (const auto& reference : references)
    {
        composite->addImageRef(reference.image, reference.rect);
    }
}

int pushReferences(lua_State* L, lumenui::CompositeImage* composite)
{
    const harray<lumenui::CompositeImage::ImageRef>& references = composite->getImageRefs();
    lua_createtable(L, static_cast<int>(references.size()), 0);
    for (int i = 0; i < static_cast<int>(references.size()); ++i)
    {
        lua_createtable(L, 0, 5);
        LuaInterface::pushString(L, references[i].image->getName());
        lua_setfield(L, -2, "name");
        const planar::Rectangle& r = references[i].rect;
        const float values[] = {r.x, r.y, r.w, r.h};
        const char* keys[] = {"x", "y", "w", "h"};
        for (int k = 0; k < 4; ++k)
        {
            lua_pushnumber(L, values[k]);
            lua_setfield(L, -2, keys[k]);
        }
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int getProperty(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.getProperty", "ss");
    lumenui::BaseImage* image = findImage(L, text(L, 1));
    const stratum::String property = text(L, 2);
    if (property == "references")
    {
        return pushReferences(L, requireComposite(L, image, "get"));
    }
    for (const lumenui::PropertyDescription& description : image->getPropertyDescriptions())
    {
        if (description.name == property)
        {
            const stratum::String value = converting(L, [&] { return image->getProperty(property); });
            return LuaInterface::pushPropertyValue(L, value, description);
        }
    }
    LuaInterface::raiseError(L, "Image '" + image->getFullName() + "' has no property named: " + property);
}

int setProperty(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 3, "image.setProperty", "ss?");
    lumenui::BaseImage* image = findImage(L, checkedText(L, 1));
    const stratum::String property = text(L, 2);
    if (property == "references")
    {
        lumenui::CompositeImage* composite = requireComposite(L, image, "set");
        setReferences(L, 3, composite);
        return 0;
    }
    const stratum::String value = text(L, 3);
    converting(L, [&] { return image->setProperty(property, value); });
    return 0;
}

// Names of texture files stay inside the game data: an absolute name, or one that climbs out of the game folder,
// is refused, and the texture is made from game data without touching the process-wide working folder.
stratum::String textureKey(Chapter* chapter, const stratum::String& name)
{
    return name.startsWith("/") ? name : chapter->getFilePath() + "/" + name;
}

bool leavesGameData(const stratum::String& path)
{
    if (path.startsWith("/") || path.contains("\\"))
    {
        return true;
    }
    for (const stratum::String& segment : path.split("/"))
    {
        if (segment == "..")
        {
            return true;
        }
    }
    return false;
}

int createTexture(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.createTexture", "ss");
    Chapter* chapter = getChapter(L, text(L, 1));
    const stratum::String file = text(L, 2);
    const stratum::String path = stratum::Path::normalise(chapter->getFilePath() + "/" + file);
    if (file.startsWith("/") || leavesGameData(path))
    {
        LuaInterface::raiseError(L, "Unable to create texture, '" + file + "' lies outside the game data");
    }
    lumen::Texture* platformTexture =
        lumen::mainRenderSystem != nullptr
            ? lumen::mainRenderSystem->createTexture(true, path, lumen::Texture::LOAD_ON_DEMAND)
            : nullptr;
    if (platformTexture == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to create texture, '" + path + "' not found");
    }
    const stratum::String name = platformTexture->getFilename();
    auto texture = std::make_unique<lumenui::Texture>(name, platformTexture, false);
    converting(L, [&] { chapter->registerTexture(texture.get()); });
    texture.release();
    return LuaInterface::pushString(L, name);
}

int exists(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.exists", "ss");
    Chapter* chapter = getChapter(L, checkedText(L, 1));
    lua_pushboolean(L, chapter->getImages().hasKey(text(L, 2)));
    return 1;
}

int textureExists(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.textureExists", "ss");
    Chapter* chapter = getChapter(L, text(L, 1));
    lua_pushboolean(L, chapter->getTextures().hasKey(textureKey(chapter, text(L, 2))));
    return 1;
}

lumenui::Texture* fetchTexture(lua_State* L, Chapter* chapter, const stratum::String& name)
{
    return converting(L, [&] { return chapter->getTexture(name); });
}

std::unique_ptr<lumenui::BaseImage> makeImage(lua_State* L, const stratum::String& type, lumenui::Texture* texture,
                                              const stratum::String& name, const planar::Rectangle& rect)
{
    if (type == "CompositeImage")
    {
        return std::make_unique<lumenui::CompositeImage>(name, planar::Vector2(rect.w, rect.h));
    }
    if (texture == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to create Image, invalid texture");
    }
    if (type == "Image")
    {
        return std::make_unique<lumenui::Image>(texture, name, rect);
    }
    if (type == "TileImage")
    {
        return std::make_unique<lumenui::TileImage>(texture, name, rect);
    }
    if (type == "SkinImage")
    {
        return std::make_unique<lumenui::SkinImage>(texture, name, rect);
    }
    LuaInterface::raiseError(L, "Unable to create image of unknown type '" + type + "'");
}

// The image is registered only once every key was applied; until then it is owned here, so a refused key or name
// leaves nothing behind.
int create(lua_State* L)
{
    if (lua_gettop(L) == 0)
    {
        LuaInterface::raiseError(L, "image.create expects at least 1 argument");
    }
    Chapter* chapter = nullptr;
    std::unique_ptr<lumenui::BaseImage> image;
    if (lua_istable(L, 1))
    {
        const stratum::String type = LuaInterface::getTableStringOrDefault(L, "type", "Image");
        chapter = getChapter(L, LuaInterface::getTableString(L, 1, "dataset"));
        const stratum::String name = LuaInterface::getTableString(L, 1, "name");
        const stratum::String textureName = LuaInterface::getTableStringOrDefault(L, "texture", "");
        const planar::Rectangle rect(LuaInterface::getTableNumberOrDefault(L, "x", 0.0f),
                                     LuaInterface::getTableNumberOrDefault(L, "y", 0.0f),
                                     LuaInterface::getTableNumberOrDefault(L, "w", 0.0f),
                                     LuaInterface::getTableNumberOrDefault(L, "h", 0.0f));
        lumenui::Texture* texture = textureName.empty() ? nullptr : fetchTexture(L, chapter, textureName);
        image = makeImage(L, type, texture, name, rect);
        lua_pushnil(L);
        while (lua_next(L, 1) != 0)
        {
            lua_pushvalue(L, -2);
            const stratum::String key = text(L, -1);
            lua_pop(L, 1);
            if (key == "x" || key == "y" || key == "w" || key == "h" || key == "name" || key == "type" ||
                key == "dataset" || key == "texture")
            {
                lua_pop(L, 1);
                continue;
            }
            if (key == "references")
            {
                setReferences(L, -1, requireComposite(L, image.get(), "set"));
            }
            else
            {
                const stratum::String value = text(L, -1);
                lumenui::BaseImage* made = image.get();
                converting(L, [&] { return made->setProperty(key, value); });
            }
            lua_pop(L, 1);
        }
    }
    else
    {
        LuaInterface::checkArgumentCount(L, 7, "image.create", "sssnnnn");
        chapter = getChapter(L, text(L, 1));
        lumenui::Texture* texture = fetchTexture(L, chapter, text(L, 2));
        const planar::Rectangle rect(static_cast<float>(lua_tonumber(L, 4)), static_cast<float>(lua_tonumber(L, 5)),
                                     static_cast<float>(lua_tonumber(L, 6)), static_cast<float>(lua_tonumber(L, 7)));
        image = makeImage(L, "Image", texture, text(L, 3), rect);
    }
    const stratum::String name = image->getName();
    lumenui::BaseImage* made = image.get();
    converting(L, [&] { chapter->registerImage(made); });
    image.release();
    return LuaInterface::pushString(L, name);
}

int destroy(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.destroy", "ss");
    Chapter* chapter = getChapter(L, text(L, 1));
    const stratum::String name = text(L, 2);
    lumenui::BaseImage* image = nullptr;
    try
    {
        image = chapter->getImage(name);
    }
    catch (const lumenui::_ObjectNotExistsException& e)
    {
        LuaInterface::reportWarning(L, e.getMessage());
        return 0;
    }
    lumenui::Object* root = tarn::ui != nullptr ? tarn::ui->getRootObject() : nullptr;
    if (lumenui::Object* user = findImageUser(root, image))
    {
        LuaInterface::raiseError(L, stratum::format("Error destroying image '%s', another object is using it: %s",
                                                    image->getFullName().c_str(), user->getFullName().c_str()));
    }
    chapter->unregisterImage(image);
    delete image;
    return 0;
}

// Whether the image draws from the texture, directly or through a composite's parts.
bool usesTexture(lumenui::BaseImage* image, lumenui::Texture* texture)
{
    harray<lumenui::Texture*> textures;
    tarn::collectObjectTextures(image, textures);
    return textures.contains(texture);
}

// A texture images still draw from is refused: deleting it would leave them pointing at freed memory.
int destroyTexture(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.destroyTexture", "ss");
    Chapter* chapter = getChapter(L, text(L, 1));
    const stratum::String name = text(L, 2);
    lumenui::Texture* texture = nullptr;
    try
    {
        texture = chapter->getTexture(name);
    }
    catch (const lumenui::_ObjectNotExistsException& e)
    {
        LuaInterface::reportWarning(L, e.getMessage());
        return 0;
    }
    for (const auto& entry : chapter->getImages())
    {
        if (usesTexture(entry.second, texture))
        {
            LuaInterface::raiseError(L, "Error destroying texture '" + name + "', image '" +
                                            entry.second->getFullName() + "' is using it");
        }
    }
    chapter->unregisterTexture(texture);
    delete texture;
    return 0;
}

int preload(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.preload", "ss");
    Chapter* chapter = getChapter(L, text(L, 1));
    lumenui::BaseImage* image = nullptr;
    try
    {
        image = chapter->getImage(text(L, 2));
    }
    catch (const lumenui::_ObjectNotExistsException& e)
    {
        LuaInterface::reportWarning(L, e.getMessage());
        return 0;
    }
    harray<lumenui::Texture*> textures;
    tarn::collectObjectTextures(image, textures);
    for (lumenui::Texture* texture : textures)
    {
        lumen::Texture* platform = texture->getTexture();
        if (platform != nullptr && !platform->isLoaded() && !platform->isLoadedAsync() &&
            !platform->isAsyncLoadQueued())
        {
            texture->loadAsync();
        }
    }
    return 0;
}

} // namespace

lumenui::Object* findImageUser(lumenui::Object* root, lumenui::BaseImage* image)
{
    if (root == nullptr)
    {
        return nullptr;
    }
    if (root->getUsedImages().contains(image))
    {
        return root;
    }
    for (lumenui::Object* child : root->getChildObjects())
    {
        if (lumenui::Object* user = findImageUser(child, image))
        {
            return user;
        }
    }
    return nullptr;
}

void registerNamespace()
{
    LuaInterface::namespacePrefix = "";
    const struct
    {
        lua_CFunction function;
        const char* name;
    } functions[] = {
        {getProperty, "image.getProperty"},
        {setProperty, "image.setProperty"},
        {createTexture, "image.createTexture"},
        {exists, "image.exists"},
        {textureExists, "image.textureExists"},
        {create, "image.create"},
        {destroy, "image.destroy"},
        {destroyTexture, "image.destroyTexture"},
        {preload, "image.preload"},
    };
    for (const auto& entry : functions)
    {
        LuaInterface::registerFunction(entry.function, entry.name);
    }
}

} // namespace lua_image
