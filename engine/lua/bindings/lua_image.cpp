/*
 * Gives scripts access to dataset images and textures: reading and setting properties, creating,
 * testing, destroying and preloading. A binding typically checks its arguments, resolves a chapter
 * or image by name, does its work and returns how many values it left on the Lua stack. Exceptions
 * from the dataset calls become script errors, or warnings where a script destroys or preloads
 * something absent. A new image or texture belongs to this code until the chapter has registered
 * it. Destruction runs the other way: search images and objects for a remaining user, unregister,
 * then delete.
 */
#include "engine/lua/bindings/lua_image.h"

#include <functional>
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

// Makes no type check of its own and leaves refusal to getString. Bindings that want the library's
// argument error for a wrong type call checkedText instead.
stratum::String text(lua_State* L, int index)
{
    return stratum::String(LuaInterface::getString(L, index));
}

// luaL_checklstring's rule without its jump: a string or a number, else the library's argument error.
stratum::String checkedText(lua_State* L, int index)
{
    // A missing argument and nil have types of their own, so both are refused here, while a number
    // such as 12 passes and is read as text.
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
    {
        LuaInterface::raiseTypeError(L, index, "string");
    }
    return text(L, index);
}

// Narrows the named dataset to a Chapter. A dataset of another class raises an error instead of
// giving null, so callers use the result without testing it.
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
    // split returns false when the name holds no dot: "door" is then sought in the active scene's
    // chapter, while "level1.door" sets datasetName to "level1". rest goes unused, because
    // getImage below receives the whole name, prefix included.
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
    // The message is copied out of the handler, so the error is raised after the caught exception
    // is done with. raiseError does not come back, which is why no return statement follows it.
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

// Shared by getProperty, setProperty and create; verb ("get" or "set") only completes the error
// text. The result is never null, since an image of another class raises.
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
    // The index is made absolute because the pushes below would shift a relative one. create
    // passes -1 with its table, a key and the value on the stack: the top is 3, and 3 + -1 + 1 =
    // 3, the value's own slot.
    index = index > 0 ? index : lua_gettop(L) + index + 1;
    if (!lua_istable(L, index))
    {
        LuaInterface::raiseError(L, "The 'references' of image '" + composite->getFullName() +
                                        "' must be a table, got " + luaL_typename(L, index));
    }
    harray<lumenui::CompositeImage::ImageRef> references;
    // nil is the key that starts a traversal. lua_next takes the previous key and pushes the next
    // key with its value, so the pop at the end of the loop must remove the value alone and leave
    // the key.
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        lumenui::CompositeImage::ImageRef reference;
        reference.image = findImage(L, LuaInterface::getTableString(L, lua_gettop(L), "image"));
        // Tested while the old references are still in place, so a refused entry leaves the
        // composite as it was.
        if (composite->wouldCycle(reference.image))
        {
            LuaInterface::raiseError(L, "Image '" + composite->getFullName() + "' cannot refer to image '" +
                                            reference.image->getFullName() + "', the reference would close a cycle");
        }
        // These calls take no index and read the entry on top of the stack, so nothing may be left
        // above it before they run.
        reference.rect.x = LuaInterface::getTableNumber(L, "x");
        reference.rect.y = LuaInterface::getTableNumber(L, "y");
        reference.rect.w = LuaInterface::getTableNumber(L, "w");
        reference.rect.h = LuaInterface::getTableNumber(L, "h");
        references.add(reference);
        lua_pop(L, 1);
    }
    // Taken by value, because the composite's list is emptied on the next line and this copy is
    // what goes back if the new references prove too many.
    const harray<lumenui::CompositeImage::ImageRef> previous = composite->getImageRefs();
    composite->clearImageRefs();
    for (const auto& reference : references)
    {
        composite->addImageRef(reference.image, reference.rect);
    }
    // The composite's draw grows, and so does the draw of every composite that shows it.
    const lumenui::CompositeImage* tooLarge = composite->drawnImages() > lumenui::CompositeImage::kMaxDrawnImages
                                                  ? composite
                                                  : nullptr;
    // The composites to check can live in any dataset, so all of them are walked. The first one
    // found over the limit is kept for the error text, and the composite being changed was
    // measured before the loop.
    for (const auto& [datasetName, dataset] : lumenui::datasets)
    {
        for (const auto& [imageName, image] : dataset->getImages())
        {
            const auto* other = dynamic_cast<const lumenui::CompositeImage*>(image);
            // wouldCycle serves here as a test for "other shows composite": putting other inside
            // composite closes a cycle when other already reaches it. The count is compared with a
            // strict "greater than", so drawing exactly kMaxDrawnImages images is accepted.
            if (tooLarge == nullptr && other != nullptr && other != composite && composite->wouldCycle(other) &&
                other->drawnImages() > lumenui::CompositeImage::kMaxDrawnImages)
            {
                tooLarge = other;
            }
        }
    }
    // The counts can be taken only with the new references in place, so a refusal has to put the
    // old ones back before raising; raiseError would skip anything placed after it.
    if (tooLarge != nullptr)
    {
        composite->clearImageRefs();
        for (const auto& reference : previous)
        {
            composite->addImageRef(reference.image, reference.rect);
        }
        LuaInterface::raiseError(L, stratum::format("Image '%s' cannot take these references, image '%s' would draw "
                                                    "more than %d images through its parts",
                                                    composite->getFullName().c_str(),
                                                    tooLarge->getFullName().c_str(),
                                                    lumenui::CompositeImage::kMaxDrawnImages));
    }
}

// Leaves an array with one table per part, in the composite's own order, and returns 1 for that
// single result. The sizes given to lua_createtable are allocation hints; 5 covers name, x, y, w
// and h.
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
        // Lua arrays start at 1, so references[0] becomes entry 1. The call pops the finished
        // entry, which leaves the outer array on top for the next round and finally as the result.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// "references" is handled ahead of the search because its result is a table and not converted
// text. Other names must appear among the image's property descriptions before the value is read;
// an undeclared one falls through to the error at the end.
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
            const stratum::String value = LuaInterface::converting(L, [&] { return image->getProperty(property); });
            return LuaInterface::pushPropertyValue(L, value, description);
        }
    }
    LuaInterface::raiseError(L, "Image '" + image->getFullName() + "' has no property named: " + property);
}

// The "?" in the signature leaves the third argument's type open, because "references" takes a
// table and other properties take text. setReferences reads the table from index 3 itself; for the
// rest, exceptions thrown by the image's setProperty become script errors through converting.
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
    LuaInterface::converting(L, [&] { return image->setProperty(property, value); });
    return 0;
}

// Forms the key that textureExists looks up. With a chapter path of "data/one", "bg" becomes
// "data/one/bg", while "/shared/bg" is used as it stands.
stratum::String textureKey(Chapter* chapter, const stratum::String& name)
{
    return name.startsWith("/") ? name : chapter->getFilePath() + "/" + name;
}

// Names of texture files stay inside the game data: an absolute name, or one that climbs out of the game folder,
// is refused, and the texture is made from game data without touching the process-wide working folder.
int createTexture(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.createTexture", "ss");
    Chapter* chapter = getChapter(L, text(L, 1));
    const stratum::String file = LuaInterface::getFileName(L, 2, "image.createTexture");
    // Normalising comes first so that ".." parts are resolved before the test: with a chapter path
    // of "data/one", "../two/a" becomes "data/two/a". The leading slash is tested on the name as
    // given, since joining it behind the chapter path would hide it.
    const stratum::String path = stratum::Path::normalise(chapter->getFilePath() + "/" + file);
    if (file.startsWith("/") || !stratum::Path::isConfinedName(path))
    {
        LuaInterface::raiseError(L, "Unable to create texture, '" + file + "' lies outside the game data");
    }
    // Without a render system the pointer stays null, and the call ends in the same error as a
    // file that cannot be found.
    lumen::Texture* platformTexture =
        lumen::mainRenderSystem != nullptr
            ? lumen::mainRenderSystem->createTexture(true, path, lumen::Texture::LOAD_ON_DEMAND)
            : nullptr;
    if (platformTexture == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to create texture, '" + path + "' not found");
    }
    const stratum::String name = platformTexture->getFilename();
    // The unique_ptr owns the wrapper until the chapter has accepted it, so a failed registration
    // deletes it. release must come after success: earlier it would leak on failure, and without
    // it the chapter would keep a pointer to a deleted texture.
    auto texture = std::make_unique<lumenui::Texture>(name, platformTexture, false);
    LuaInterface::converting(L, [&] { chapter->registerTexture(texture.get()); });
    texture.release();
    return LuaInterface::pushString(L, name);
}

// Asks the chapter's image map directly, so an absent name gives false where getImage would throw.
// A dataset that is not a chapter still raises an error.
int exists(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.exists", "ss");
    Chapter* chapter = getChapter(L, checkedText(L, 1));
    lua_pushboolean(L, chapter->getImages().hasKey(text(L, 2)));
    return 1;
}

// The name passes through textureKey, so a script may give it relative to the chapter's path or
// with a leading slash.
int textureExists(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "image.textureExists", "ss");
    Chapter* chapter = getChapter(L, text(L, 1));
    lua_pushboolean(L, chapter->getTextures().hasKey(textureKey(chapter, text(L, 2))));
    return 1;
}

// An absent texture is a script error here, unlike in destroyTexture, which reports a warning and
// returns.
lumenui::Texture* fetchTexture(lua_State* L, Chapter* chapter, const stratum::String& name)
{
    return LuaInterface::converting(L, [&] { return chapter->getTexture(name); });
}

// Maps the script's type name to a class and hands the unregistered image to the caller.
// CompositeImage is decided before the texture test because it needs no texture, and it uses only
// w and h of rect. For other types the texture is judged before the name, so an unknown type
// without a texture is reported as an invalid texture.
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
    // Without this, an empty call would reach the positional branch below and be told about seven
    // arguments, although one table is enough.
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
        // A missing or empty "texture" stays null, which makeImage accepts for a CompositeImage
        // and refuses for other types.
        lumenui::Texture* texture = textureName.empty() ? nullptr : fetchTexture(L, chapter, textureName);
        image = makeImage(L, type, texture, name, rect);
        lua_pushnil(L);
        while (lua_next(L, 1) != 0)
        {
            // Reading a number key as text converts the stack slot in place, which would confuse
            // the following lua_next. The conversion is therefore done on a copy, and popping it
            // puts the value back on top.
            lua_pushvalue(L, -2);
            const stratum::String key = text(L, -1);
            lua_pop(L, 1);
            // These keys were already used to build the image. The pop before continue is still
            // needed, because lua_next expects the key on top.
            if (key == "x" || key == "y" || key == "w" || key == "h" || key == "name" || key == "type" ||
                key == "dataset" || key == "texture")
            {
                lua_pop(L, 1);
                continue;
            }
            if (key == "references")
            {
                // -1 is the value lua_next has just pushed. The new composite is not registered
                // yet, so only its own count can exceed the limit in setReferences.
                setReferences(L, -1, requireComposite(L, image.get(), "set"));
            }
            else
            {
                // Remaining keys are applied as properties in the order lua_next yields them,
                // which Lua does not specify, so one property must not depend on another having
                // been set first.
                const stratum::String value = text(L, -1);
                lumenui::BaseImage* made = image.get();
                LuaInterface::converting(L, [&] { return made->setProperty(key, value); });
            }
            lua_pop(L, 1);
        }
    }
    else
    {
        // The positional form takes dataset, texture, name, x, y, w and h in that order and makes
        // a plain Image; other types need the table form.
        LuaInterface::checkArgumentCount(L, 7, "image.create", "sssnnnn");
        chapter = getChapter(L, text(L, 1));
        lumenui::Texture* texture = fetchTexture(L, chapter, text(L, 2));
        const planar::Rectangle rect(static_cast<float>(lua_tonumber(L, 4)), static_cast<float>(lua_tonumber(L, 5)),
                                     static_cast<float>(lua_tonumber(L, 6)), static_cast<float>(lua_tonumber(L, 7)));
        image = makeImage(L, "Image", texture, text(L, 3), rect);
    }
    // Registration works on the raw pointer while the unique_ptr still owns the image, so a
    // refused name frees it. Once release has run, destroy is the counterpart that unregisters and
    // deletes it.
    const stratum::String name = image->getName();
    lumenui::BaseImage* made = image.get();
    LuaInterface::converting(L, [&] { chapter->registerImage(made); });
    image.release();
    return LuaInterface::pushString(L, name);
}

// Whether the image draws from the texture, directly or through a composite's parts.
bool usesTexture(lumenui::BaseImage* image, lumenui::Texture* texture)
{
    harray<lumenui::Texture*> textures;
    tarn::collectObjectTextures(image, textures);
    return textures.contains(texture);
}

// Looks at the object's own images and not at those of its children; findUserInTree adds the
// descent.
bool usesImageIn(lumenui::Object* object, const std::function<bool(lumenui::BaseImage*)>& draws)
{
    for (lumenui::BaseImage* image : object->getUsedImages())
    {
        if (draws(image))
        {
            return true;
        }
    }
    return false;
}

// Searches depth first, testing an object before its children and stopping at the first user. A
// null root counts as an empty tree, which is what findUser passes while there is no UI.
lumenui::Object* findUserInTree(lumenui::Object* root, const std::function<bool(lumenui::BaseImage*)>& draws)
{
    if (root == nullptr)
    {
        return nullptr;
    }
    if (usesImageIn(root, draws))
    {
        return root;
    }
    for (lumenui::Object* child : root->getChildObjects())
    {
        if (lumenui::Object* user = findUserInTree(child, draws))
        {
            return user;
        }
    }
    return nullptr;
}

// The full name of what still keeps a pointer into what is about to be freed: an image of any dataset other than
// `self` that `draws` accepts (a composite referring to it), else an object under the UI root or registered in any
// dataset that uses such an image; "" when nothing does. Objects outside the live tree and composites of other
// datasets draw through their raw pointers all the same.
stratum::String findUser(const lumenui::BaseImage* self, const std::function<bool(lumenui::BaseImage*)>& draws)
{
    for (const auto& [datasetName, dataset] : lumenui::datasets)
    {
        for (const auto& [name, image] : dataset->getImages())
        {
            // self is passed over because refersTo also accepts the image itself, which would
            // otherwise be reported as its own user. destroyTexture passes null, so no image is
            // exempt.
            if (image != self && draws(image))
            {
                return image->getFullName();
            }
        }
    }
    if (lumenui::Object* user = findUserInTree(tarn::ui != nullptr ? tarn::ui->getRootObject() : nullptr, draws))
    {
        return user->getFullName();
    }
    for (const auto& [datasetName, dataset] : lumenui::datasets)
    {
        for (const auto& [name, object] : dataset->getObjects())
        {
            if (usesImageIn(object, draws))
            {
                return object->getFullName();
            }
        }
    }
    return "";
}

// True for the image itself, which catches objects drawing it, and for a composite holding it as a
// direct part. One level is enough: if A holds B and B holds the image, the pointer is in B, and
// findUser meets B among the dataset images.
bool refersTo(lumenui::BaseImage* candidate, lumenui::BaseImage* image)
{
    if (candidate == image)
    {
        return true;
    }
    auto* composite = dynamic_cast<lumenui::CompositeImage*>(candidate);
    if (composite == nullptr)
    {
        return false;
    }
    for (const lumenui::CompositeImage::ImageRef& part : composite->getImageRefs())
    {
        if (part.image == image)
        {
            return true;
        }
    }
    return false;
}

// An absent image gives a warning and no result, so a script that destroys the same name twice is
// not stopped. An image still in use is an error, and nothing has been changed at that point.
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
    const stratum::String user = findUser(image, [image](lumenui::BaseImage* other) { return refersTo(other, image); });
    if (!user.empty())
    {
        LuaInterface::raiseError(L, stratum::format("Error destroying image '%s', another object is using it: %s",
                                                    image->getFullName().c_str(), user.c_str()));
    }
    // Unregistered before it is deleted, so the chapter is not left holding a pointer to freed
    // memory.
    chapter->unregisterImage(image);
    delete image;
    return 0;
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
    // usesTexture follows composites down to their textures, so an image or object that draws from
    // this one indirectly also blocks the deletion.
    const stratum::String user =
        findUser(nullptr, [texture](lumenui::BaseImage* image) { return usesTexture(image, texture); });
    if (!user.empty())
    {
        LuaInterface::raiseError(L, "Error destroying texture '" + name + "', image '" + user + "' is using it");
    }
    chapter->unregisterTexture(texture);
    delete texture;
    return 0;
}

// Starts the loading of the textures behind an image, including those reached through a
// composite's parts, and returns without waiting for them. An absent image is a warning, not an
// error.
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
        // A texture that is loaded, loaded asynchronously or already queued is left alone, so
        // repeated preloads do not request it again.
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

// The names in the list already carry "image.", so the shared prefix, which another registration
// may have set, is cleared first.
void registerNamespace()
{
    LuaInterface::namespacePrefix = "";
    LuaInterface::registerFunctions({
        {getProperty, "image.getProperty"},
        {setProperty, "image.setProperty"},
        {createTexture, "image.createTexture"},
        {exists, "image.exists"},
        {textureExists, "image.textureExists"},
        {create, "image.create"},
        {destroy, "image.destroy"},
        {destroyTexture, "image.destroyTexture"},
        {preload, "image.preload"},
    });
}

} // namespace lua_image
