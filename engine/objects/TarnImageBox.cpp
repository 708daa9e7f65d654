#include "engine/objects/TarnImageBox.h"

TarnImageBox::TarnImageBox(const stratum::String& name) : lumenui::ImageButton(name) {}

TarnImageBox::TarnImageBox(const TarnImageBox& other) = default;

TarnImageBox::~TarnImageBox() = default;

TarnImageBox* TarnImageBox::clone() const
{
    return new TarnImageBox(*this);
}

stratum::String TarnImageBox::getClassName() const
{
    return "tarn.ImageBox";
}

lumenui::Object* TarnImageBox::createInstance(const stratum::String& name)
{
    return new TarnImageBox(name);
}
