// DebugTab_Texture: the overlay's texture tab: the textures in memory by owner and size, the load queue, the
// memory figures, and a button that runs the engine's low-memory handling.
#pragma once

#include "debug/DebugTab.h"

namespace lumenui
{
class EventArgs;
}

class DebugTab_Texture : public DebugTab
{
public:
    DebugTab_Texture();

    lumenui::Object* createButton(float x, float y, float height, lumenui::Object* parent) override;
    // Three columns; narrower than 800 units they keep that width and scroll sideways.
    lumenui::Object* build(lumenui::Object* parent) override;
    // Rebuilds the lists and the statistics every frame.
    void update(float timeStep) override;

    void onInduceMemoryWarning(lumenui::EventArgs* args);
};
