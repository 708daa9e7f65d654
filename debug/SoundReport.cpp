/*
 * Builds the audio tab's text from a snapshot of the sound memory. collect makes one row per
 * memory entry and sums the megabytes, and formatStats then prints that sum and the row count.
 */
#include "debug/SoundReport.h"

#include "audio/AudioManager.h"
#include "audio/MemoryWalk.h"
#include "audio/vox.h"
#include "base/hsbase.h"
#include "debug/DebugShared.h"

SoundReport SoundReport::collect()
{
    SoundReport report;
    vox::AudioManager* manager = vox::mainAudioManager;
    if (manager == nullptr)
    {
        return report;
    }
    const int unloadDelay = static_cast<int>(manager->getIdleTime());
    for (const vox::MemoryEntry& entry : vox::collectMemory())
    {
        const float mb = static_cast<float>(entry.bytes) * BYTES_TO_MB;
        if (entry.playingStream)
        {
            report.rows.add(stratum::format("[c:FFCC00]%s (%.2f MB)[/c]", entry.name.c_str(), mb));
        }
        else if (entry.idleTime > 1.0f)
        {
            // Idle time against the manager's limit, both cut to whole numbers: 12.7 with a limit
            // of 60 shows as [12 / 60]. Entries idle for 1.0 or less get the plain row below.
            report.rows.add(stratum::format("%s [%d / %d] (%.2f MB)", entry.name.c_str(),
                                            static_cast<int>(entry.idleTime), unloadDelay, mb));
        }
        else
        {
            report.rows.add(stratum::format("%s (%.2f MB)", entry.name.c_str(), mb));
        }
        report.total += mb;
    }
    return report;
}

stratum::String SoundReport::formatStats() const
{
    return stratum::format("RAM usage: [c:FFCC00]%.1f MB[/c]\n", total) +
           stratum::format("Count: [c:FFCC00]%d[/c]\n", rows.size());
}
