/*
 * Supplies construction, cloning and the class name of the horizontal bar; the template argument 0
 * picks the axis for ScrollBarAlong.
 */
#include "ui/widgets/ScrollBarH.h"

namespace lumenui
{

ScrollBarH::ScrollBarH(const stratum::String& name) : ScrollBarAlong<0>(name) {}

ScrollBarH* ScrollBarH::clone() const
{
    return new ScrollBarH(*this);
}

stratum::String ScrollBarH::getClassName() const
{
    return "ScrollBarH";
}

Object* ScrollBarH::createInstance(const stratum::String& name)
{
    return new ScrollBarH(name);
}

} // namespace lumenui
