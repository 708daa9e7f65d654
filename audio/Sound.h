// vox::Sound: a registered sound file, its category and its decoded buffer.
#pragma once

#include "base/hstring.h"

namespace vox
{
class Buffer;
class Category;

class Sound
{
public:
    Sound(const stratum::String& filename, Category* category, const stratum::String& prefix);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const stratum::String& getName() const { return name; }
    const stratum::String& getFilename() const { return filename; }
    Category* getCategory() const { return category; }
    Buffer* getBuffer() const { return buffer; }
    // True when the category streams its sounds (every player then decodes on its own).
    bool isStreamed() const;

protected:
    stratum::String name;
    stratum::String filename;
    Category* category;
    Buffer* buffer;
};
} // namespace vox
