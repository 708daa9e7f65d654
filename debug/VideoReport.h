// VideoReport: one refresh of the video tab: every engine video object of the UI tree with its clip's size, pixel
// format, memory and frame-queue fill, green while it plays, and the memory total.
#pragma once

#include <cstdint>

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lumenui
{
class Object;
}

class VideoReport
{
public:
    // What the tab reads of one video object and its clip.
    struct Facts
    {
        stratum::String name;
        // The object's "video" property.
        stratum::String videoName;
        bool hasClip = false;
        // The clip's decoded frame; an alpha clip holds colour and alpha side by side.
        int frameWidth = 0;
        int frameHeight = 0;
        bool clipAlpha = false;
        // The object's "video_alpha": four bytes per queued pixel instead of three.
        bool videoAlpha = false;
        int queueSize = 0;
        int readyCount = 0;
        bool seekPending = false;
        bool done = false;
        bool hiddenForPlayback = false;
        // The byte size of the current frame's loaded texture, 0 without one.
        int frameTextureBytes = 0;
    };

    // Every video object under the UI root, in tree order; empty without a UI.
    static VideoReport collect();
    // What an object and its clip say of themselves.
    static Facts factsOf(lumenui::Object* videoObject);
    // One row; adds the object's megabytes to mb.
    static stratum::String formatRow(const Facts& facts, float& mb);

    // The statistics column's text.
    stratum::String formatStats() const;

    harray<stratum::String> rows;
    float total = 0.0f;
};
