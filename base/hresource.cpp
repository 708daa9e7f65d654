// Resource: read-only game data opened relative to the working directory.
#include "base/hresource.h"

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hmutex.h"

namespace stratum
{

namespace
{

// Moved by the main thread, read by every thread that opens a resource (the texture loader among them).
struct WorkingDirectory
{
    Mutex mutex{"working directory"};
    String value = ".";
};

// Made on first use, so that code running before main finds it, and never freed: a worker may still open a file
// after static destruction.
WorkingDirectory& workingDirectory()
{
    static WorkingDirectory* instance = new WorkingDirectory();
    return *instance;
}

String& basePath()
{
    static String value;
    return value;
}

} // namespace

Resource::Resource() = default;

Resource::~Resource() = default;

void Resource::open(const String& name)
{
    resourceName = Path::normalise(name);
    openFile(makeFullPath(name), READ, 0, 100.0f);
    refreshDataSize();
}

void Resource::close()
{
    closeFile();
}

int Resource::writeData(const void*, int)
{
    throw _FileNotWriteableException(filename, "hresource", __LINE__);
}

void Resource::refreshDataSize()
{
    dataSize = getInfo(resourceName).size;
}

String Resource::makeFullPath(const String& name)
{
    String full = Path::join(getWorkingDirectory(), name);
    const String& base = basePath();
    if (!base.empty() && base != ".")
    {
        full = Path::join(base, full);
    }
    return Path::normalise(full);
}

bool Resource::exists(const String& name)
{
    return File::exists(makeFullPath(name));
}

String Resource::readText(const String& name, const String& delimiter)
{
    Resource resource;
    resource.open(name);
    resource.requireReadableWhole();
    String text = resource.readUntil(delimiter);
    resource.close();
    return text;
}

FileInfo Resource::getInfo(const String& name)
{
    return File::getInfo(makeFullPath(name));
}

String Resource::getWorkingDirectory()
{
    WorkingDirectory& directory = workingDirectory();
    Mutex::ScopeLock lock(&directory.mutex);
    return directory.value;
}

void Resource::setWorkingDirectory(const String& directory)
{
    WorkingDirectory& current = workingDirectory();
    Mutex::ScopeLock lock(&current.mutex);
    current.value = directory;
}

String Resource::getBasePath()
{
    return basePath();
}

} // namespace stratum
