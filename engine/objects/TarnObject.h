// TarnObject: the common base of the engine's own non-visual scene objects, answering with an engine type name.
#pragma once

#include "ui/objects/Object.h"

class TarnObject : public lumenui::Object
{
public:
    explicit TarnObject(const stratum::String& name);
    TarnObject(const TarnObject& other);
    ~TarnObject() override;

    TarnObject* clone() const override;
    stratum::String getClassName() const override;
};
