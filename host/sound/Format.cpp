// PCM sample layout checks.
#include "host/sound/Format.h"

namespace host::sound
{
bool Format::isValid() const
{
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && samplesPerSecond > 0;
}
} // namespace host::sound
