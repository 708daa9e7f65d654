#include "engine/DebugSceneRecords.h"

#include "engine/Scene.h"
#include "engine/Session.h"

namespace tarn
{

DebugSceneRecords* debugSceneRecords = nullptr;

namespace
{

// Scripts of the UI and of other scenes do not count: only the active scene's own running code.
void record(harray<stratum::String> DebugSceneRecords::*list, const stratum::String& name)
{
    DebugSceneRecords* records = debugSceneRecords;
    if (records == nullptr || records->refreshing || activeScene == nullptr || Scene::findExecuting(activeScene) == -1)
    {
        return;
    }
    harray<stratum::String>& names = records->*list;
    if (!names.contains(name))
    {
        names.add(name);
    }
}

} // namespace

void recordSceneVariable(const stratum::String& name)
{
    record(&DebugSceneRecords::variables, name);
}

void recordSceneItem(const stratum::String& name)
{
    record(&DebugSceneRecords::items, name);
}

} // namespace tarn

void DebugSceneRecords::clear()
{
    variables.clear();
    items.clear();
}
