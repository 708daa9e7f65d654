// Chapter: a dataset of the game together with its scenes, sounds, action maps, Lua table and library scripts.
#pragma once

#include "base/hmap.h"
#include "base/hstring.h"
#include "engine/GenericException.h"
#include "ui/Dataset.h"

class ActionMap;
class Scene;

namespace lumenui
{
class Object;
}

class Chapter : public lumenui::Dataset
{
public:
    // The name is the folder of the definition file ("data/chapters/intro/intro.datadef" gives "intro"); a path
    // without "/" throws stratum::_ContainerIndexException. Nothing is loaded.
    explicit Chapter(const stratum::String& path);
    ~Chapter() override;

    // The dataset, the sounds of "audio", the scenes of "scenes", the action maps of "action_maps", the chapter's
    // Lua table and the scripts of "data/chapters/<name>/lib/", then the table's initChapter() when defined.
    // A failing library script or initChapter fails the load (throws).
    void load();
    // Does nothing unless loaded. Deletes the scenes through Scene::dispose: one whose code is running is deleted
    // once that code returns.
    void unload();

    // For a scene no ".scene" file declares; the chapter owns it from then on and deletes it on unload.
    void registerManualScene(Scene* scene);
    // The caller owns the scene from then on.
    Scene* unregisterScene(const stratum::String& name);
    // Throws _SceneNotFoundExeption.
    Scene* getScene(const stratum::String& name);
    bool hasScene(const stratum::String& name) const { return scenes.hasKey(name); }
    // "<chapter>.<name>" for a name without ".".
    stratum::String makeFullName(const stratum::String& name) const;
    // A plain name in this chapter, "<chapter>.<name>" in that one; a missing one throws _ObjectNotExistsException.
    ActionMap* getActionMap(const stratum::String& name);
    // Whether the map is one of this chapter's own, freed by its unload.
    bool ownsActionMap(const ActionMap* map) const;
    bool hasText(const stratum::String& key) override;
    // Makes a solid colour image for a missing name "0x<hex>", then looks the name up as every dataset does.
    lumenui::BaseImage* getImage(const stratum::String& name) override;
    // Also drops the data of action maps idle for 60 seconds.
    void update(float timeDelta) override;
    // The object the dataset updates each frame when it has no parent.
    void setRootObject(lumenui::Object* object) { root = object; }
    // Unloads the data of every action map; they load again on use.
    void releaseResources();
    // "Object '<object>' is using image '<image>'." (full names) for the first object under root, depth first, of
    // another dataset that draws an image of this chapter; "" when none does.
    stratum::String describeExternalImageUse(lumenui::Object* root);

    const stratum::Map<stratum::String, Scene*>& getScenes() const { return scenes; }
    const stratum::Map<stratum::String, ActionMap*>& getActionMaps() const { return actionMaps; }

    // The scene switch never unloads a chapter that keeps loaded (the UI's own).
    bool keepLoaded = false;

protected:
    void registerActionMaps(const stratum::String& folder);

    stratum::Map<stratum::String, Scene*> scenes;
    stratum::Map<stratum::String, ActionMap*> actionMaps;
};

// The one step of every unload before a dataset frees what it owns (a chapter's unload by a switch, a failed load or
// shutdown; the more-games screen's datasets and the catalogue's library retired): in one walk, every object and
// composite image of another dataset (registered there, or under the UI root) lets go of the dataset's images, and
// every object of its other resources (Object::releaseResourcesOf: action maps, loop sounds), with a warning naming
// each, and works without them from then on.
void releaseResourcesUsedElsewhere(const lumenui::Dataset* dataset);

class _SceneNotFoundExeption : public _GenericException
{
public:
    // "Scene '<scene>' not found in chapter '<chapter>'".
    _SceneNotFoundExeption(const stratum::String& sceneName, Chapter* chapter, const stratum::String& sourceFile,
                           int line);
    _SceneNotFoundExeption(const _SceneNotFoundExeption& other) = default;
};
