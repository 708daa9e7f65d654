// lumenui::FilledRect: an object that fills its rectangle with its colour.
#include "ui/widgets/FilledRect.h"

#include "platform/RenderSystem.h"

namespace lumenui
{

// Adds no state of its own to Object: copying is left to the base, and drawing is one
// render-system call.
FilledRect::FilledRect(const stratum::String& name) : Object(name)
{
}

FilledRect::FilledRect(const FilledRect& other) = default;

FilledRect::~FilledRect() = default;

FilledRect* FilledRect::clone() const
{
    return new FilledRect(*this);
}

stratum::String FilledRect::getClassName() const
{
    return "FilledRect";
}

Object* FilledRect::createInstance(const stratum::String& name)
{
    return new FilledRect(name);
}

void FilledRect::_draw()
{
    // Both values are fetched anew on each draw, so this class has no cached geometry to refresh.
    lumen::RenderSystem::drawFilledRect(getDrawRect(), getDrawColor());
}

} // namespace lumenui
