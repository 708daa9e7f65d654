// lumenui::Label: an object that shows one text in its rectangle.
#pragma once

#include "ui/objects/Object.h"
#include "ui/widgets/LabelBase.h"

namespace lumenui
{

// Starts with the text "Label: " and its name, centred and wrapped, in white, without background.
class Label : public Object, public LabelBase
{
public:
    explicit Label(const stratum::String& name);
    Label(const Label& other);
    ~Label() override;

    Label* clone() const override;
    stratum::String getClassName() const override;
    Dataset* getDataset() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    using Object::triggerEvent;
    bool triggerEvent(const stratum::String& type, void* userData = nullptr) override;
    // The object's properties followed by the text properties; the text properties answer first.
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    static Object* createInstance(const stratum::String& name);

protected:
    void _draw() override;
};

} // namespace lumenui
