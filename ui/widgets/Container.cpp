// lumenui::Container: a plain grouping object that can host one scroll area and a horizontal and a vertical
// scroll bar.
#include "ui/widgets/Container.h"

namespace lumenui
{

Container::Container(const stratum::String& name) : Object(name)
{
    debugColor = lumen::Color(255, 0, 0, 32);
}

Container::Container(const Container& other) : Object(other)
{
}

Container::~Container() = default;

Container* Container::clone() const
{
    return new Container(*this);
}

stratum::String Container::getClassName() const
{
    return "Container";
}

Object* Container::createInstance(const stratum::String& name)
{
    return new Container(name);
}

} // namespace lumenui
