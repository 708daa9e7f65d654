// LumenVideoDataSource: a video read from the game's resources, named "HRESOURCE:" + resource name.
#pragma once

#include "base/hresource.h"
#include "video/OgvDataSource.h"

class LumenVideoDataSource : public OgvDataSource
{
public:
    // Opens the resource at once; a missing or unreadable one throws the base library's exception.
    explicit LumenVideoDataSource(const stratum::String& resourceName);
    ~LumenVideoDataSource() override;

    // Each operation needs the resource open (the base library's "not open" exception otherwise).
    int read(void* buffer, int count) override;
    stratum::String getName() override;
    void seek(int64_t position) override;
    int64_t getSize() override;
    int64_t getPosition() override;

private:
    stratum::Resource resource;
    stratum::String name;
    int64_t size = 0;
};
