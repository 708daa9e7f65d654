/*
 * Serves a video's bytes from a game resource that stays open from construction to destruction.
 * Reads, seeks and position queries go straight to the resource, which keeps the current position.
 */
#include "video/LumenVideoDataSource.h"

LumenVideoDataSource::LumenVideoDataSource(const stratum::String& resourceName) : name(resourceName)
{
    resource.open(resourceName);
    // Measured once here; getSize returns this value without asking the resource again.
    size = resource.size();
}

LumenVideoDataSource::~LumenVideoDataSource()
{
    if (resource.isDataOpen())
    {
        resource.close();
    }
}

int LumenVideoDataSource::read(void* buffer, int count)
{
    resource.requireOpen();
    return resource.readData(buffer, count);
}

stratum::String LumenVideoDataSource::getName()
{
    return "HRESOURCE:" + name;
}

void LumenVideoDataSource::seek(int64_t position)
{
    resource.requireOpen();
    resource.seekData(position, stratum::StreamBase::START);
}

int64_t LumenVideoDataSource::getSize()
{
    resource.requireOpen();
    return size;
}

int64_t LumenVideoDataSource::getPosition()
{
    resource.requireOpen();
    return resource.getDataPosition();
}
