// Reading a Theora clip held in memory: headers, length, every frame in an alpha layout, a seek and the frames
// after it, then the clip looping (at a normal and at an absurd speed) and seeking again while it loops.
#include "fuzz/FuzzSupport.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvLog.h"
#include "video/OgvOutputMode.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoFrame.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <cstring>

namespace
{

void quietVideoLog(const stratum::String&)
{
}

void drain(OgvVideoClip& clip, int maxFrames)
{
    for (int i = 0; i < maxFrames && !clip.isEndOfFile(); ++i)
    {
        clip.decodeNextFrame();
        if (clip.getNextFrame() != nullptr)
        {
            clip.popFrame();
        }
        clip.update(0.04f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    ogvLogFunction.store(quietVideoLog);
    auto bytes = std::make_unique<unsigned char[]>(size);
    if (size > 0)
    {
        std::memcpy(bytes.get(), data, size);
    }
    try
    {
        OgvVideoClip_Theora clip(
            std::make_unique<OgvMemoryFileDataSource>(std::move(bytes), static_cast<int64_t>(size), "input.ogv"),
            TH_RGBA, 2, false);
        clip.load();
        drain(clip, 300);
        clip.seek(clip.getDuration() > 0.0f ? clip.getDuration() / 2 : 1.0f);
        clip.doSeek();
        drain(clip, 8);
        clip.setAutoRestart(true);
        drain(clip, 100);
        clip.getTimer()->setSpeed(1e12f);
        drain(clip, 8);
        clip.getTimer()->setSpeed(1.0f);
        clip.seek(0.0f);
        clip.doSeek();
        drain(clip, 40);
    }
    catch (const _OgvGenericException&)
    {
    }
    return 0;
}
