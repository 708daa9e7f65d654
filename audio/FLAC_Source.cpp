// vox::FLAC_Source: the file is opened so the sound exists, but nothing is decoded.
#include "audio/FLAC_Source.h"

namespace vox
{
FLAC_Source::FLAC_Source(const stratum::String& filename, int sourceMode, int bufferMode)
    : Source(filename, sourceMode, bufferMode)
{
}

FLAC_Source::~FLAC_Source()
{
    openFlag = false;
}

bool FLAC_Source::open()
{
    return Source::open();
}

void FLAC_Source::close()
{
    openFlag = false; // the file itself stays open until the source is deleted
}

bool FLAC_Source::load(stratum::Stream& output)
{
    return Source::load(output);
}

int FLAC_Source::loadChunk(stratum::Stream&, int)
{
    return 0;
}
} // namespace vox
