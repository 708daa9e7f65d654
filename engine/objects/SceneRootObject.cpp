/*
 * Supplies construction, copying, the class name and the factory for an image box subtype that
 * adds no state; drawing and properties are those of ImageBox.
 */
#include "engine/objects/SceneRootObject.h"

SceneRootObject::SceneRootObject(const stratum::String& name) : lumenui::ImageBox(name) {}

SceneRootObject::SceneRootObject(const SceneRootObject& other) = default;

SceneRootObject::~SceneRootObject() = default;

SceneRootObject* SceneRootObject::clone() const
{
    return new SceneRootObject(*this);
}

stratum::String SceneRootObject::getClassName() const
{
    return "tarn.SceneRootObject";
}

lumenui::Object* SceneRootObject::createInstance(const stratum::String& name)
{
    return new SceneRootObject(name);
}
