// SceneRootObject: the image box every scene's objects hang under; its image is the scene's background.
#pragma once

#include "ui/objects/ImageBox.h"

class SceneRootObject : public lumenui::ImageBox
{
public:
    explicit SceneRootObject(const stratum::String& name);
    SceneRootObject(const SceneRootObject& other);
    ~SceneRootObject() override;

    SceneRootObject* clone() const override;
    stratum::String getClassName() const override;

    static lumenui::Object* createInstance(const stratum::String& name);
};
