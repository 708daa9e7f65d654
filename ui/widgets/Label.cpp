// lumenui::Label: an object that shows one text in its rectangle.
#include "ui/widgets/Label.h"

namespace lumenui
{

// Joins an Object with the text part in LabelBase by forwarding each call to one of them. Events
// and the dataset go through Object, text and its properties go to LabelBase first, and drawing
// takes rectangle and colour from Object and hands them to LabelBase's steps.
Label::Label(const stratum::String& name) : Object(name), LabelBase()
{
    // Assigned directly instead of through setText, so construction fires no TextChanged.
    text = "Label: " + name;
    debugColor = lumen::Color(0, 127, 255, 32);
}

Label::Label(const Label& other) = default;

Label::~Label() = default;

Label* Label::clone() const
{
    return new Label(*this);
}

stratum::String Label::getClassName() const
{
    return "Label";
}

Object* Label::createInstance(const stratum::String& name)
{
    return new Label(name);
}

Dataset* Label::getDataset() const
{
    return Object::getDataset();
}

void Label::notifyEvent(const stratum::String& type, EventArgs* args)
{
    LabelBase::notifyEvent(type, args);
}

bool Label::triggerEvent(const stratum::String& type, void* userData)
{
    return Object::triggerEvent(type, userData);
}

harray<PropertyDescription> Label::getPropertyDescriptions() const
{
    return Object::getPropertyDescriptions() + LabelBase::getPropertyDescriptions();
}

stratum::String Label::getProperty(const stratum::String& name)
{
    const stratum::String value = LabelBase::getProperty(name);
    // A text property whose value is empty also falls through to the object's lookup.
    return value != "" ? value : Object::getProperty(name);
}

bool Label::setProperty(const stratum::String& name, const stratum::String& value)
{
    return LabelBase::setProperty(name, value) || Object::setProperty(name, value);
}

void Label::_draw()
{
    const planar::Rectangle drawRect = getDrawRect();
    const lumen::Color drawColor = getDrawColor();
    // Background first, so that the text lands on top of it.
    _drawLabelBackground(drawRect, drawColor, _getBackgroundDrawColor(drawColor));
    _drawLabel(drawRect, drawColor);
}

} // namespace lumenui
