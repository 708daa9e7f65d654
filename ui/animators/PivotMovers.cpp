// lumenui::Animators::PivotMoverX and PivotMoverY: animators that drive the parent's pivot, the successors of
// the deprecated centre movers.
#include "ui/animators/PivotMovers.h"

#include "ui/objects/Object.h"

namespace lumenui::Animators
{

LUMENUI_DEFINE_ANIMATOR(PivotMoverX, _updateValue)
LUMENUI_DEFINE_ANIMATOR(PivotMoverY, _updateValue)

float PivotMoverX::_getObjectValue()
{
    return parent->getPivot().x;
}

void PivotMoverX::_setObjectValue(float value)
{
    parent->setPivotX(value);
}

float PivotMoverY::_getObjectValue()
{
    return parent->getPivot().y;
}

void PivotMoverY::_setObjectValue(float value)
{
    parent->setPivotY(value);
}

} // namespace lumenui::Animators
