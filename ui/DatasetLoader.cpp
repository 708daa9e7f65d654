// lumenui::Dataset: loading dataset files (textures, images, composite images, texture groups, includes) and
// their object trees with object includes.
#include "ui/Dataset.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/hdir.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/xml/Document.h"
#include "base/xml/Node.h"
#include "base/xml/Property.h"
#include "base/xml/XMLException.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"
#include "ui/Animator.h"
#include "ui/CompositeImage.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/Exceptions.h"
#include "ui/Image.h"
#include "ui/SkinImage.h"
#include "ui/Texture.h"
#include "ui/TileImage.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lumenui
{

namespace
{

// Source name handed to the exceptions thrown below, in place of a file path.
const char loaderSource[] = "Dataset";

// A failure inside one element of a dataset file, told with the element, its file and its line.
class _LocatedException : public stratum::_Exception
{
public:
    _LocatedException(const stratum::_Exception& cause, stratxml::Node* node)
        : stratum::_Exception(cause), type(cause.getType())
    {
        message += ", in element " + node->getName() + ", file " + node->owner->getFileName() + ", line " +
                   stratum::String(node->getLine());
    }
    // Gives the type name of the wrapped failure. The C++ class of the cause is lost in the
    // wrapping, so code that wants to know what kind of failure it was has to ask here.
    stratum::String getType() const override { return type; }

private:
    stratum::String type;
};

// Runs action; a failure that does not yet name its place in the file gets the element's.
template <typename F> auto located(stratxml::Node* node, F&& action)
{
    // The handlers run from the special to the general. Calls nest, as when parseTexture wraps
    // each child while readFile wraps the whole Texture, and the innermost element names the place
    // because an already located failure passes the outer calls unchanged.
    try
    {
        return action();
    }
    catch (const stratxml::_XMLException&)
    {
        // Passed on as it is: the ones thrown in the parsers below are already given their node.
        throw;
    }
    catch (const _LocatedException&)
    {
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        throw _LocatedException(e, node);
    }
}

// True for attributes that are consumed when an image or object is made, its name and its
// rectangle, so that they are not set a second time as properties. The first letter picks at most
// one comparison; an empty name falls to the default and is no geometry.
bool isGeometryAttribute(const char* name)
{
    // Runs for every attribute of every element.
    switch (name[0])
    {
    case 'x':
    case 'y':
    case 'w':
    case 'h':
        // Only the single letter counts: "w" is geometry, while "wrap" is not.
        return name[1] == '\0';
    case 'n':
        return std::strcmp(name, "name") == 0;
    case 'r':
        return std::strcmp(name, "rect") == 0;
    case 'p':
        return std::strcmp(name, "position") == 0;
    case 's':
        return std::strcmp(name, "size") == 0;
    default:
        return false;
    }
}

// Asks only whether the attribute is there. Callers use it where a missing attribute must be told
// from one that holds a default-looking value.
bool hasAttribute(stratxml::Node* node, const char* name)
{
    return node->findProperty(name) != nullptr;
}

// Hands every attribute that passes keep to setProperty, in document order.
template <typename T, typename Keep> void applyAttributes(stratxml::Node* node, T* target, Keep keep)
{
    for (stratxml::Property* property = node->firstProperty(); property != nullptr; property = property->next())
    {
        // The filter sees the raw text, so strings are built just for the attributes that are
        // really set. If setProperty throws, the attributes before it stay applied.
        if (keep(property->nameText()))
        {
            target->setProperty(property->getName(), property->getValue());
        }
    }
}

// Removes the last entry of a list when the scope ends, however it ends.
struct PopOnExit
{
    // Declare it only after the entry was added. It removes whatever is last, so scopes must end
    // in the reverse order of their additions, which nested local variables do.
    harray<stratum::String>& list;
    ~PopOnExit() { list.removeLast(); }
};

// Sorting makes wildcard includes load in the same order whatever order the directory listing has.
// That order matters, since the first root object becomes the dataset's root and a duplicate name
// fails on its second use.
harray<stratum::String> sortedFiles(const stratum::String& folder, bool prefixDir)
{
    harray<stratum::String> files = stratum::ResourceDirectory::files(folder, prefixDir);
    std::sort(files.begin(), files.end());
    return files;
}


// The texture's "dynamic_load" (deprecated) and "load_mode" attributes over the defaults.
void readTextureLoadMode(stratxml::Node* node, bool& managed, lumen::Texture::LoadMode& loadMode)
{
    // The old attribute sets both values and so overrides what the caller read from "managed".
    // "load_mode" is handled after it and wins for the mode alone: dynamic_load true with
    // load_mode "async" gives a managed texture with LOAD_ASYNC.
    if (hasAttribute(node, "dynamic_load"))
    {
        stratum::Log::warning(logTag, "'dynamic_load' is deprecated. Use 'managed' and 'load_mode' instead.");
        const bool dynamicLoad = node->getPropertyBool("dynamic_load");
        managed = dynamicLoad;
        loadMode = dynamicLoad ? lumen::Texture::LOAD_ON_DEMAND : lumen::Texture::LOAD_ASYNC;
    }
    if (!hasAttribute(node, "load_mode"))
    {
        // The mode stays as it came in, either the dataset's default or the one derived from
        // "dynamic_load".
        return;
    }
    const stratum::String mode = node->getPropertyString("load_mode");
    if (mode == "immediate")
    {
        stratum::Log::warning(logTag, "'load_mode=\"immediate\"' is deprecated. Defaulting to 'load_mode=\"async\"'.");
        loadMode = lumen::Texture::LOAD_ASYNC;
    }
    else if (mode == "on_demand")
    {
        loadMode = lumen::Texture::LOAD_ON_DEMAND;
    }
    else if (mode == "async")
    {
        loadMode = lumen::Texture::LOAD_ASYNC;
    }
    else if (mode == "async_on_demand")
    {
        loadMode = lumen::Texture::LOAD_ASYNC_ON_DEMAND;
    }
    else
    {
        throw stratum::_Exception("load_mode '" + mode + "' not supported", loaderSource, 305);
    }
}

} // namespace

// Does nothing here, so unknown elements in a dataset file pass without an error. readFile calls
// it with the root of each file before its children, and with every top-level element it does not
// handle itself.
void Dataset::parseExternalXmlNode(stratxml::Node* /*node*/) {}

// Asked when neither createObject nor createAnimator knows the type. Null means unknown and makes
// recursiveObjectParse throw. A returned node passes into the caller's ownership and must be an
// Object or an Animator, since it is registered as one of the two.
BaseObject* Dataset::parseExternalObjectClass(stratxml::Node* /*node*/, const stratum::String& /*objectName*/,
                                              planar::Rectangle /*rect*/)
{
    return nullptr;
}

// Reads the texts and then the dataset file with all its includes. It either completes or puts the
// maps and the root back as they were and throws. With an empty filename nothing is read, but the
// dataset still counts as loaded and sends its event.
void Dataset::load()
{
    // The copies taken below hold pointers, not the nodes or images themselves. They serve to tell
    // afterwards which entries the load added, by looking for names that were not there before.
    if (filename != "")
    {
        // What the dataset holds now; a failed load takes back everything else.
        const stratum::HashMap<stratum::String, Object*> oldObjects = objects;
        const stratum::HashMap<stratum::String, Animator*> oldAnimators = animators;
        const stratum::Map<stratum::String, BaseImage*> oldImages = images;
        const stratum::Map<stratum::String, Texture*> oldTextures = textures;
        const stratum::Map<stratum::String, stratum::String> oldTexts = texts;
        Object* const oldRoot = root;
        // Names generated by an earlier read must not be moved by this one, so the record starts
        // empty.
        generatedNames.clear();
        try
        {
            // Comes before the dataset file, so the texts are in place while the objects are
            // built.
            loadTexts(getTextsPath());
            readFile(filename);
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::error(logTag, e.getMessage());
            // The cached include documents are needed only while parsing, so they are freed on
            // failure just as on success.
            clearIncludeDocuments();
            // What the load made goes as an unload takes it, freed at the frame's end like all a script can reach:
            // the load may run under script code (an immediate switch), and run some itself (custom functions).
            harray<BaseObject*> newNodes;
            for (const auto& [name, animator] : animators)
            {
                if (oldAnimators.find(name) == oldAnimators.end())
                    newNodes.add(animator);
            }
            for (const auto& [name, object] : objects)
            {
                if (oldObjects.find(name) == oldObjects.end())
                    newNodes.add(object);
            }
            // The focus must not stay on a node that is about to be retired.
            if (focusedObject != nullptr && newNodes.contains(focusedObject))
            {
                focusedObject = nullptr;
            }
            // The maps and the root go back to their old state before the new nodes are retired,
            // so a lookup by name no longer finds any of them.
            animators = oldAnimators;
            objects = oldObjects;
            _namesChanged();
            root = oldRoot;
            // newNodes was collected before the maps were restored; from here on it is the only
            // list of what the load had made.
            _retireForgotten(newNodes);
            for (const auto& entry : images)
            {
                if (oldImages.find(entry.first) == oldImages.end())
                    retiredImages.add(entry.second);
            }
            images = oldImages;
            for (const auto& entry : textures)
            {
                if (oldTextures.find(entry.first) == oldTextures.end())
                {
                    // The picture data is given up at once, while the Texture object itself waits
                    // in retiredTextures because something may still point to it.
                    entry.second->unload();
                    retiredTextures.add(entry.second);
                }
            }
            textures = oldTextures;
            texts = oldTexts;
            generatedNames.clear();
            // Throws a plain _Exception copy with the full message. The lines below are skipped,
            // so a failed load neither sets loaded nor sends DatasetLoaded.
            throw stratum::_Exception(e);
        }
        clearIncludeDocuments();
        generatedNames.clear();
    }
    // Set before the update and the event, so handlers of DatasetLoaded already see a loaded
    // dataset.
    loaded = true;
    update(0.0f);
    triggerEvent(Event::DatasetLoaded);
}

// Detaches every node from its parent before deleting it, so no parent keeps a pointer to a
// deleted child. A node must not appear twice in the lists, or it would be deleted twice. Children
// that are not listed themselves survive without a parent.
void Dataset::_deleteNodes(const harray<Animator*>& animatorList, const harray<Object*>& objectList)
{
    for (Animator* animator : animatorList)
    {
        if (animator->getParent() != nullptr)
        {
            animator->getParent()->removeChild(animator);
        }
        delete animator;
    }
    // Children are orphaned before their parent is deleted, so no object deletes another.
    for (Object* object : objectList)
    {
        if (object->getParent() != nullptr)
        {
            object->getParent()->removeChild(object);
        }
        object->_orphanChildren();
        delete object;
    }
}

// Guards every file read, dataset files and object includes alike, against cycles and runaway
// fan-out. The path must be normalised, since two spellings of one file would not compare equal.
// It adds the path only after all checks, so a throw leaves readingFiles unchanged and the
// caller's PopOnExit is created just after a successful call.
void Dataset::_enterFile(const stratum::String& path)
{
    // Builds the message's trail: while a.xml reads b.xml, an include of a.xml gives "a.xml ->
    // b.xml -> a.xml".
    const auto chainTo = [this](const stratum::String& last)
    {
        stratum::String text;
        for (const stratum::String& file : readingFiles)
        {
            text += file + " -> ";
        }
        return text + last;
    };
    if (readingFiles.contains(path))
    {
        throw stratum::_Exception("File includes itself: " + chainTo(path), loaderSource, __LINE__);
    }
    // The outermost file starts new counts: a load, or an include a script reads.
    if (readingFiles.empty())
    {
        filesEntered = 0;
        nodesBuilt = 0;
    }
    // Counts entries, not distinct files: an include file used ten times counts ten times although
    // its document is parsed once. Exactly MAX_FILES_PER_READ entries are still allowed.
    if (++filesEntered > MAX_FILES_PER_READ)
    {
        throw stratum::_Exception(stratum::format("Dataset '%s' reads more than %d files in one load (includes "
                                                  "fanning out?): ",
                                                  name.c_str(), MAX_FILES_PER_READ) +
                                      chainTo(path),
                                  loaderSource, __LINE__);
    }
    readingFiles.add(path);
}

// Called before a node is created, so an include that multiplies itself stops at the limit and not
// when memory runs out. The count runs over all files of one outermost read.
void Dataset::_countNode()
{
    if (++nodesBuilt > MAX_NODES_PER_READ)
    {
        throw stratum::_Exception(stratum::format("Dataset '%s' builds more than %d objects and animators in one load "
                                                  "(includes repeated?): ",
                                                  name.c_str(), MAX_NODES_PER_READ) +
                                      readingFiles.joined(" -> "),
                                  loaderSource, __LINE__);
    }
}

// Parses one dataset file and hands its top-level elements to their parsers in document order. The
// order counts: a composite image or texture group looks up its parts at once, so these must be
// defined earlier.
void Dataset::readFile(const stratum::String& filename)
{
    const stratum::String path = stratum::Path::normalise(filename);
    stratum::Log::writePlain(logTag, "Parsing dataset file: " + path);
    _enterFile(path);
    PopOnExit leave{readingFiles};
    // Lives on the stack for this call only, unlike the object include documents, which are
    // cached. Nodes from it must not be kept after the return.
    stratxml::Document document(path);
    stratxml::Node* rootNode = document.getRoot();
    parseExternalXmlNode(rootNode);
    for (stratxml::Node* node = rootNode->firstChild(); node != nullptr; node = node->nextSibling())
    {
        if (*node == "Texture")
        {
            located(node, [&] { parseTexture(node); });
        }
        else if (*node == "CompositeImage")
        {
            located(node, [&] { parseCompositeImage(node); });
        }
        else if (*node == "Object")
        {
            // Not wrapped here, because recursiveObjectParse locates failures itself, element by
            // element.
            parseObject(node);
        }
        else if (*node == "Include")
        {
            // Only reading the attribute is wrapped. A failure inside the included file names its
            // own element there and not this one.
            const stratum::String included = located(node, [&] { return node->getPropertyString("path"); });
            // The included path is relative to the folder of the file that holds the Include, not
            // to that of the outermost file.
            readIncludes(stratum::Path::join(stratum::Path::directoryOf(path), included));
        }
        else if (*node == "TextureGroup")
        {
            located(node, [&] { parseTextureGroup(node); });
        }
        else
        {
            parseExternalXmlNode(node);
        }
    }
}

// Reads one dataset file, or with a "*" all matching files of the folder. filePath points to the
// included folder meanwhile, so textures and object includes in there resolve relative to it, and
// Restore puts the old value back even when a file throws.
void Dataset::readIncludes(const stratum::String& path)
{
    const stratum::String savedPath = filePath;
    filePath = stratum::Path::normalise(stratum::Path::directoryOf(path));
    struct Restore
    {
        stratum::String& target;
        stratum::String value;
        ~Restore() { target = value; }
    } restore{filePath, savedPath};
    if (!path.contains("*"))
    {
        readFile(path);
        return;
    }
    const stratum::String pattern = stratum::Path::fileNameOf(path).replaced("*", "");
    for (const stratum::String& file : sortedFiles(filePath, true))
    {
        if (file.endsWith(pattern))
        {
            readFile(file);
        }
    }
}

// Registers a texture and its images. The key is the bare file name: "img/a.png" and "icons/a.png"
// both become "a.png", and the second one throws.
void Dataset::parseTexture(stratxml::Node* node)
{
    const stratum::String file = stratum::Path::normalise(node->getPropertyString("filename"));
    const stratum::String fullPath = stratum::Path::normalise(stratum::Path::join(filePath, file));
    const stratum::String textureName = stratum::Path::fileNameOf(file);
    if (textures.hasKey(textureName))
    {
        throw _ObjectExistsException("Texture", textureName, name, loaderSource, 273);
    }
    const bool prefixImages = node->getPropertyBoolOr("prefix_images", true);
    Texture* texture = createTexture(node, fullPath).release();
    // Registered before its images are parsed. If one of them fails, the rollback in load finds
    // the texture in the map and retires it.
    textures[textureName] = texture;
    if (node->firstChild() == nullptr)
    {
        // A texture without child elements gets one image that covers it, under the texture's own
        // name.
        addWholeTextureImage(texture, file, textureName);
        return;
    }
    for (stratxml::Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
    {
        located(child,
                [&]
                {
                    // With the default prefix an image "ok" in "a.png" is named "a.png/ok", so
                    // images of different textures may share a short name. Without the prefix the
                    // names must be unique in the whole dataset.
                    const stratum::String imageName = prefixImages
                                                          ? textureName + "/" + child->getPropertyString("name")
                                                          : child->getPropertyString("name");
                    parseTextureImage(child, texture, imageName);
                });
    }
}

// Creates the platform texture and its wrapper. The wrapper is held by a unique_ptr until the
// caller registers it, so an unsupported filter throws without leaking it.
std::unique_ptr<Texture> Dataset::createTexture(stratxml::Node* node, const stratum::String& fullPath)
{
    // The attributes override the dataset's defaults. "managed" is read first because the old
    // "dynamic_load" may still replace it in readTextureLoadMode.
    bool managed = node->getPropertyBoolOr("managed", defaultManagedTextures);
    lumen::Texture::LoadMode loadMode = defaultTextureLoadMode;
    readTextureLoadMode(node, managed, loadMode);
    // The platform texture is made from the localized name, while the Texture keeps the plain full
    // path.
    const stratum::String localName = makeLocalizedTextureName(fullPath);
    lumen::Texture* platformTexture = lumen::mainRenderSystem != nullptr
                                          ? lumen::mainRenderSystem->createTexture(true, localName, loadMode)
                                          : nullptr;
    if (platformTexture == nullptr)
    {
        throw stratum::_FileCouldNotOpenException(localName, false, loaderSource, 311);
    }
    std::unique_ptr<Texture> texture(new Texture(fullPath, platformTexture, managed));
    if (hasAttribute(node, "filter"))
    {
        const stratum::String filter = node->getPropertyString("filter");
        if (filter == "linear")
        {
            texture->setFilter(lumen::Texture::FILTER_LINEAR);
        }
        else if (filter == "nearest")
        {
            texture->setFilter(lumen::Texture::FILTER_NEAREST);
        }
        else
        {
            throw stratum::_Exception("texture filter '" + filter + "' not supported", loaderSource, 319);
        }
    }
    texture->setAddressMode(node->getPropertyBoolOr("wrap", false) ? lumen::Texture::ADDRESS_WRAP
                                                                   : lumen::Texture::ADDRESS_CLAMP);
    return texture;
}

void Dataset::addWholeTextureImage(Texture* texture, const stratum::String& file, const stratum::String& textureName)
{
    if (images.hasKey(textureName))
    {
        throw _ObjectExistsException("Texture", file, name, loaderSource, 335);
    }
    // The whole picture needs its size, which a texture still waiting for its load does not know yet.
    if (!texture->getTexture()->isLoaded())
    {
        // Forces the load now, even when the load mode would put it off until the first use.
        texture->load(true);
    }
    Image* image = new Image(texture, textureName,
                             planar::Rectangle(0.0f, 0.0f, (float)texture->getWidth(), (float)texture->getHeight()));
    if (texture->getWidth() <= 0 || texture->getHeight() <= 0)
    {
        // Its file failed to load: drawn from a region of no size, a mended file would show stretched from one pixel.
        image->coverTextureOnceSized();
    }
    images[textureName] = image;
    image->setDataset(this);
}

// Makes one image cut from the texture. The class is chosen by the element name, and an unknown
// one throws before anything is created or registered.
void Dataset::parseTextureImage(stratxml::Node* child, Texture* texture, const stratum::String& imageName)
{
    if (*child == "Image" &&
        (hasAttribute(child, "tile") || hasAttribute(child, "tile_w") || hasAttribute(child, "tile_h")))
    {
        // An Image with any tile attribute becomes a TileImage, so old files keep working.
        parseImageWithTiles(child, texture, imageName);
        return;
    }
    if (images.hasKey(imageName))
    {
        throw _ObjectExistsException("Image", imageName, name, loaderSource, 407);
    }
    const planar::Rectangle rect = readRectNode(child);
    BaseImage* image = nullptr;
    if (*child == "Image")
    {
        image = new Image(texture, imageName, rect);
    }
    else if (*child == "TileImage")
    {
        image = new TileImage(texture, imageName, rect);
    }
    else if (*child == "SkinImage")
    {
        image = new SkinImage(texture, imageName, rect);
    }
    else
    {
        throw stratxml::_XMLException("Unknown class detected in XML file: " + child->getName(), child, loaderSource,
                                      424);
    }
    // Registered before its attributes are applied, so if one of them throws, the image is already
    // in the map, where the rollback finds it.
    images[imageName] = image;
    image->setDataset(this);
    applyAttributes(child, image, [](const char* n) { return !isGeometryAttribute(n); });
}

// The sign of the old tile values chooses their meaning. Negative ones are a tile size: -32,-32
// sets the tile to 32,32. Positive ones are a tile count: 4,2 sets the tile to 4,2 and turns on
// the count mode. A zero keeps the value a new TileImage has on that axis.
void Dataset::parseImageWithTiles(stratxml::Node* child, Texture* texture, const stratum::String& imageName)
{
    stratum::Log::warning(logTag,
                          "Using 'tile', 'tile_w' and 'tile_h' in an 'Image' is deprecated. Use 'TileImage' instead.");
    if (images.hasKey(imageName))
    {
        throw _ObjectExistsException("Image", imageName, name, loaderSource, 354);
    }
    const planar::Rectangle rect = readRectNode(child);
    planar::Vector2 tile;
    if (hasAttribute(child, "tile"))
    {
        tile = lumen::stringToVector2(child->getPropertyString("tile"));
    }
    else
    {
        // A missing value becomes 0, which leaves that axis at its default.
        tile.x = child->getPropertyFloatOr("tile_w", 0.0f);
        tile.y = child->getPropertyFloatOr("tile_h", 0.0f);
    }
    TileImage* image = new TileImage(texture, imageName, rect);
    images[imageName] = image;
    image->setDataset(this);
    planar::Vector2 size = image->getTile();
    if (tile.x < 0.0f)
        size.x = -tile.x;
    if (tile.y < 0.0f)
        size.y = -tile.y;
    if (tile.x > 0.0f)
        size.x = tile.x;
    if (tile.y > 0.0f)
        size.y = tile.y;
    image->setTile(size);
    // The mode holds for both axes, so one positive value is enough to switch it on; this is why
    // the signs are compared below.
    if (tile.x > 0.0f || tile.y > 0.0f)
    {
        image->setUseTileCount(true);
    }
    auto sign = [](float v) { return v < 0.0f ? -1 : (v > 0.0f ? 1 : 0); };
    // Zero is a sign of its own here, so giving only one of "tile_w" and "tile_h" warns as well.
    if (sign(tile.x) != sign(tile.y))
    {
        stratum::Log::warning(logTag, "'tile_w' and 'tile_h' have to be either both positive or negative!");
    }
    // The tile attributes were already used above and must not reach setProperty.
    applyAttributes(child, image,
                    [](const char* n)
                    {
                        return !isGeometryAttribute(n) && std::strcmp(n, "tile") != 0 &&
                               std::strcmp(n, "tile_w") != 0 && std::strcmp(n, "tile_h") != 0;
                    });
}

// Builds an image from references to other images. It goes into the map only after all its parts
// were added and counted, and until then the unique_ptr frees it if something throws.
void Dataset::parseCompositeImage(stratxml::Node* node)
{
    const stratum::String imageName = node->getPropertyString("name");
    if (images.hasKey(imageName))
    {
        throw _ObjectExistsException("CompositeImage", imageName, name, loaderSource, 448);
    }
    planar::Vector2 size;
    if (hasAttribute(node, "size"))
    {
        size = lumen::stringToVector2(node->getPropertyString("size"));
    }
    else
    {
        size.x = node->getPropertyFloat("w");
        size.y = node->getPropertyFloat("h");
    }
    std::unique_ptr<CompositeImage> image(new CompositeImage(imageName, size));
    for (stratxml::Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
    {
        if (*child == "ImageRef")
        {
            // The reference is resolved at once, so an image defined further down is not yet in
            // the dataset's map.
            located(child,
                    [&] { image->addImageRef(getImage(child->getPropertyString("name")), readRectNode(child)); });
        }
        else
        {
            stratum::Log::warningFormatted(logTag, "Unknown node name '%s' in CompositeImage '%s'.",
                                           child->getName().c_str(), imageName.c_str());
        }
    }
    // Checked once after all the parts are in, as composites may be built from other composites
    // and their number of drawn images multiplies.
    if (image->drawnImages() > CompositeImage::kMaxDrawnImages)
    {
        throw stratum::_Exception(stratum::format("CompositeImage '%s' would draw more than %d images through its "
                                                  "parts",
                                                  imageName.c_str(), CompositeImage::kMaxDrawnImages),
                                  loaderSource, __LINE__);
    }
    // Stored before the release, so the image has an owner at every moment.
    images[imageName] = image.get();
    image.release()->setDataset(this);
}

// Links each texture in the comma-separated "names" with all the others. Three names give six
// addLink calls, each pair being reached once from either side; equal names are skipped, so a
// texture is not linked to itself.
void Dataset::parseTextureGroup(stratxml::Node* node)
{
    const harray<stratum::String> names = node->getPropertyString("names").split(",", -1, true);
    for (const stratum::String& a : names)
    {
        for (const stratum::String& b : names)
        {
            if (a != b)
            {
                // Links both ways.
                getTexture(a)->addLink(getTexture(b));
            }
        }
    }
}

void Dataset::parseObject(stratxml::Node* node)
{
    // A top-level object has no parent, no name additions and no offset.
    recursiveObjectParse(node, nullptr, "", "", planar::Vector2());
}

// Finds a name that neither an object nor an animator holds and remembers its type, so
// _moveGeneratedName can later make another one of the same kind.
stratum::String Dataset::_generateName(const stratum::String& type)
{
    stratum::String result;
    do
    {
        result = lumen::generateName(type);
    } while (objects.hasKey(result) || animators.hasKey(result));
    generatedNames[result] = type;
    return result;
}

// Frees a generated name that a later element writes out itself. The new name is made while the
// node still sits under the old one, so the two cannot be equal. If no node holds the name any
// more, only the record moves on.
void Dataset::_moveGeneratedName(const stratum::String& name)
{
    const stratum::String type = generatedNames[name];
    generatedNames.removeKey(name);
    const stratum::String newName = _generateName(type);
    BaseObject* node = nullptr;
    _namesChanged();
    if (objects.hasKey(name))
    {
        node = objects[name];
        objects[newName] = objects[name];
        objects.removeKey(name);
    }
    else if (animators.hasKey(name))
    {
        node = animators[name];
        animators[newName] = animators[name];
        animators.removeKey(name);
    }
    if (node != nullptr)
    {
        // Names can only be set outside a dataset.
        node->dataset = nullptr;
        node->setName(newName);
        node->dataset = this;
    }
}

// Builds the tree of one element, depth first. An Include is replaced by the tree of its file; an
// Object or Animator is created, registered, attached and given its attributes, and then an
// object's children follow. Other elements give null and their children are not visited.
BaseObject* Dataset::recursiveObjectParse(stratxml::Node* node, Object* parent, const stratum::String& namePrefix,
                                          const stratum::String& nameSuffix, const planar::Vector2& offset)
{
    if (*node == "Include")
    {
        const planar::Vector2 includeOffset = located(
            node,
            [&]
            {
                if (hasAttribute(node, "position"))
                {
                    return lumen::stringToVector2(node->getPropertyString("position"));
                }
                return planar::Vector2(node->getPropertyFloatOr("x", 0.0f), node->getPropertyFloatOr("y", 0.0f));
            });
        // Relative to filePath, the folder set for the dataset file. Object include files do not
        // change it, so a nested include inside one is not relative to that file's own folder.
        const stratum::String path = stratum::Path::join(filePath, node->getPropertyString("path"));
        // Additions of nested includes wrap around the outer ones: outer "a_" and inner "b_" name
        // an object "ok" as "b_a_ok", and suffixes "_x" outside and "_y" inside give "ok_x_y".
        const stratum::String prefix = node->getPropertyStringOr("name_prefix", "") + namePrefix;
        const stratum::String suffix = nameSuffix + node->getPropertyStringOr("name_suffix", "");
        BaseObject* includedRoot = parseObjectIncludes(path, parent, prefix, suffix, includeOffset);
        // Property elements run after the included tree is complete, so they override what the
        // file itself set.
        for (stratxml::Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
        {
            if (*child == "Property")
            {
                located(child, [&] { _applyPropertyElement(child, includedRoot, path, prefix, suffix); });
            }
        }
        return includedRoot;
    }
    BaseObject* created = located(
        node,
        [&]() -> BaseObject*
        {
            const stratum::String type = node->getPropertyString("type");
            const bool isObject = *node == "Object";
            if (!isObject && *node != "Animator")
            {
                return nullptr;
            }
            _countNode();
            // Only written names get the prefix and suffix. Generated ones are already unique, so
            // a file included several times may leave its objects unnamed without any clash.
            const stratum::String objectName = hasAttribute(node, "name")
                                                   ? namePrefix + node->getPropertyString("name") + nameSuffix
                                                   : _generateName(type);
            // Animators have no rectangle; this one is merely what parseExternalObjectClass
            // receives for them.
            planar::Rectangle rect(0.0f, 0.0f, 1.0f, 1.0f);
            if (isObject)
            {
                // The offset moves only the root of an included tree, as the children are parsed
                // with a zero offset.
                rect = readRectNode(node);
                rect.x += offset.x;
                rect.y += offset.y;
            }
            // A written name wins over one generated earlier in this load.
            if (generatedNames.hasKey(objectName) && hasAttribute(node, "name"))
            {
                // A name written in the file is required for this, because _generateName has just
                // recorded a generated one and it would otherwise move itself.
                _moveGeneratedName(objectName);
            }
            // Objects and animators share one name space.
            if (objects.hasKey(objectName) || animators.hasKey(objectName))
            {
                throw _ObjectExistsException("Object", objectName, name, loaderSource, 611);
            }
            // Owned here until the node is in a map, so a throw in between deletes it.
            std::unique_ptr<BaseObject> owned(isObject ? static_cast<BaseObject*>(createObject(type, objectName))
                                                       : static_cast<BaseObject*>(createAnimator(type, objectName)));
            if (owned == nullptr)
            {
                owned.reset(parseExternalObjectClass(node, objectName, rect));
                if (owned == nullptr)
                {
                    throw stratxml::_XMLException("Unknown class detected in XML file: " + type, node, loaderSource,
                                                  638);
                }
            }
            // Decided by the real class and not by the element name, since an external class may
            // return either kind.
            Object* object = dynamic_cast<Object*>(owned.get());
            if (object != nullptr)
            {
                object->setRect(rect);
            }
            BaseObject* result = owned.get();
            result->dataset = this;
            EventArgs args(this);
            // Sent when the node knows its dataset but is not yet in the maps, has no parent and
            // has none of its attributes set.
            result->notifyEvent(Event::RegisteredInDataset, &args);
            if (object != nullptr)
            {
                objects[objectName] = object;
                // The first object a load makes is always a root-level one; an object attached under a parent at
                // run time (object.attachFromFile) never becomes the root, whose tree gives the dataset's buttons
                // their hover.
                if (root == nullptr && parent == nullptr)
                {
                    root = object;
                }
            }
            else
            {
                animators[objectName] = static_cast<Animator*>(result);
            }
            // From here on the dataset's map holds the node, and a later failure has to take it
            // out from there.
            owned.release();
            if (parent != nullptr)
            {
                try
                {
                    parent->addChild(result);
                }
                catch (const stratum::_Exception&)
                {
                    // A refused attachment (a tree too deep) leaves no stray registered object behind.
                    if (root == result)
                    {
                        root = nullptr;
                    }
                    // Takes the node out again before the error goes on; the root was cleared
                    // first so that it does not point to a destroyed object.
                    destroyObjects(result);
                    throw;
                }
            }
            // Applied after attaching, so a property may rely on the parent. "name" and the
            // rectangle are left out because creation already used them.
            applyAttributes(node, result, [](const char* n) { return !isGeometryAttribute(n); });
            return result;
        });
    // Animators and null fail this cast, so only objects get children. A failure in a child is
    // located at the child, being outside the wrapped part above.
    if (Object* object = dynamic_cast<Object*>(created))
    {
        for (stratxml::Node* child = node->firstChild(); child != nullptr; child = child->nextSibling())
        {
            recursiveObjectParse(child, object, namePrefix, nameSuffix, planar::Vector2());
        }
    }
    return created;
}

// Changes one node of an included tree from outside. A wrong target is logged and skipped, so it
// does not end the load.
void Dataset::_applyPropertyElement(stratxml::Node* node, BaseObject* includedRoot, const stratum::String& path,
                                    const stratum::String& prefix, const stratum::String& suffix)
{
    const stratum::String objectName = node->getPropertyStringOr("object", "");
    const stratum::String expectedType = node->getPropertyStringOr("type", "");
    if (objectName == "")
    {
        stratum::Log::errorFormatted(logTag, "No object specified for property in '%s'!", path.c_str());
        return;
    }
    // The file's objects were registered with the additions of this include, so the short name
    // must get the same ones: "ok" with prefix "a_" is looked for as "a_ok".
    const stratum::String fullName = prefix + objectName + suffix;
    BaseObject* target = nullptr;
    // The root is null after a wildcard include, so a Property there ends in the error below. The
    // search stays inside the included tree and does not find a node of that name elsewhere.
    if (includedRoot != nullptr)
    {
        target = includedRoot->getName() == fullName ? includedRoot : includedRoot->findDescendantByName(fullName);
    }
    if (target == nullptr)
    {
        stratum::Log::errorFormatted(logTag, "Could not find object '%s' in '%s'!", objectName.c_str(), path.c_str());
        return;
    }
    // The optional "type" is a check that the file still holds what the Property was written for.
    if (expectedType != "" && expectedType != target->getClassName())
    {
        stratum::Log::errorFormatted(
            logTag, "Found object '%s' in '%s', but found type '%s' instead of expected type '%s'!", objectName.c_str(),
            path.c_str(), target->getClassName().c_str(), expectedType.c_str());
        return;
    }
    for (stratxml::Property* property = node->firstProperty(); property != nullptr; property = property->next())
    {
        const stratum::String key = property->getName();
        const stratum::String value = property->getValue();
        if (key == "object")
        {
            continue;
        }
        // Every other attribute is set directly; "name" needs the registration steps below.
        if (key != "name")
        {
            target->setProperty(key, value);
            continue;
        }
        const stratum::String newName = prefix + value + suffix;
        // Objects and animators share one name space.
        if (tryGetObject(newName) != nullptr || tryGetAnimator(newName) != nullptr)
        {
            stratum::Log::errorFormatted(logTag,
                                         "Cannot set name '%s' for object '%s' in '%s', object already exists in '%s'!",
                                         value.c_str(), objectName.c_str(), path.c_str(), name.c_str());
            continue;
        }
        // The maps are keyed by name and a name can be set only outside a dataset, so the node
        // leaves, is renamed and comes back under its new key. Attributes after "name" still reach
        // the same node.
        unregisterObjects(target);
        target->setName(newName);
        registerObjects(target);
    }
}

// A plain path gives the root it built. A path with "*" builds every match under the same parent
// and gives null, since there is no single root; prefix, suffix and offset are not passed on to
// these files.
BaseObject* Dataset::parseObjectIncludes(const stratum::String& path, Object* parent, const stratum::String& namePrefix,
                                         const stratum::String& nameSuffix, const planar::Vector2& offset)
{
    if (!path.contains("*"))
    {
        return parseObjectIncludeFile(path, parent, namePrefix, nameSuffix, offset);
    }
    const stratum::String folder = stratum::Path::directoryOf(path);
    // The 1 skips the slash: "ui/item_*.xml" has 13 characters and the folder 2, so the 10 from
    // index 3 on remain, "item_*.xml". It splits into "item_" and ".xml".
    const stratum::String rest =
        folder == "" ? path : path.substring((int)folder.size() + 1, (int)path.size() - (int)folder.size() - 1);
    stratum::String left, right;
    rest.split("*", left, right);
    for (const stratum::String& file : sortedFiles(folder, false))
    {
        // The length check keeps both ends from sharing characters: "ab*bc" must not match "abc",
        // whose 3 characters are fewer than the 4 required.
        if (file.size() >= left.size() + right.size() && file.startsWith(left) && file.endsWith(right))
        {
            parseObjectIncludeFile(stratum::Path::join(folder, file), parent, "", "", planar::Vector2());
        }
    }
    return nullptr;
}

// Builds the first Object or Animator under the file's root element and returns it; an include
// stands for one tree. Null means that the file holds neither.
BaseObject* Dataset::parseObjectIncludeFile(const stratum::String& path, Object* parent,
                                            const stratum::String& namePrefix, const stratum::String& nameSuffix,
                                            const planar::Vector2& offset)
{
    const stratum::String p = stratum::Path::normalise(path);
    stratum::Log::writePlain(logTag, "Parsing object include file: " + p);
    // Shares readingFiles with readFile, so a cycle is found through both kinds of include.
    _enterFile(p);
    PopOnExit leave{readingFiles};
    // The document belongs to the cache and outlives this call, so the nodes stay valid while
    // nested includes are parsed.
    stratxml::Node* rootNode = getIncludeDocument(p)->getRoot();
    // The root element only wraps the tree, whatever its name; one that looks like an object is likely meant as one.
    if (*rootNode == "Object" && rootNode->findProperty("type") != nullptr)
    {
        stratum::Log::warningFormatted(logTag,
                                       "Root element of object include file '%s' is an Object of type '%s': it only "
                                       "wraps the included tree, its attributes are ignored.",
                                       p.c_str(), rootNode->findProperty("type"));
    }
    BaseObject* result = nullptr;
    bool found = false;
    for (stratxml::Node* child = rootNode->firstChild(); child != nullptr; child = child->nextSibling())
    {
        if (*child != "Object" && *child != "Animator")
        {
            continue;
        }
        if (found)
        {
            stratum::Log::errorFormatted(logTag, "Detected multiple roots in '%s'. Ignoring other root objects.",
                                         p.c_str());
            break;
        }
        found = true;
        result = recursiveObjectParse(child, parent, namePrefix, nameSuffix, offset);
    }
    return result;
}

// Parses each object include file once and keeps the document under its normalised path, so a file
// included many times is read from disk once. The pointer stays owned by the dataset and is valid
// until clearIncludeDocuments.
stratxml::Document* Dataset::getIncludeDocument(const stratum::String& filename)
{
    auto found = includeDocuments.find(filename);
    if (found != includeDocuments.end())
    {
        return found->second;
    }
    std::unique_ptr<stratxml::Document> document(new stratxml::Document(filename));
    // Stored only after it parsed; a file that throws leaves no entry behind, and the unique_ptr
    // lets go once the map has the pointer.
    includeDocuments[filename] = document.get();
    return document.release();
}

// Ends the life of all nodes handed out from cached include documents, so it may run only when no
// include is being parsed.
void Dataset::clearIncludeDocuments()
{
    for (const auto& entry : includeDocuments)
    {
        delete entry.second;
    }
    includeDocuments.clear();
}

} // namespace lumenui
