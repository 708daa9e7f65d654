// An object that records the names of the notifications it receives.
#pragma once

#include "ui/objects/Object.h"

namespace tarn::test
{

class NotifiedObject : public lumenui::Object
{
public:
    using Object::Object;
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override
    {
        notifications.add(type);
        Object::notifyEvent(type, args);
    }
    harray<stratum::String> notifications;
};

} // namespace tarn::test
