// DebugTab_Dashboard: the overlay's first tab: scene-lock and pause toggles, the low-memory button, a scrolling
// graph of the engine's memory report and the share of time spent in the per-frame Lua update.
#pragma once

#include "base/hcontainer.h"
#include "debug/DebugTab.h"

class LineObject;
namespace lumenui
{
class EventArgs;
class Label;
class TextImageButton;
} // namespace lumenui

class DebugTab_Dashboard : public DebugTab
{
public:
    DebugTab_Dashboard();
    ~DebugTab_Dashboard() override;

    lumenui::Object* createButton(float x, float y, float height, lumenui::Object* parent) override;
    // Forgets the objects the destroyed content held.
    void deactivate() override;
    lumenui::Object* build(lumenui::Object* parent) override;
    // Sampling, then the Lua time line.
    void update(float timeStep) override;
    // Samples memory every quarter second whether or not the tab is shown, so the graph has history at once.
    void updateInactive(float timeStep) override;

    void onLockClicked(lumenui::EventArgs* args);
    void onPauseClicked(lumenui::EventArgs* args);
    void onInduceMemoryWarning(lumenui::EventArgs* args);

    // Brings the two toggles' texts and images in line with the engine's scene lock and pause.
    void refreshStateButtons();
    // Appends one sample of the engine's memory report to the four series, dropping the oldest past 256.
    void takeMemorySample();
    // Rewrites the legend and both line objects' vertices from the series.
    void redrawMemoryGraph();

    int getSampleCount() const { return sampleCount; }
    const harray<float>& getTotalSamples() const { return totalSamples; }
    const harray<float>& getTextureSamples() const { return textureSamples; }
    const harray<float>& getVideoSamples() const { return videoSamples; }
    const harray<float>& getAudioSamples() const { return audioSamples; }

protected:
    float sampleTimer = 0.0f;
    float sampleInterval = 0.25f;
    int maxSamples = 256;
    int sampleCount = 0;
    // MB per sample, oldest first; all four always have the same length, at least one.
    harray<float> totalSamples;
    harray<float> textureSamples;
    harray<float> videoSamples;
    harray<float> audioSamples;
    // Owned by the UI dataset; set by build, cleared by deactivate.
    Watched<LineObject> graph;
    Watched<LineObject> graphFill;
    Watched<lumenui::Label> memoryLabel;
    Watched<lumenui::Label> statsLabel;
    Watched<lumenui::TextImageButton> lockButton;
    Watched<lumenui::TextImageButton> pauseButton;
};
