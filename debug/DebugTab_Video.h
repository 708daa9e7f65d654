// DebugTab_Video: the overlay's video tab: every video object of the UI tree with its clip's figures, refreshed
// ten times a second of scaled time.
#pragma once

#include "debug/DebugTab.h"

class DebugTab_Video : public DebugTab
{
public:
    DebugTab_Video();

    lumenui::Object* createButton(float x, float y, float height, lumenui::Object* parent) override;
    // Fills the list at once.
    lumenui::Object* build(lumenui::Object* parent) override;
    // Rebuilds the list when the refresh timer runs out.
    void update(float timeStep) override;

    float getRefreshTimer() const { return refreshTimer; }

protected:
    // Seconds until the next refresh.
    float refreshTimer = 0.0f;
};
