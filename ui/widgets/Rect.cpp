// lumenui::Rect: an object that draws the outline of its rectangle in its colour.
#include "ui/widgets/Rect.h"

#include "platform/RenderSystem.h"

namespace lumenui
{

Rect::Rect(const stratum::String& name) : Object(name)
{
}

Rect::Rect(const Rect& other) = default;

Rect::~Rect() = default;

Rect* Rect::clone() const
{
    return new Rect(*this);
}

stratum::String Rect::getClassName() const
{
    return "Rect";
}

Object* Rect::createInstance(const stratum::String& name)
{
    return new Rect(name);
}

void Rect::_draw()
{
    lumen::RenderSystem::drawRect(getDrawRect(), getDrawColor());
}

} // namespace lumenui
