// vox::Category: gain changes are heard at once.
#include "audio/Category.h"

#include "audio/AudioManager.h"
#include "audio/Player.h"
#include "audio/vox.h"

namespace vox
{
// Stores a category's gain and loading modes; a new gain is stored and reapplied to every player
// the manager returns, whatever its category, under the manager's mutex.
Category::Category(const stratum::String& name, int bufferMode, int sourceMode)
    : name(name), bufferMode(bufferMode), sourceMode(sourceMode)
{
}

void Category::setGain(float value)
{
    stratum::Mutex::ScopeLock lock(&mainAudioManager->getMutex());
    gain = value;
    for (Player* player : mainAudioManager->_getAllPlayers())
    {
        player->_systemUpdateGain();
    }
}
} // namespace vox
