// lumenvideo: the video module: the manager's worker count, the library's log hook, the video object factory and
// the live video objects the debug overlay reads.
#pragma once

#include "base/hcontainer.h"
#include "base/hmutex.h"
#include "base/hstring.h"

class OgvVideoManager;

namespace lumenui
{
class Object;
}

namespace lumenvideo
{

class VideoObject;

extern stratum::String logTag;
extern stratum::String defaultVideoExtension;
extern int workerThreadCount;
// Made by the first video object, deleted by destroy.
extern OgvVideoManager* manager;
extern harray<VideoObject*> videoObjects;
extern stratum::Mutex videoObjectsMutex;

// Stores the worker count, sends the library's log to the program log and registers the video object factory
// under the class name; the manager exists afterwards.
void init(int workerThreadCount);
// Every live object lets go of its clip, textures and soundtrack, then the manager and its workers go. The objects
// themselves stay with their datasets and no longer play.
void destroy();
// A copy taken under the lock.
harray<VideoObject*> getVideoObjects();
// In lockstep every clip follows the game's frames alone, so that the same frame shows the same picture on any
// machine (a driven run): a clip with a soundtrack runs on the frames' time, not the sound device's (the sound still
// plays, and its end no longer delays PlaybackDone), and each update waits for the decoder to have the frame due.
void setLockstep(bool on);
bool isLockstep();
// How long an update in lockstep waits for a clip's due frame, by the clock, before it goes on without it; the
// clip is then waited for no more (one warning).
constexpr float LOCKSTEP_WAIT_LIMIT = 10.0f;
lumenui::Object* createVideoObject(const stratum::String& name);

} // namespace lumenvideo
