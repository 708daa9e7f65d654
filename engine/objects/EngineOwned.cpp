// The engine's own objects, found from their owners each time, so nothing has to be registered or forgotten.
#include "engine/objects/EngineOwned.h"

#include <utility>
#include <vector>

#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/UI.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"

namespace tarn
{

namespace
{

using Held = std::vector<std::pair<const lumenui::BaseObject*, const char*>>;

// Every object the engine holds now, with its role.
Held listHeld()
{
    // Null pointers are dropped here, so callers may dereference the object in every pair, as
    // refuseEngineOwnedTree does when it asks for a held object's ancestors and name.
    Held held;
    const auto add = [&held](const lumenui::BaseObject* object, const char* role)
    {
        if (object != nullptr)
        {
            held.emplace_back(object, role);
        }
    };
    add(viewport, "TARN Viewport object");
    if (ui != nullptr)
    {
        add(ui->getRootObject(), "UI root object");
        add(ui->getCursorObject(), "cursor container object");
        for (const MessageBoxEntry* entry : ui->getQueue())
        {
            add(entry->root, "message box root object");
        }
    }
    for (const auto& entry : transitions)
    {
        // Entries of another type fail the cast and are skipped, because the overlay is read
        // through Fade.
        if (const auto* fade = dynamic_cast<const Transitions::Fade*>(entry.second))
        {
            add(fade->getOverlay(), "transition overlay object");
        }
    }
    if (activeScene != nullptr)
    {
        add(activeScene->getRoot(), "scene root object");
    }
    return held;
}

// The role of a scene's root in any chapter, found through the object's own dataset.
const char* sceneRootRole(const lumenui::BaseObject* object)
{
    // The object must not be null here, and engineOwnedRole checks that first. An object without a
    // dataset, or whose dataset is not a Chapter, fails the cast and has no scene role.
    const auto* chapter = dynamic_cast<const Chapter*>(object->getDataset());
    if (chapter == nullptr)
    {
        return nullptr;
    }
    for (const auto& entry : chapter->getScenes())
    {
        // A scene can have a second root while it is being reset, and that one is refused just
        // like the current root.
        if (entry.second->getRoot() == object || entry.second->getRootBeingReset() == object)
        {
            return "scene root object";
        }
    }
    return nullptr;
}

} // namespace

stratum::String engineOwnedRole(const lumenui::BaseObject* object)
{
    if (object == nullptr)
    {
        return "";
    }
    // The directly held objects are compared first. The dataset lookup after the loop then covers
    // roots of scenes that are not the active one.
    for (const auto& [held, role] : listHeld())
    {
        if (held == object)
        {
            return role;
        }
    }
    const char* role = sceneRootRole(object);
    return role != nullptr ? stratum::String(role) : stratum::String();
}

stratum::String refuseEngineOwnedTree(const lumenui::BaseObject* object)
{
    // The object's own role is tested before its descendants, so a held object that also contains
    // other held objects is reported as "is the" and not as "holds".
    const stratum::String own = engineOwnedRole(object);
    if (own != "")
    {
        return "'" + object->getName() + "' is the " + own;
    }
    for (const auto& [held, role] : listHeld())
    {
        // Destroying an object takes its descendants along, so one held object anywhere below it
        // is enough to refuse. The first match in listHeld's order supplies the message.
        if (held->isDescendantOf(object))
        {
            return "'" + object->getName() + "' holds '" + held->getName() + "', the " + role;
        }
    }
    return "";
}

stratum::String refuseReservedName(const stratum::String& name)
{
    if (!name.startsWith(RESERVED_NAME_PREFIX))
    {
        return "";
    }
    return "the name '" + name + "' starts with '" + RESERVED_NAME_PREFIX +
           "', which the engine keeps for its own objects";
}

} // namespace tarn
