// A temporary folder that is the resources' working directory while it exists.
#pragma once

#include "base/hresource.h"
#include "tests/base/TempFolder.h"

namespace tarn::test
{

class ResourceFolder : public TempFolder
{
public:
    ResourceFolder() : previous(stratum::Resource::getWorkingDirectory())
    {
        stratum::Resource::setWorkingDirectory(path().c_str());
    }
    ~ResourceFolder() { stratum::Resource::setWorkingDirectory(previous); }

private:
    stratum::String previous;
};

} // namespace tarn::test
