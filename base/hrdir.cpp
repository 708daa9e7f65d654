// ResourceDirectory: folder listings of game data through Resource::makeFullPath.
#include "base/hrdir.h"

#include "base/hcontainer.h"
#include "base/hdir.h"
#include "base/hresource.h"

namespace stratum
{

namespace
{

// Finishes a listing. The prefix is the caller's resource name, not the full path, so a result can
// go through makeFullPath again: "a.png" listed in "gfx" becomes "gfx/a.png".
harray<String> finish(harray<String> names, const String& name, bool prefixDir)
{
    names.removeDuplicates();
    if (prefixDir)
    {
        Path::prefixAll(name, names);
    }
    return names;
}

} // namespace

bool ResourceDirectory::exists(const String& name, bool caseSensitive)
{
    String normalised = Path::normalise(name);
    // Both forms mean the working directory itself, which counts as present without asking the
    // disk.
    if (normalised.empty() || normalised == ".")
    {
        return true;
    }
    return Directory::exists(Resource::makeFullPath(normalised), caseSensitive);
}

harray<String> ResourceDirectory::directories(const String& name, bool prefixDir)
{
    return finish(Directory::directories(Resource::makeFullPath(name)), name, prefixDir);
}

harray<String> ResourceDirectory::files(const String& name, bool prefixDir)
{
    return finish(Directory::files(Resource::makeFullPath(name)), name, prefixDir);
}

harray<String> ResourceDirectory::entries(const String& name, bool prefixDir)
{
    // Resolved once, so both listings read the same folder even if another thread moves the
    // working directory in between.
    String path = Resource::makeFullPath(name);
    return finish(Directory::directories(path) + Directory::files(path), name, prefixDir);
}

} // namespace stratum
