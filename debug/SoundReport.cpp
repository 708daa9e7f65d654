#include "debug/SoundReport.h"

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/Source.h"
#include "audio/vox.h"
#include "base/hsbase.h"

namespace
{

const float BYTES_TO_MB = 1.0f / 1048576.0f;

// The encoded file a source keeps in memory, next to the decoded data.
float encodedBytes(vox::Buffer* buffer)
{
    vox::Source* source = buffer->getSource();
    if (source == nullptr || source->getSourceMode() != vox::SOURCE_MEMORY || source->getStream() == nullptr)
    {
        return 0.0f;
    }
    return static_cast<float>(source->getStream()->size());
}

} // namespace

SoundReport SoundReport::collect()
{
    SoundReport report;
    vox::AudioManager* manager = vox::mainAudioManager;
    if (manager == nullptr)
    {
        return report;
    }
    const stratum::Map<stratum::String, vox::Sound*> sounds = manager->getSounds();
    const harray<vox::Player*> players = manager->getPlayers();
    const int unloadDelay = static_cast<int>(manager->getIdleTime());
    for (const auto& [name, sound] : sounds)
    {
        vox::Buffer* buffer = sound->getBuffer();
        if (buffer == nullptr || !buffer->isLoaded())
        {
            continue;
        }
        const float idle = buffer->getIdleTime();
        const float mb = (static_cast<float>(buffer->getSize()) + encodedBytes(buffer)) * BYTES_TO_MB;
        if (idle > 1.0f)
        {
            report.rows.add(
                stratum::format("%s [%d / %d] (%.2f MB)", name.c_str(), static_cast<int>(idle), unloadDelay, mb));
        }
        else
        {
            report.rows.add(stratum::format("%s (%.2f MB)", name.c_str(), mb));
        }
        report.total += mb;
    }
    for (vox::Player* player : players)
    {
        vox::Buffer* soundBuffer = player->getSound()->getBuffer();
        if (!player->isPlaying() || soundBuffer == nullptr || soundBuffer->getMode() != vox::BUFFER_STREAMED)
        {
            continue;
        }
        float bytes = static_cast<float>(player->getBufferSize());
        if (player->getBuffer() != nullptr)
        {
            bytes += encodedBytes(player->getBuffer());
        }
        const float mb = bytes * BYTES_TO_MB;
        report.rows.add(stratum::format("[c:FFCC00]%s (%.2f MB)[/c]", player->getSound()->getName().c_str(), mb));
        report.total += mb;
    }
    return report;
}

stratum::String SoundReport::formatStats() const
{
    return stratum::format("RAM usage: [c:FFCC00]%.1f MB[/c]\n", total) +
           stratum::format("Count: [c:FFCC00]%d[/c]\n", rows.size());
}
