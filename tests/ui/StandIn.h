// A stand-in parent with one float value, and the animator that drives it, for the timing model's tests.
#pragma once

#include "../base/PlanarPrinters.h"
#include "StringPrinter.h"
#include "ui/Animator.h"
#include "ui/objects/Object.h"

namespace tarn::test
{

class ValueObject : public lumenui::Object
{
public:
    explicit ValueObject(const stratum::String& name, float value = 0.0f) : Object(name), value(value) {}
    float value;
    int writes = 0;
};

// A class that cannot be copied, as a singleton screen is: clone() gives null.
class Uncopyable : public lumenui::Object
{
public:
    using Object::Object;
    Uncopyable* clone() const override { return nullptr; }
    bool isCopyable() const override { return false; }
    stratum::String getClassName() const override { return "Uncopyable"; }
};

// Drives ValueObject::value with the float or the channel value step; records its notifications.
class ValueAnimator : public lumenui::Animator
{
public:
    explicit ValueAnimator(const stratum::String& name, bool channel = false) : Animator(name), channel(channel) {}

    ValueAnimator* clone() const override { return new ValueAnimator(*this); }
    void update(float timeDelta) override { channel ? _updateChannel(timeDelta) : _updateValue(timeDelta); }
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override
    {
        notifications.add(type);
        Animator::notifyEvent(type, args);
    }

    harray<stratum::String> notifications;

protected:
    // Attached to any other object it drives nothing.
    float _getObjectValue() override { return target() != nullptr ? target()->value : 0.0f; }
    void _setObjectValue(float v) override
    {
        if (target() != nullptr)
        {
            target()->value = v;
            ++target()->writes;
        }
    }

private:
    ValueObject* target() const { return dynamic_cast<ValueObject*>(parent); }
    bool channel;
};

} // namespace tarn::test
