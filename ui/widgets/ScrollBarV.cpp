/*
 * Supplies construction, cloning and the class name of the vertical bar; the template argument 1
 * picks the axis for ScrollBarAlong.
 */
#include "ui/widgets/ScrollBarV.h"

namespace lumenui
{

ScrollBarV::ScrollBarV(const stratum::String& name) : ScrollBarAlong<1>(name) {}

ScrollBarV* ScrollBarV::clone() const
{
    return new ScrollBarV(*this);
}

stratum::String ScrollBarV::getClassName() const
{
    return "ScrollBarV";
}

Object* ScrollBarV::createInstance(const stratum::String& name)
{
    return new ScrollBarV(name);
}

} // namespace lumenui
