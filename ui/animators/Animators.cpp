// lumenui::Animators: what each animator reads from and writes to its parent.
#include "ui/animators/Animators.h"

#include "ui/objects/Object.h"

namespace lumenui::Animators
{
namespace
{
// Ties each animator to one property of its parent, with one accessor that reads it as a float and
// one that writes it back. An update runs the base step named in the definitions below. The parent
// pointer is used without a test, so an animator needs a parent before either accessor runs. The
// colour setters pass their value through this helper, which drops the fraction and keeps the low
// eight bits: 127.9 gives 127, and 256 gives 0.
unsigned char channelByte(float value)
{
    return static_cast<unsigned char>(static_cast<int>(value) & 0xFF);
}
} // namespace

// Position, scale, angle, size and z-order step as plain floats; the four colour channels take
// _updateChannel, as their setters store a byte.
LUMENUI_DEFINE_ANIMATOR(MoverX, _updateValue)
LUMENUI_DEFINE_ANIMATOR(MoverY, _updateValue)
LUMENUI_DEFINE_ANIMATOR(ScalerX, _updateValue)
LUMENUI_DEFINE_ANIMATOR(ScalerY, _updateValue)
LUMENUI_DEFINE_ANIMATOR(Rotator, _updateValue)
LUMENUI_DEFINE_ANIMATOR(ResizerX, _updateValue)
LUMENUI_DEFINE_ANIMATOR(ResizerY, _updateValue)
LUMENUI_DEFINE_ANIMATOR(AlphaChanger, _updateChannel)
LUMENUI_DEFINE_ANIMATOR(RedChanger, _updateChannel)
LUMENUI_DEFINE_ANIMATOR(GreenChanger, _updateChannel)
LUMENUI_DEFINE_ANIMATOR(BlueChanger, _updateChannel)
LUMENUI_DEFINE_ANIMATOR(ZOrderChanger, _updateValue)

float MoverX::_getObjectValue()
{
    return parent->getX();
}

void MoverX::_setObjectValue(float value)
{
    parent->setX(value);
}

float MoverY::_getObjectValue()
{
    return parent->getY();
}

void MoverY::_setObjectValue(float value)
{
    parent->setY(value);
}

float ScalerX::_getObjectValue()
{
    return parent->getScale().x;
}

void ScalerX::_setObjectValue(float value)
{
    parent->setScaleX(value);
}

float ScalerY::_getObjectValue()
{
    return parent->getScale().y;
}

void ScalerY::_setObjectValue(float value)
{
    parent->setScaleY(value);
}

float Rotator::_getObjectValue()
{
    return parent->getAngle();
}

void Rotator::_setObjectValue(float value)
{
    parent->setAngle(value);
}

float ResizerX::_getObjectValue()
{
    return parent->getWidth();
}

void ResizerX::_setObjectValue(float value)
{
    parent->setWidth(value);
}

float ResizerY::_getObjectValue()
{
    return parent->getHeight();
}

void ResizerY::_setObjectValue(float value)
{
    parent->setHeight(value);
}

float AlphaChanger::_getObjectValue()
{
    return parent->getAlpha();
}

// The fraction is lost on writing, so a slow fade changes alpha only when the value crosses a
// whole number: 10.2 and 10.9 both store 10.
void AlphaChanger::_setObjectValue(float value)
{
    parent->setAlpha(channelByte(value));
}

float RedChanger::_getObjectValue()
{
    return parent->getRed();
}

void RedChanger::_setObjectValue(float value)
{
    parent->setRed(channelByte(value));
}

float GreenChanger::_getObjectValue()
{
    return parent->getGreen();
}

void GreenChanger::_setObjectValue(float value)
{
    parent->setGreen(channelByte(value));
}

float BlueChanger::_getObjectValue()
{
    return parent->getBlue();
}

void BlueChanger::_setObjectValue(float value)
{
    parent->setBlue(channelByte(value));
}

float ZOrderChanger::_getObjectValue()
{
    // A float holds every whole number only up to 16777216, so a larger z-order may be read back
    // rounded.
    return static_cast<float>(parent->getZOrder());
}

void ZOrderChanger::_setObjectValue(float value)
{
    // setZOrder stores only a changed value and then has the parent's parent re-sort its children.
    parent->setZOrder(static_cast<int>(value));
}

} // namespace lumenui::Animators
