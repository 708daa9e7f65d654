#include "engine/DebugTabScene.h"

namespace tarn
{
DebugTab_Scene* debugTabScene = nullptr;
} // namespace tarn
