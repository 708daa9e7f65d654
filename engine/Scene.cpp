/*
 * Runs a chapter's scenes: reads each one's Lua script, runs it in an environment named after
 * chapter and scene, and forwards activation, update and pointer events to global handlers there.
 * Activation builds a hidden root object and the environment, then runs the script; OnActivate
 * follows at once, or later through finishActivation, which also shows the root. Deactivation
 * destroys the root and drops the environment, and a reset chains both while keeping the root and
 * objects marked as retained. Scripts may dispose of the very scene that runs them, so methods
 * calling into scripts hold a Hold and test released afterwards.
 */
#include "engine/Scene.h"

#include <memory>

#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/EngineLog.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/SceneRootObject.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "platform/lumen.h"
#include "ui/Animator.h"
#include "ui/BaseImage.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace
{

using tarn::LOG_TAG;
// Marks a script not read yet. Being different from "", it lets an empty script file count as
// read.
const char* const EMPTY_SCRIPT = "<empty>";
// An object named "door__retain", say, outlives a reset: it is detached and kept until the script
// takes it back under that full name.
const char* const RETAIN_SUFFIX = "__retain";

// The operation is worded to fit mid-sentence: "attach an object to the scene" gives "Unable to
// attach an object to the scene, there's no active scene."
Scene* requireActiveScene(const char* operation)
{
    if (tarn::activeScene == nullptr)
    {
        throw stratum::_Exception(stratum::String("Unable to ") + operation + ", there's no active scene.", __FILE__,
                                  __LINE__);
    }
    return tarn::activeScene;
}

// Children before their parent, child objects before child animators.
void collectRetained(lumenui::BaseObject* object, harray<lumenui::BaseObject*>& found)
{
    for (lumenui::BaseObject* child : object->getChildren())
    {
        collectRetained(child, found);
    }
    if (object->getName().endsWith(RETAIN_SUFFIX))
    {
        found.add(object);
    }
}

// Textures drawn under the object by images of datasets other than the UI's, each once.
void collectSceneTextures(lumenui::Object* object, harray<lumenui::Texture*>& list)
{
    for (lumenui::BaseImage* image : object->getUsedImages())
    {
        lumenui::Dataset* dataset = image->getDataset();
        // Textures of the "ui" dataset are left out because deactivate unloads what is collected
        // here while the interface stays in use.
        if (dataset != nullptr && dataset->getName() != "ui")
        {
            tarn::collectObjectTextures(image, list);
        }
    }
    for (lumenui::Object* child : object->getChildObjects())
    {
        collectSceneTextures(child, list);
    }
}

} // namespace

stratum::Map<stratum::String, Scene::Factory> Scene::factories;
harray<Scene*> Scene::executingScenes;

Scene::Scene(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFileName)
    : chapter(chapter), name(name), scriptFileName(scriptFileName), script(EMPTY_SCRIPT)
{
}

// A scene disposed of while held has already released its objects. Doing it again here would go
// through the chapter, which may be gone by then.
Scene::~Scene()
{
    if (!released)
    {
        releaseObjects();
    }
}

// The last Hold deletes a scene disposed of meanwhile. If a script run by activate disposes of its
// scene, two holds exist: the one in execute drops the count to 1, the one in activate to 0, and
// only then is the memory freed. A Hold must therefore be the first local of a method, so that it
// is destroyed last.
Scene::Hold::~Hold()
{
    if (--scene->holds == 0 && scene->released)
    {
        delete scene;
    }
}

// Without holds the scene is deleted at once and its destructor releases the objects. Otherwise
// the objects and queued code go now, and the memory stays valid for the methods still on the
// stack. The pointer must not be null.
void Scene::dispose(Scene* scene)
{
    if (scene->holds == 0)
    {
        delete scene;
        return;
    }
    scene->releaseObjects();
    scene->queuedCode.clear();
    scene->released = true;
}

void Scene::releaseObjects()
{
    // Retained objects were detached from the root, so destroying the root would not reach them.
    destroyRetained();
    if (root != nullptr)
    {
        chapter->destroyObjects(root);
        root = nullptr;
    }
    // Both globals are cleared so that neither points to a scene about to be deleted.
    if (tarn::activeScene == this)
    {
        tarn::activeScene = nullptr;
    }
    if (tarn::previousScene == this)
    {
        tarn::previousScene = nullptr;
    }
}

Scene* Scene::create(const stratum::String& type, Chapter* chapter, const stratum::String& name,
                     const stratum::String& scriptFileName)
{
    // The plain type is decided before the registry is searched, so a factory registered under
    // "scene" is not used. The caller receives a raw pointer to a new object.
    if (type == "scene")
    {
        return new Scene(chapter, name, scriptFileName);
    }
    auto found = factories.find(type);
    if (found == factories.end() || found->second == nullptr)
    {
        throw stratum::_Exception("Unable to instantiate scene of type '" + type +
                                      "', no factory registered for that type.",
                                  __FILE__, __LINE__);
    }
    return found->second(chapter, name, scriptFileName);
}

// Gives a place to store a factory. A slot that is never filled stays null, which create treats
// like an unknown type.
Scene::Factory& Scene::getFactorySlot(const stratum::String& type)
{
    if (!factories.hasKey(type))
    {
        factories[type] = nullptr;
    }
    return factories[type];
}

stratum::String Scene::getFullName() const
{
    return chapter->getName() + "." + name;
}

// Reads the file on first use and keeps the text. A failed read returns "" but leaves the marker
// in place, so the next call tries the file again.
stratum::String Scene::getScript()
{
    if (script == EMPTY_SCRIPT)
    {
        const stratum::String path = tarn::getDirectoryOf(chapter->getFilename()) + "/scenes/" + scriptFileName;
        try
        {
            stratum::String text;
            LuaInterface::readScriptFile(path, text);
            // Whole: a zero byte must reach the loader as the syntax error it is.
            static_cast<std::string&>(script) = text;
        }
        catch (const stratum::_Exception& e)
        {
            if (tarn::ui != nullptr)
            {
                tarn::ui->showScriptError(e.getMessage());
            }
            return "";
        }
    }
    return script;
}

bool Scene::execute(const stratum::String& code, bool inSceneEnvironment)
{
    // Declared before the scene is listed, so the scene still exists when it is taken off the list
    // after its script disposed of it.
    const Hold hold(this);
    executingScenes.add(this);
    // The name Lua errors carry. It is built from the scene's name, not from scriptFileName, so
    // the two can differ: scene "hall" of chapter "intro" gives
    // "data/chapters/intro/scenes/hall.scene" whatever file was read.
    const stratum::String chunkName = "data/chapters/" + chapter->getName() + "/scenes/" + name + ".scene";
    try
    {
        LuaInterface::execute(LuaInterface::mainState, code, inSceneEnvironment ? getFullName() : "", chunkName);
        executingScenes.remove(this);
        return true;
    }
    catch (const stratum::_Exception& e)
    {
        executingScenes.remove(this);
        reportFailure(e);
        return false;
    }
}

void Scene::reportFailure(const stratum::_Exception& e)
{
    // The error screen logs the failure itself; without it the log is the only place.
    if (tarn::ui != nullptr)
    {
        tarn::ui->showScriptError(e.getMessage());
    }
    else
    {
        stratum::Log::writePlain(LOG_TAG, "Scene scripting error: " + e.getMessage());
    }
}

int Scene::findExecuting(Scene* scene)
{
    return executingScenes.indexOf(scene);
}

// Returns the answer of callFunction. When the handler throws, the assignment never happens and
// the result stays true, so a failing handler counts as called and onPointerCanceled does not try
// its fallback.
bool Scene::callHandler(const char* handler, std::initializer_list<LuaInterface::Argument> arguments)
{
    const Hold hold(this);
    executingScenes.add(this);
    const stratum::String chunkName = "data/chapters/" + chapter->getName() + "/scenes/" + name + ".scene";
    bool called = true;
    try
    {
        called = LuaInterface::callFunction(LuaInterface::mainState, handler, arguments, nullptr, getFullName(),
                                            chunkName);
    }
    catch (const stratum::_Exception& e)
    {
        reportFailure(e);
    }
    executingScenes.remove(this);
    return called;
}

void Scene::onActivate()
{
    callHandler("OnActivate");
}

void Scene::onDeactivate()
{
    callHandler("OnDeactivate");
}

void Scene::onUpdate(float timeDelta)
{
    callHandler("OnUpdate", {static_cast<double>(timeDelta)});
}

void Scene::onPointerPressed()
{
    callHandler("OnPointerPressed");
}

void Scene::onPointerReleased()
{
    callHandler("OnPointerReleased");
}

void Scene::onAltPointerPressed(int button)
{
    callHandler("OnAltPointerPressed", {static_cast<double>(button)});
}

void Scene::onAltPointerReleased(int button)
{
    callHandler("OnAltPointerReleased", {static_cast<double>(button)});
}

// A script without OnPointerCanceled gets OnPointerReleased instead, so a press it saw still ends.
// The Hold here is needed besides the one in callHandler, which is over by the time released is
// read.
void Scene::onPointerCanceled(int button)
{
    const Hold hold(this);
    if (!callHandler("OnPointerCanceled", {static_cast<double>(button)}) && !released)
    {
        callHandler("OnPointerReleased");
    }
}

void Scene::onPointerMoved(float, float) {}

void Scene::reservedHook(int) {}

void Scene::update(float timeDelta)
{
    const Hold hold(this);
    // A root just made by activate is hidden, so updates and queued code wait until it is shown,
    // as finishActivation does.
    if (tarn::paused || root == nullptr || !root->isVisible())
    {
        return;
    }
    onUpdate(timeDelta);
    // Each piece leaves the queue before it runs, and the size is read anew each round. Code
    // queued by a running piece therefore still runs in this update, and a disposal, which clears
    // the queue, ends the loop.
    while (!released && queuedCode.size() > 0)
    {
        const stratum::String code = queuedCode.removeFirst();
        execute(code, true);
    }
}

void Scene::queueCode(const stratum::String& code)
{
    queuedCode.add(code);
}

// With deferred set, the script runs but OnActivate and the UI's notice are left to
// finishActivation.
void Scene::activate(bool deferred)
{
    const Hold hold(this);
    stratum::Log::writePlain(LOG_TAG, "activating scene " + name);
    const stratum::String fullName = getFullName();
    tarn::variables.get("active_scene").setValue(fullName, false);
    // Both flags are cleared before the script runs, because finishActivation reads them to decide
    // on the default background.
    scriptFailed = false;
    backgroundChosen = false;
    // Skipped during a reset, which puts the kept root back before calling this.
    if (root == nullptr)
    {
        auto owned = std::make_unique<SceneRootObject>(name + "_sceneRootObject");
        if (tarn::ui != nullptr && tarn::ui->getRootObject() != nullptr)
        {
            owned->setSize(tarn::ui->getRootObject()->getSize());
        }
        // The chapter takes ownership; the scene keeps only a reference and destroys the root
        // through the chapter.
        SceneRootObject* sceneRoot = chapter->adopt(std::move(owned));
        sceneRoot->setZOrder(-1);
        sceneRoot->setPivot(planar::Vector2(0.0f, 0.0f));
        sceneRoot->setAnchorLeft(true);
        sceneRoot->setAnchorRight(true);
        sceneRoot->setAnchorTop(true);
        sceneRoot->setAnchorBottom(true);
        if (tarn::viewport != nullptr)
        {
            sceneRoot->setSize(tarn::viewport->getSize());
        }
        sceneRoot->setVisible(false);
        root = sceneRoot;
        if (tarn::viewport != nullptr)
        {
            tarn::viewport->addChild(sceneRoot);
        }
    }
    // Must precede the script, which runs inside this environment.
    LuaInterface::createSceneEnvironment(chapter->getName(), name, root);
    if (tarn::ui != nullptr)
    {
        tarn::ui->onSceneActivating();
    }
    if (released)
    {
        return;
    }
    const bool ran = execute(getScript(), true);
    if (released)
    {
        return;
    }
    scriptFailed = !ran;
    if (!deferred)
    {
        onActivate();
        if (!released && tarn::ui != nullptr)
        {
            tarn::ui->onSceneActivated();
        }
    }
}

// Works on the active scene and does nothing when there is none or it has no root. The root is
// made visible before OnActivate runs.
void Scene::finishActivation()
{
    Scene* scene = tarn::activeScene;
    if (scene == nullptr || scene->root == nullptr)
    {
        return;
    }
    const Hold hold(scene);
    scene->root->setVisible(true);
    scene->onActivate();
    if (scene->released)
    {
        return;
    }
    if (!scene->scriptFailed && !scene->backgroundChosen)
    {
        // A missing background is the author's slip, not a reason to stop the game: the scene shows without it.
        try
        {
            // The root is read again because OnActivate has run since; a root that is gone or is
            // no ImageBox gives null and is skipped. Scene "hall" asks for the image "hall".
            if (lumenui::ImageBox* box = dynamic_cast<lumenui::ImageBox*>(scene->root.get()))
            {
                box->setImageByName(scene->name);
            }
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::warning(LOG_TAG, "Scene '" + scene->getFullName() +
                                               "' has no background image of its name: " + e.getMessage());
        }
    }
    if (tarn::ui != nullptr)
    {
        tarn::ui->onSceneActivated();
        tarn::ui->onSceneChanged();
    }
    lumenui::notifyEvent("SceneChanged");
}

void Scene::deactivate(bool unloadTextures)
{
    const Hold hold(this);
    stratum::Log::writePlain(LOG_TAG, "deactivating scene " + getFullName());
    if (root != nullptr)
    {
        // Textures are collected before the root is destroyed, since they are found through the
        // objects that draw them.
        if (unloadTextures && lumen::getSystemInfo().ram < 1024 && tarn::viewport != nullptr)
        {
            harray<lumenui::Texture*> textures;
            collectSceneTextures(tarn::viewport, textures);
            for (lumenui::Texture* texture : textures)
            {
                if (texture->getName() != "")
                {
                    texture->unload();
                }
            }
        }
        chapter->destroyObjects(root);
        root = nullptr;
    }
    // The root is already gone when this handler runs, while the environment has to last until
    // after it because the handler lives there.
    onDeactivate();
    if (!released)
    {
        // Raw: whatever a script left in the scene's or its chapter's globals, the clean-up cannot fail.
        LuaInterface::dropSceneEnvironment(chapter->getName(), name);
    }
}

void Scene::reset()
{
    const Hold hold(this);
    if (tarn::ui != nullptr)
    {
        tarn::ui->onSceneResetting();
    }
    if (released)
    {
        return;
    }
    if (root != nullptr)
    {
        harray<lumenui::BaseObject*> found;
        for (lumenui::BaseObject* child : root->getChildren())
        {
            collectRetained(child, found);
        }
        // The children-first order matters: a retained child is detached from its retained parent
        // before that parent's remaining children are destroyed.
        for (lumenui::BaseObject* object : found)
        {
            // The slot reads null if the object is destroyed before the script asks for it.
            auto slot = std::make_unique<Watched<lumenui::BaseObject>>();
            slot->set(object);
            retained[object->getName()] = std::move(slot);
            if (lumenui::Object* kept = dynamic_cast<lumenui::Object*>(object))
            {
                kept->destroyChildren();
            }
            if (object->getParent() != nullptr)
            {
                object->getParent()->removeChild(object);
            }
        }
        root->destroyChildren();
    }
    // Out of deactivate's reach, which destroys the root, but still refused to scripts (OnDeactivate runs).
    rootBeingReset = root.get();
    root = nullptr;
    // Textures stay loaded because the same scene is activated again right away.
    deactivate(false);
    // Read after OnDeactivate ran: null when the kept root went meanwhile, and activate makes a new one.
    lumenui::Object* keptRoot = rootBeingReset;
    rootBeingReset = nullptr;
    if (released)
    {
        // The chapter went meanwhile and destroyed the kept root with its other objects.
        return;
    }
    // Set before activation so the script can read it. After a reset, "prev_scene" and
    // "active_scene" both name this scene.
    tarn::variables.get("prev_scene").setValue(getFullName(), false);
    root = keptRoot;
    activate(false);
    if (released)
    {
        return;
    }
    // Whatever the script and OnActivate did not take back through takeRetainedObject is destroyed
    // here.
    destroyRetained();
    if (tarn::ui != nullptr)
    {
        tarn::ui->onSceneReset();
    }
}

void Scene::attachObject(lumenui::BaseObject* object)
{
    Scene* scene = requireActiveScene("attach an object to the scene");
    // An object without a dataset is handed to the chapter first, so it is already registered if
    // the missing root makes this throw.
    if (object->getDataset() == nullptr)
    {
        scene->chapter->registerObjects(object);
    }
    if (scene->root == nullptr)
    {
        throw stratum::_Exception(
            "Unable to attach object to scene '" + scene->name + "', scene's root object is NULL.", __FILE__, __LINE__);
    }
    scene->root->addChild(object);
}

void Scene::destroyRetained()
{
    // One at a time: destroying one may destroy another (a script attached it under the first), whose value then
    // reads null.
    while (!retained.empty())
    {
        lumenui::BaseObject* object = *retained.begin()->second;
        // The slot is erased before the object is destroyed, and begin() is fetched anew each
        // round, so no iterator has to survive a destruction that changes the map.
        retained.erase(retained.begin());
        if (object != nullptr)
        {
            chapter->destroyObjects(object);
        }
    }
}

// An unknown name gives null with destroyed false; a retained object that has since died gives
// null with destroyed true. A live one is returned still detached, and losing its slot saves it
// from destroyRetained.
lumenui::BaseObject* Scene::takeRetainedObject(const stratum::String& objectName, bool* destroyed)
{
    Scene* scene = requireActiveScene("take a retained object");
    auto found = scene->retained.find(objectName);
    if (destroyed != nullptr)
    {
        *destroyed = found != scene->retained.end() && *found->second == nullptr;
    }
    if (found == scene->retained.end())
    {
        return nullptr;
    }
    lumenui::BaseObject* object = *found->second;
    scene->retained.erase(found);
    return object;
}
