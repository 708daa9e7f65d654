/*
 * Loads and frees a chapter's content and makes sure nothing outside keeps pointing at what is
 * freed. Loading goes from the base dataset to sounds, scenes and action maps and then to the Lua
 * side, where the chapter's init function runs last and can find all of it in place. Unloading
 * disposes of the scenes first, then makes objects and composite images of other datasets let go
 * of this chapter's resources, and only then deletes them. The chapter named "ui" is treated
 * apart: it reports no loading progress and gets no Lua environment of its own. Lookups take plain
 * names or names prefixed with a dataset.
 */
#include "engine/Chapter.h"

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hdir.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/hresource.h"
#include "engine/EngineLog.h"
#include "engine/Scene.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ActionMap.h"
#include "engine/objects/ColorImage.h"
#include "engine/objects/LoopSound.h"
#include "engine/tarn.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "ui/BaseImage.h"
#include "ui/CompositeImage.h"
#include "ui/Exceptions.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace
{

using tarn::LOG_TAG;

stratum::String chapterNameOf(const stratum::String& path)
{
    // Two splits from the right put the folder in the middle: "data/chapters/intro/intro.datadef"
    // gives "data/chapters", "intro" and "intro.datadef".
    return path.rsplit("/", 2)[1];
}

void reportProgress(const stratum::String& name, float progress)
{
    if (name != "ui" && tarn::ui != nullptr)
    {
        tarn::ui->onUpdateLoading(progress, true);
    }
}

} // namespace

Chapter::Chapter(const stratum::String& path) : lumenui::Dataset(path, chapterNameOf(path)) {}

Chapter::~Chapter()
{
    // An exception must not leave a destructor, as that would end the program, so a failing unload
    // is logged instead.
    try
    {
        unload();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(LOG_TAG, "Unloading chapter " + name + " failed: " + e.getMessage());
    }
    // After a complete unload both maps are empty and these loops do nothing. They matter when
    // unload returned early because the chapter was not loaded, for example with a manually
    // registered scene, or when it threw part way.
    for (const auto& entry : scenes)
    {
        Scene::dispose(entry.second);
    }
    for (const auto& entry : actionMaps)
    {
        delete entry.second;
    }
}

void Chapter::load()
{
    stratum::Log::writePlain(LOG_TAG, "Loading chapter " + name);
    lumenui::Dataset::load();
    reportProgress(name, 0.4f);
    const stratum::String folder = tarn::getDirectoryOf(filename);
    // A chapter without a definition file has no folder to search, so sounds, scenes, action maps
    // and library scripts are skipped; the Lua part below still runs.
    if (filename != "")
    {
        stratum::Log::writePlain(LOG_TAG, "loading sounds");
        if (vox::mainAudioManager != nullptr)
        {
            // The prefix "<chapter>." given to the sounds is what unload later uses to find and
            // destroy them.
            vox::mainAudioManager->createSoundsFromPath(folder + "/audio", name + ".");
        }
    }
    reportProgress(name, 0.5f);
    if (filename != "")
    {
        stratum::Log::writePlain(LOG_TAG, "loading scenes");
        for (const stratum::String& entry : stratum::ResourceDirectory::entries(folder + "/scenes", true))
        {
            if (!entry.endsWith(".scene"))
            {
                continue;
            }
            const stratum::String fileName = stratum::Path::fileNameOf(entry);
            stratum::String sceneName;
            stratum::String type;
            // "menu.scene" gives the scene name "menu" and the type "scene", and the type tells
            // Scene::create what to make.
            fileName.split(".", sceneName, type);
            Scene* scene = Scene::create(type, this, sceneName, fileName);
            // The folder is searched through its subfolders, so two files can give the same scene
            // name. The later one takes the place, and the earlier scene is disposed of here
            // because the map would no longer lead to it.
            if (scenes.hasKey(sceneName))
            {
                Scene::dispose(scenes[sceneName]);
            }
            scenes[sceneName] = scene;
        }
        stratum::Log::writePlain(LOG_TAG, "Registering Action Maps");
        registerActionMaps(folder + "/action_maps");
    }
    reportProgress(name, 0.6f);
    if (name != "ui")
    {
        // The environment has to exist before the library scripts, which are loaded into it, and
        // the scripts have to be loaded before initChapter, which they may define.
        LuaInterface::createChapterEnvironment(name);
        const stratum::String libFolder = "data/chapters/" + name + "/lib/";
        if (filename != "" && stratum::ResourceDirectory::exists(libFolder))
        {
            stratum::Log::writePlain(LOG_TAG, "loading scripts from " + libFolder);
            // A failing script fails the load, which the switch takes back.
            LuaInterface::loadScriptsFromFolder(libFolder, name);
        }
        LuaInterface::callFunction(LuaInterface::mainState, "initChapter", {}, nullptr, name,
                                   "function '" + name + ".initChapter'");
    }
    else if (LuaInterface::isFunction("ui.initChapter"))
    {
        LuaInterface::execute(LuaInterface::mainState, "ui.initChapter()");
    }
}

// Registers the maps of one folder and then calls itself for each subfolder. All of them share one
// set of names, so equal names in different subfolders clash as well.
void Chapter::registerActionMaps(const stratum::String& folder)
{
    for (const stratum::String& entry : stratum::ResourceDirectory::files(folder, true))
    {
        if (!entry.endsWith(".amp"))
        {
            continue;
        }
        ActionMap* map = new ActionMap(entry);
        if (actionMaps.hasKey(map->name))
        {
            // The name is copied because the message needs it after the map is deleted. The map is
            // not yet in actionMaps, so nothing else would free it. Maps registered before it stay
            // there and go with the chapter.
            const stratum::String mapName = map->name;
            delete map;
            throw stratum::_Exception("Failed parsing action map '" + mapName + "' from path '" + folder +
                                          "', name already registered",
                                      __FILE__, __LINE__);
        }
        actionMaps[map->name] = map;
    }
    for (const stratum::String& subfolder : stratum::ResourceDirectory::directories(folder, true))
    {
        registerActionMaps(subfolder);
    }
}

void Chapter::unload()
{
    if (!loaded)
    {
        return;
    }
    stratum::Log::writePlain(LOG_TAG, "Unloading chapter " + name);
    // A scene's destructor destroys its objects through this chapter, so the map is emptied first. A scene whose
    // code is on the stack (it switched away from its own chapter) is deleted once that code returns.
    const stratum::Map<stratum::String, Scene*> loadedScenes = scenes;
    // Disposing works on the copy, so the loop does not depend on the member map while scene
    // destructors call back into this chapter.
    scenes.clear();
    for (const auto& entry : loadedScenes)
    {
        Scene::dispose(entry.second);
    }
    // Every unload (a switch, a failed load, shutdown) has the objects of other datasets let go of what it frees.
    releaseResourcesUsedElsewhere(this);
    // Must follow the release above: objects elsewhere may still hold pointers to these maps until
    // then.
    for (const auto& entry : actionMaps)
    {
        delete entry.second;
    }
    actionMaps.clear();
    lumenui::Dataset::unload();
    // The chapter's loop sounds are stopped before the sounds they play are destroyed below.
    LoopSound::stopChapterSounds(name);
    if (vox::mainAudioManager != nullptr)
    {
        vox::mainAudioManager->destroySoundsWithPrefix(name + ".");
    }
    // Mirrors load, which creates no environment for "ui".
    if (name != "ui")
    {
        LuaInterface::dropChapterEnvironment(name);
    }
}

void Chapter::registerManualScene(Scene* scene)
{
    const stratum::String& sceneName = scene->getName();
    // On a duplicate name the exception leaves the chapter unchanged, and the new scene still
    // belongs to the caller.
    if (scenes.hasKey(sceneName))
    {
        throw stratum::_Exception("Unable to register manual scene '" + sceneName + "' in dataset '" + name +
                                      "', scene already exists.",
                                  __FILE__, __LINE__);
    }
    scenes[sceneName] = scene;
}

Scene* Chapter::unregisterScene(const stratum::String& sceneName)
{
    auto found = scenes.find(sceneName);
    if (found == scenes.end())
    {
        throw stratum::_Exception("Unable to unregister scene '" + sceneName + "' in dataset '" + name +
                                      "', scene not found.",
                                  __FILE__, __LINE__);
    }
    Scene* scene = found->second;
    // Only the entry goes, not the scene; with it gone, a later unload no longer disposes of that
    // scene.
    scenes.erase(found);
    return scene;
}

Scene* Chapter::getScene(const stratum::String& sceneName)
{
    auto found = scenes.find(sceneName);
    if (found == scenes.end())
    {
        throw _SceneNotFoundExeption(sceneName, this, __FILE__, __LINE__);
    }
    return found->second;
}

stratum::String Chapter::makeFullName(const stratum::String& objectName) const
{
    return objectName.contains(".") ? objectName : name + "." + objectName;
}

bool Chapter::ownsActionMap(const ActionMap* map) const
{
    auto found = actionMaps.find(map->getName());
    // The name alone is not enough, since another chapter may have a map of the same name, so the
    // pointers are compared too.
    return found != actionMaps.end() && found->second == map;
}

ActionMap* Chapter::getActionMap(const stratum::String& mapName)
{
    stratum::String datasetName;
    stratum::String rest;
    // "intro.walk" asks the chapter "intro" for "walk", which then takes the plain path below. The
    // cast is needed because only chapters have action maps, while the lookup can return other
    // datasets.
    if (mapName.split(".", datasetName, rest))
    {
        Chapter* other = dynamic_cast<Chapter*>(lumenui::getDatasetByName(datasetName));
        if (other == nullptr)
        {
            throw stratum::_Exception("Unable to get action map '" + mapName + "', dataset '" + datasetName +
                                          "' is not a chapter.",
                                      __FILE__, __LINE__);
        }
        return other->getActionMap(rest);
    }
    auto found = actionMaps.find(mapName);
    if (found == actionMaps.end())
    {
        throw lumenui::_ObjectNotExistsException("ActionMap", mapName, name, __FILE__, __LINE__);
    }
    return found->second;
}

bool Chapter::hasText(const stratum::String& key)
{
    // A key that begins with "{" counts as present without being looked up.
    if (key.startsWith("{"))
    {
        return true;
    }
    stratum::String datasetName;
    stratum::String rest;
    if (!key.split(".", datasetName, rest))
    {
        return texts.hasKey(key);
    }
    return lumenui::getDatasetByName(datasetName)->hasText(rest);
}

lumenui::BaseImage* Chapter::getImage(const stratum::String& imageName)
{
    // The colour image is made on the first request and registered, so later requests for the same
    // name find it. With its dataset set to this chapter, it is also released elsewhere on unload
    // like the chapter's other images.
    if (imageName.startsWith("0x") && !hasImage(imageName))
    {
        tarn::ColorImage* image = new tarn::ColorImage(imageName);
        image->setDataset(this);
        registerImage(image);
    }
    return lumenui::Dataset::getImage(imageName);
}

void Chapter::update(float timeDelta)
{
    lumenui::Dataset::update(timeDelta);
    for (const auto& entry : actionMaps)
    {
        ActionMap* map = entry.second;
        // A value of 0 or less means no countdown is running. With 0.01 seconds left and a frame
        // of 0.016 the time falls to -0.006 and the data is unloaded; later frames pass the map by
        // until its time is set again.
        if (map->idleTime > 0.0f)
        {
            map->idleTime -= timeDelta;
            if (map->idleTime < 0.0f)
            {
                map->unload();
            }
        }
    }
}

void Chapter::releaseResources()
{
    stratum::Log::writePlain(LOG_TAG, name + " dataset: unloading unused resources");
    for (const auto& entry : actionMaps)
    {
        entry.second->unload();
    }
}

namespace
{

stratum::String goingImageNames(const harray<lumenui::BaseImage*>& images, const lumenui::ImagesGoing& going)
{
    harray<stratum::String> names;
    for (const lumenui::BaseImage* image : images)
    {
        // Each name is listed once, even if an object uses the image in several places. The
        // separator "', '" relies on the caller putting the outer quotes around the result.
        if (image != nullptr && going(image) && !names.contains(image->getFullName()))
        {
            names.add(image->getFullName());
        }
    }
    return names.joined("', '");
}

// At shutdown everything goes together, and using a chapter's resource until then is no author's mistake.
void warnReleased(const stratum::String& message)
{
    if (!lumenui::isDestroying() && !tarn::isStopping())
    {
        stratum::Log::warning(LOG_TAG, message);
    }
}

// "chapter 'intro'", or "dataset 'nimbra_P'" for one that is no chapter (the more-games screen's).
stratum::String describe(const lumenui::Dataset* dataset)
{
    return (dynamic_cast<const Chapter*>(dataset) != nullptr ? "chapter '" : "dataset '") + dataset->getName() + "'";
}

void releaseFromObject(lumenui::Object* object, const lumenui::Dataset* dataset, const lumenui::ImagesGoing& going)
{
    // A dataset retired with this one (the more-games screen's) is freed with it and never draws again.
    const lumenui::Dataset* own = object->getDataset();
    // An object without a dataset is not exempt: it may outlive the unloaded one and still hold
    // its images.
    if (own == dataset || (own != nullptr && own->isRetired()))
    {
        return;
    }
    // The names are read before releaseImages, because afterwards the object no longer refers to
    // the images and the warning could not name them.
    const stratum::String names = goingImageNames(object->getUsedImages(), going);
    if (object->releaseImages(going))
    {
        warnReleased("Object '" + object->getFullName() + "' showed image '" + names + "' of " + describe(dataset) +
                     ", which is unloaded; it shows no image there now.");
    }
    const stratum::String released = object->releaseResourcesOf(dataset);
    if (released != "")
    {
        warnReleased("Object '" + object->getFullName() + "' used " + released + " of " + describe(dataset) +
                     ", which is unloaded; it works without it now.");
    }
}

void releaseFromTree(lumenui::Object* object, const lumenui::Dataset* dataset, const lumenui::ImagesGoing& going)
{
    releaseFromObject(object, dataset, going);
    // Children are visited even if their parent was passed over, since a child can belong to a
    // different dataset.
    for (lumenui::Object* child : object->getChildObjects())
    {
        releaseFromTree(child, dataset, going);
    }
}

} // namespace

void releaseResourcesUsedElsewhere(const lumenui::Dataset* unloaded)
{
    // Decides by the image's dataset, not by its name, so images of the same name in other
    // datasets are left alone.
    const lumenui::ImagesGoing going = [unloaded](const lumenui::BaseImage* image)
    { return image->getDataset() == unloaded; };
    for (const auto& [datasetName, dataset] : lumenui::datasets)
    {
        if (dataset == unloaded)
        {
            continue;
        }
        for (const auto& [imageName, image] : dataset->getImages())
        {
            // Composite images are the ones handled here because they point to other images, which
            // may belong to the dataset being unloaded.
            auto* composite = dynamic_cast<lumenui::CompositeImage*>(image);
            if (composite == nullptr)
            {
                continue;
            }
            harray<lumenui::BaseImage*> parts;
            for (const lumenui::CompositeImage::ImageRef& ref : composite->getImageRefs())
            {
                parts.add(ref.image);
            }
            const stratum::String names = goingImageNames(parts, going);
            if (composite->releaseImages(going))
            {
                warnReleased("Image '" + composite->getFullName() + "' showed image '" + names + "' of " +
                             describe(unloaded) + ", which is unloaded; those parts are dropped.");
            }
        }
        for (const auto& [objectName, object] : dataset->getObjects())
        {
            releaseFromObject(object, unloaded, going);
        }
    }
    // Objects under the UI root that no other dataset holds (without a dataset of their own).
    if (tarn::ui != nullptr && tarn::ui->getRootObject() != nullptr)
    {
        // Objects already handled through their dataset are met again in this walk, but by then
        // they have let go of what is being freed.
        releaseFromTree(tarn::ui->getRootObject(), unloaded, going);
    }
}

stratum::String Chapter::describeExternalImageUse(lumenui::Object* root)
{
    // The chapter's own objects may use its images, so they are not reported, but the search still
    // goes on into their children.
    if (root->getDataset() != this)
    {
        for (lumenui::BaseImage* image : root->getUsedImages())
        {
            if (image->getDataset() == this)
            {
                return "Object '" + root->getFullName() + "' is using image '" + image->getFullName() + "'.";
            }
        }
    }
    for (lumenui::Object* child : root->getChildObjects())
    {
        const stratum::String use = describeExternalImageUse(child);
        // The first use found ends the search and is passed up unchanged through the levels of the
        // recursion.
        if (use != "")
        {
            return use;
        }
    }
    return "";
}

_SceneNotFoundExeption::_SceneNotFoundExeption(const stratum::String& sceneName, Chapter* chapter,
                                               const stratum::String& sourceFile, int line)
    : _GenericException("Scene '" + sceneName + "' not found in chapter '" + chapter->getName() + "'",
                        "SceneNotFoundExeption", sourceFile, line)
{
}
