// lumenui::CallbackObject: an object whose drawing and per-frame update are plain functions set by the embedding
// code, for what no other class draws or animates.
#pragma once

#include "ui/objects/Object.h"

namespace lumenui
{

// Datasets create it with both callbacks unset; it then draws nothing and updates like a plain object.
class CallbackObject : public Object
{
public:
    explicit CallbackObject(const stratum::String& name);
    // The copy calls the same two functions.
    CallbackObject(const CallbackObject& other);
    ~CallbackObject() override;

    CallbackObject* clone() const override;
    stratum::String getClassName() const override;
    // The update callback runs before the children and animators are updated.
    void update(float timeDelta) override;

    static Object* createInstance(const stratum::String& name);

    void (*drawCallback)(CallbackObject* object) = nullptr;
    void (*updateCallback)(float timeDelta) = nullptr;

protected:
    void _draw() override;
};

} // namespace lumenui
