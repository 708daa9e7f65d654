// TarnImageBox: the engine's image box, an image that also takes clicks as a button does; message boxes stand on
// one so that nothing under them is clicked.
#pragma once

#include "ui/objects/ImageButton.h"

class TarnImageBox : public lumenui::ImageButton
{
public:
    explicit TarnImageBox(const stratum::String& name);
    TarnImageBox(const TarnImageBox& other);
    ~TarnImageBox() override;

    TarnImageBox* clone() const override;
    stratum::String getClassName() const override;

    static lumenui::Object* createInstance(const stratum::String& name);
};
