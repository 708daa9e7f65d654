// lumenui::Cloneable: the root of every framework class that can hand out a heap copy of itself.
#pragma once

namespace lumenui
{

class Cloneable
{
public:
    // A new heap copy of the most derived object, owned by the caller.
    virtual Cloneable* clone() const = 0;
    virtual ~Cloneable() = default;
};

} // namespace lumenui
