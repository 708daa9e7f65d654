// Scene: one screen of a chapter: a script, the table it runs in and the root object of its visual objects.
#pragma once

#include <memory>

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/ObjectWatch.h"

class Chapter;

namespace stratum
{
class _Exception;
}

namespace lumenui
{
class BaseObject;
class Object;
} // namespace lumenui

class Scene
{
public:
    using Factory = Scene* (*)(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFileName);

    // Scene types other than "scene" by their file type ("match3.scene"); the game registers its own.
    static stratum::Map<stratum::String, Factory> factories;
    // The scenes whose code runs now, innermost last; a scene is listed once per nested run.
    static harray<Scene*> executingScenes;

    Scene(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFileName);
    // Destroys the retained objects and the root through the chapter, unless release did.
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The script text, read on first use; a file that cannot be read shows the error screen and gives "".
    virtual stratum::String getScript();
    // Runs the handler and then the queued code; nothing while paused or before the root is shown.
    virtual void update(float timeDelta);
    virtual void onActivate();
    virtual void onDeactivate();
    virtual void onUpdate(float timeDelta);
    virtual void onPointerPressed();
    virtual void onPointerReleased();
    virtual void onAltPointerPressed(int button);
    virtual void onAltPointerReleased(int button);
    virtual void onPointerCanceled(int button);
    virtual void onPointerMoved(float x, float y);
    virtual void reservedHook(int value);

    // "scene" makes a plain scene, other types come from factories; an unknown type throws.
    static Scene* create(const stratum::String& type, Chapter* chapter, const stratum::String& name,
                         const stratum::String& scriptFileName);
    static Factory& getFactorySlot(const stratum::String& type);
    // The active scene: shows its root, runs OnActivate, sets the background image, tells the UI.
    static void finishActivation();
    // Puts the object (registered in the active scene's chapter when it has no dataset) under the active root.
    static void attachObject(lumenui::BaseObject* object);
    // The active scene's retained object of that name, handed to the caller; null when there is none, and then
    // destroyed (when given) tells whether there was one that went before it was taken back.
    static lumenui::BaseObject* takeRetainedObject(const stratum::String& name, bool* destroyed = nullptr);
    static int findExecuting(Scene* scene);
    // Deletes the scene, or releases it when one of its calls is on the stack: the last of them deletes it as it
    // returns. A chapter gives its scenes up through this.
    static void dispose(Scene* scene);

    // Runs code in the scene's table (or the globals) under the scene's chunk name; a script failure is logged,
    // shown on the error screen and gives false.
    bool execute(const stratum::String& code, bool inSceneEnvironment);
    // Creates the hidden root under the viewport, builds the scene table and runs the script; OnActivate follows
    // now, or with finishActivation when deferred.
    void activate(bool deferred);
    // Destroys the root (unloading textures on small machines) and clears the scene table.
    void deactivate(bool unloadTextures);
    // Runs the script again on the same root, keeping the objects named "...__retain" the script takes back.
    void reset();
    // Code run in the scene after its next OnUpdate.
    void queueCode(const stratum::String& code);

    stratum::String getFullName() const;
    Chapter* getChapter() const { return chapter; }
    const stratum::String& getName() const { return name; }
    const stratum::String& getScriptFileName() const { return scriptFileName; }
    lumenui::Object* getRoot() const { return root; }
    // The root a reset keeps while the scene deactivates and activates again (null otherwise): still the scene's root,
    // so a script may not destroy it.
    lumenui::Object* getRootBeingReset() const { return rootBeingReset; }
    bool hasScriptFailed() const { return scriptFailed; }
    // Released by dispose while running: its objects are gone and it is no longer active; its running calls return
    // without touching anything else.
    bool isReleased() const { return released; }
    // Set by a script that chose the background itself; the activation then keeps it.
    bool backgroundChosen = false;
    // A retained object destroyed before the script took it back keeps its name with a null value.
    const stratum::Map<stratum::String, std::unique_ptr<Watched<lumenui::BaseObject>>>& getRetained() const
    {
        return retained;
    }

protected:
    // Held for the whole body of every member that runs script code: a scene disposed meanwhile stays in memory
    // until the last hold goes, which deletes it. Declare it first, and test isReleased after each script call.
    class Hold
    {
    public:
        explicit Hold(Scene* scene) : scene(scene) { ++scene->holds; }
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Scene* scene;
    };

    // Destroys the retained objects and the root and forgets the scene as the active or previous one.
    void releaseObjects();

    // Calls the scene's handler (looked up in the scene's table) with the arguments as values; false when the scene
    // has no such function. A failure is reported as execute reports it.
    bool callHandler(const char* handler, std::initializer_list<LuaInterface::Argument> arguments = {});
    void reportFailure(const stratum::_Exception& e);

    Chapter* chapter;
    stratum::String name;
    stratum::String scriptFileName;
    stratum::String script;
    // Refused to scripts' destroy calls, watched all the same: the chapter's unload takes them too.
    Watched<lumenui::Object> root;
    Watched<lumenui::Object> rootBeingReset;
    bool scriptFailed = false;
    harray<stratum::String> queuedCode;
    // By name; a value reads null once a script destroyed its object while the scene resets. Held by pointer: a
    // watched field stays where it was made.
    stratum::Map<stratum::String, std::unique_ptr<Watched<lumenui::BaseObject>>> retained;

private:
    // Destroys the retained objects that still exist and forgets them all.
    void destroyRetained();
    int holds = 0;
    bool released = false;
};
