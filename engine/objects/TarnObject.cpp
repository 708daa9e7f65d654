/*
 * Implements construction, copying and the class name for a plain Object subtype that adds no
 * state.
 */
#include "engine/objects/TarnObject.h"

TarnObject::TarnObject(const stratum::String& name) : lumenui::Object(name) {}

TarnObject::TarnObject(const TarnObject& other) = default;

TarnObject::~TarnObject() = default;

TarnObject* TarnObject::clone() const
{
    return new TarnObject(*this);
}

stratum::String TarnObject::getClassName() const
{
    return "tarn.Object";
}
