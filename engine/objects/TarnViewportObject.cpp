#include "engine/objects/TarnViewportObject.h"

TarnViewportObject::TarnViewportObject(const stratum::String& name) : lumenui::Object(name) {}

TarnViewportObject::TarnViewportObject(const TarnViewportObject& other) = default;

TarnViewportObject::~TarnViewportObject() = default;

TarnViewportObject* TarnViewportObject::clone() const
{
    return new TarnViewportObject(*this);
}

stratum::String TarnViewportObject::getClassName() const
{
    return "tarn.Viewport";
}

lumenui::Object* TarnViewportObject::createInstance(const stratum::String& name)
{
    return new TarnViewportObject(name);
}
