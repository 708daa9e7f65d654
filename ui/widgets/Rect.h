// lumenui::Rect: an object that draws the outline of its rectangle in its colour.
#pragma once

#include "ui/objects/Object.h"

namespace lumenui
{

class Rect : public Object
{
public:
    explicit Rect(const stratum::String& name);
    Rect(const Rect& other);
    ~Rect() override;

    Rect* clone() const override;
    stratum::String getClassName() const override;

    static Object* createInstance(const stratum::String& name);

protected:
    void _draw() override;
};

} // namespace lumenui
