#include "engine/objects/SceneSwitchDestructor.h"

#include "base/hexception.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/UI.h"
#include "ui/Event.h"
#include "ui/PropertyDescription.h"

SceneSwitchDestructor::SceneSwitchDestructor(const stratum::String& name) : TarnObject(name) {}

SceneSwitchDestructor::SceneSwitchDestructor(const SceneSwitchDestructor& other) : TarnObject(other) {}

SceneSwitchDestructor::~SceneSwitchDestructor()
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
        if (tarn::activeScene != nullptr && parent == tarn::activeScene->getRoot())
        {
            throw stratum::_Exception(
                "SceneSwitchDestructor trying to destroy scene root object, operation not allowed!", __FILE__,
                __LINE__);
        }
        if (parent == tarn::viewport)
        {
            throw stratum::_Exception(
                "SceneSwitchDestructor trying to destroy TARN Viewport object, operation not allowed!", __FILE__,
                __LINE__);
        }
        if (tarn::ui != nullptr && parent == tarn::ui->getRootObject())
        {
            throw stratum::_Exception("SceneSwitchDestructor trying to destroy UI root object, operation not allowed!",
                                      __FILE__, __LINE__);
        }
    }
    else if (type == "SceneChanging" && parent != nullptr)
    {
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
