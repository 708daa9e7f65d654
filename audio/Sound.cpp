// vox::Sound: owns its buffer; its name is the prefix and the file's base name.
#include "audio/Sound.h"

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/Category.h"
#include "audio/vox.h"
#include "base/hdir.h"

namespace vox
{
Sound::Sound(const stratum::String& filename, Category* category, const stratum::String& prefix)
    : filename(filename), category(category), buffer(nullptr)
{
    buffer = mainAudioManager->_createBuffer(this);
    name = prefix + stratum::Path::withoutExtension(stratum::Path::fileNameOf(filename));
}

Sound::~Sound()
{
    mainAudioManager->_destroyBuffer(buffer);
}

bool Sound::isStreamed() const
{
    return category->getBufferMode() == BUFFER_STREAMED;
}
} // namespace vox
