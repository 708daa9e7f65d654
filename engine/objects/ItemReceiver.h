// ItemReceiver: a container that marks where the player may release a held inventory item without the release
// counting as a failed use; the item is handled by the receiver's own events.
#pragma once

#include "ui/widgets/Container.h"

class ItemReceiver : public lumenui::Container
{
public:
    explicit ItemReceiver(const stratum::String& name);

    ItemReceiver* clone() const override;
    stratum::String getClassName() const override;

    static lumenui::Object* createInstance(const stratum::String& name);
};
