#include "engine/objects/ObjectDestructor.h"

#include "base/hlog.h"
#include "engine/Session.h"
#include "engine/objects/SceneRootObject.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/UI.h"
#include "ui/CallbackEvent.h"
#include "ui/Dataset.h"
#include "ui/EventArgs.h"
#include "ui/PropertyDescription.h"

namespace
{

const char* const DELAY_ENDED = "ObjectDestructorDelayEnded";

void destroyParent(lumenui::EventArgs* args)
{
    lumenui::Object* parent = args->baseObject != nullptr ? args->baseObject->getParent() : nullptr;
    if (parent == nullptr)
    {
        return;
    }
    // These hold the scene and the UI: never taken down by a timed destruction.
    const bool protectedObject = parent == tarn::viewport ||
                                 (tarn::ui != nullptr && parent == tarn::ui->getRootObject()) ||
                                 dynamic_cast<SceneRootObject*>(parent) != nullptr;
    if (protectedObject)
    {
        stratum::Log::warning("tarn", "ObjectDestructor: refusing to destroy " + parent->getFullName());
        return;
    }
    lumenui::Dataset* dataset = parent->getDataset();
    if (dataset != nullptr)
    {
        dataset->destroyObjects(parent);
    }
}

} // namespace

ObjectDestructor::ObjectDestructor(const stratum::String& name) : lumenui::Object(name)
{
    registerEvent(DELAY_ENDED, new lumenui::CallbackEvent(destroyParent));
}

ObjectDestructor::ObjectDestructor(const ObjectDestructor& other) = default;

ObjectDestructor::~ObjectDestructor() = default;

ObjectDestructor* ObjectDestructor::clone() const
{
    return new ObjectDestructor(*this);
}

stratum::String ObjectDestructor::getClassName() const
{
    return "tarn.ObjectDestructor";
}

harray<lumenui::PropertyDescription> ObjectDestructor::getPropertyDescriptions() const
{
    static harray<lumenui::PropertyDescription> own;
    if (own.empty())
    {
        own += lumenui::PropertyDescription("delay", lumenui::PropertyDescription::FLOAT);
    }
    return lumenui::Object::getPropertyDescriptions() + own;
}

stratum::String ObjectDestructor::getProperty(const stratum::String& name)
{
    if (name == "delay")
    {
        return stratum::format("%f", delay);
    }
    return lumenui::Object::getProperty(name);
}

bool ObjectDestructor::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "delay")
    {
        delay = value.toFloat();
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

void ObjectDestructor::update(float timeDelta)
{
    lumenui::Object::update(timeDelta);
    if (fired)
    {
        return;
    }
    delay -= timeDelta;
    if (delay <= 0.0f)
    {
        fired = true;
        triggerEvent(DELAY_ENDED);
    }
}

lumenui::Object* ObjectDestructor::createInstance(const stratum::String& name)
{
    return new ObjectDestructor(name);
}
