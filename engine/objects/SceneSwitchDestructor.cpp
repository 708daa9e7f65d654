/*
 * Ties the life of a parent object to scene changes, driven by notifications. On attachment the
 * parent is checked, and one that the engine itself owns is refused with an exception. On
 * "SceneChanging" the parent is handed to the queued destruction, which is cancelled if this
 * object is retired or deleted first.
 */
#include "engine/objects/SceneSwitchDestructor.h"

#include "base/hexception.h"
#include "engine/objects/EngineOwned.h"
#include "ui/Event.h"
#include "ui/PropertyDescription.h"

SceneSwitchDestructor::SceneSwitchDestructor(const stratum::String& name) : TarnObject(name) {}

SceneSwitchDestructor::SceneSwitchDestructor(const SceneSwitchDestructor& other) : TarnObject(other) {}

SceneSwitchDestructor::~SceneSwitchDestructor()
{
    // Covers deletion without an earlier retirement. The class is spelled out because a virtual
    // call from a destructor does not reach overrides in derived classes anyway.
    SceneSwitchDestructor::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void SceneSwitchDestructor::_onRetired()
{
    destruction.cancel(getDataset());
}

SceneSwitchDestructor* SceneSwitchDestructor::clone() const
{
    return new SceneSwitchDestructor(*this);
}

void SceneSwitchDestructor::notifyEvent(const stratum::String& type, lumenui::EventArgs* args)
{
    TarnObject::notifyEvent(type, args);
    lumenui::Object* parent = getParent();
    if (type == lumenui::Event::AttachedToObject && parent != nullptr)
    {
        // An empty role means the parent is not the engine's own; any other text names it in the
        // message.
        const stratum::String role = tarn::engineOwnedRole(parent);
        if (role != "")
        {
            throw stratum::_Exception("SceneSwitchDestructor trying to destroy " + role + ", operation not allowed!",
                                      __FILE__, __LINE__);
        }
    }
    else if (type == "SceneChanging" && parent != nullptr)
    {
        // Queued instead of destroyed on the spot, since this method is still running on a child
        // of that parent.
        destruction.queue(parent);
    }
}

stratum::String SceneSwitchDestructor::getClassName() const
{
    return "tarn.SceneSwitchDestructor";
}

harray<lumenui::PropertyDescription> SceneSwitchDestructor::getPropertyDescriptions() const
{
    harray<lumenui::PropertyDescription> descriptions = TarnObject::getPropertyDescriptions();
    descriptions += lumenui::PropertyDescription("chapter", lumenui::PropertyDescription::STRING);
    return descriptions;
}

stratum::String SceneSwitchDestructor::getProperty(const stratum::String& name)
{
    if (name == "chapter")
    {
        return chapter;
    }
    return TarnObject::getProperty(name);
}

bool SceneSwitchDestructor::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "chapter")
    {
        chapter = value;
        return true;
    }
    return TarnObject::setProperty(name, value);
}

lumenui::Object* SceneSwitchDestructor::createInstance(const stratum::String& name)
{
    return new SceneSwitchDestructor(name);
}
