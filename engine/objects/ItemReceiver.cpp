/*
 * Supplies only the class name, the factory and the copy; holding children and handling events
 * stay as the container has them.
 */
#include "engine/objects/ItemReceiver.h"

ItemReceiver::ItemReceiver(const stratum::String& name) : lumenui::Container(name) {}

ItemReceiver* ItemReceiver::clone() const
{
    return new ItemReceiver(*this);
}

stratum::String ItemReceiver::getClassName() const
{
    return "tarn.ItemReceiver";
}

lumenui::Object* ItemReceiver::createInstance(const stratum::String& name)
{
    return new ItemReceiver(name);
}
