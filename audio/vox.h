// vox: the audio library's entry points and its one manager.
#pragma once

#include "base/hstring.h"

namespace vox
{
class AudioManager;

// The log tag of every line this library writes.
extern stratum::String logTag;
// The one manager; made by init, deleted by destroy.
extern AudioManager* mainAudioManager;

// System types accepted by init.
enum SystemType
{
    AS_DIRECTSOUND = 0,
    AS_DISABLED = 1,
    AS_DEFAULT = 2
};

void init(int systemType, void* backendHandle, float updateTime, const stratum::String& deviceName);
void destroy();
} // namespace vox
