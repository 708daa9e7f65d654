// DebugTab_Audio: the overlay's audio tab: the loaded sounds with their memory and idle time, the playing
// streamed sounds, and the memory total.
#pragma once

#include "debug/DebugTab.h"

class DebugTab_Audio : public DebugTab
{
public:
    DebugTab_Audio();

    lumenui::Object* createButton(float x, float y, float height, lumenui::Object* parent) override;
    // The list is empty until the next update.
    lumenui::Object* build(lumenui::Object* parent) override;
    // Rebuilds the list and the statistics every frame.
    void update(float timeStep) override;
};
