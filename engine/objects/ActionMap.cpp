#include "engine/objects/ActionMap.h"

#include "base/hresource.h"

namespace
{

const float IDLE_UNLOAD_TIME = 60.0f;

stratum::String nameOf(const stratum::String& path)
{
    stratum::String name = path;
    stratum::String folder;
    stratum::String file;
    if (name.rsplit("/", folder, file))
    {
        name = file;
    }
    if (name.endsWith(".amp"))
    {
        name = name.substring(0, name.size() - 4);
    }
    return name;
}

} // namespace

ActionMap::ActionMap(const stratum::String& path) : name(nameOf(path)), path(path) {}

ActionMap::~ActionMap()
{
    unload();
}

void ActionMap::load()
{
    if (!loaded)
    {
        // The mask's own format belongs to the gameplay objects; the bytes are what they decode.
        data = stratum::Resource::readText(path);
        loaded = true;
    }
    idleTime = IDLE_UNLOAD_TIME;
}

void ActionMap::unload()
{
    data = "";
    loaded = false;
    idleTime = 0.0f;
}
