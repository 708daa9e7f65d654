// lumenui::FilledRect: an object that fills its rectangle with its colour.
#pragma once

#include "ui/objects/Object.h"

namespace lumenui
{

class FilledRect : public Object
{
public:
    explicit FilledRect(const stratum::String& name);
    FilledRect(const FilledRect& other);
    ~FilledRect() override;

    FilledRect* clone() const override;
    stratum::String getClassName() const override;

    static Object* createInstance(const stratum::String& name);

protected:
    void _draw() override;
};

} // namespace lumenui
