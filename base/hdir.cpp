// Path text operations and folder operations over host/sys files and folders.
#include "base/hdir.h"

#include "base/hcontainer.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "host/sys/Files.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace stratum
{

namespace
{

// Two backslash characters; the literal doubles each as an escape.
const char* const uncPrefix = "\\\\";
// Bounds the collapsing of "//" so that no path can hold the caller.
const int maxCollapsePasses = 10000;

// Matches the "/" segment that splitSegments puts in front of an absolute path.
bool isRoot(const String& path)
{
    return path == "/";
}

// The names in the folder's listing that keep accepts, in listing order; none when it cannot be listed.
template <typename Keep> harray<String> listedNames(const String& folder, Keep keep)
{
    std::vector<host::sys::FolderEntry> list;
    harray<String> result;
    // A failed listing is not reported: the caller gets the same empty array as for an empty
    // folder.
    if (host::sys::listFolder(folder, list))
    {
        for (const host::sys::FolderEntry& entry : list)
        {
            if (keep(entry))
            {
                result.push_back(String(entry.name));
            }
        }
    }
    return result;
}

// Once per path and process: folders are listed again whenever a menu or a chapter looks.
void warnNotRegular(const String& path)
{
    static std::mutex mutex;
    static std::set<std::string> warned;
    {
        // The set is shared by all threads of the process. The lock ends with this block, so the
        // log is written without holding it.
        std::lock_guard<std::mutex> lock(mutex);
        // The second member of insert's result is false when the path was already in the set.
        if (!warned.insert(path).second)
        {
            return;
        }
    }
    Log::warning("stratum", "'" + path + "' is left out of its folder's files: not a regular file");
}

} // namespace

String Path::unifySeparators(String path)
{
    // The two leading backslashes are taken off before the replacement and put back at the end.
    // Left in place, they would turn into "//", collapse to "/" and make the network path look
    // absolute.
    bool unc = path.startsWith(uncPrefix);
    if (unc)
    {
        path = String(path.substr(2));
    }
    path = path.replaced("\\", "/");
    // Replacing pairs can leave new pairs behind in a longer run, so the passes repeat until none
    // is found.
    for (int pass = 0; pass < maxCollapsePasses && path.contains("//"); ++pass)
    {
        path = path.replaced("//", "/");
    }
    if (unc)
    {
        // A network path keeps its two backslashes and never reads as absolute.
        if (path.startsWith("/"))
        {
            path = String(path.substr(1));
        }
        path = String(uncPrefix) + path;
    }
    return path;
}

harray<String> Path::splitSegments(String path)
{
    String unified = unifySeparators(path);
    bool absolute = unified.startsWith("/");
    String rest = absolute ? String(unified.substr(1)) : unified;
    // Without the trim, "a/b/" would end in an empty segment.
    rest = rest.trimmedRight('/');
    harray<String> segments;
    if (absolute)
    {
        segments.push_back("/");
        // For "/" alone the root is the whole answer; splitting the empty rest would add an empty
        // segment after it.
        if (rest.empty())
        {
            return segments;
        }
    }
    harray<String> parts = rest.split("/");
    segments.insert(segments.end(), parts.begin(), parts.end());
    return segments;
}

// Works as a stack of segments: "/a/../../b" pushes the root and "a", pops "a", ignores the second
// ".." at the root and ends as "/b". It goes by the text alone, so "link/.." gives the folder that
// holds the link, not the parent of the link's target.
String Path::normalise(String path)
{
    harray<String> result;
    for (const String& segment : splitSegments(path))
    {
        if (segment == ".")
        {
            continue;
        }
        if (segment == "..")
        {
            if (!result.empty() && isRoot(result.back()))
            {
                continue; // the root has no parent
            }
            // A ".." with nothing before it to cancel is kept, so "a/../../b" becomes "../b" and a
            // relative path can still lead upwards.
            if (!result.empty() && result.back() != "..")
            {
                result.pop_back();
                continue;
            }
        }
        result.push_back(segment);
    }
    if (result.empty())
    {
        return ".";
    }
    return joinAll(result);
}

String Path::join(String a, String b, bool unify)
{
    String result;
    if (a.empty())
    {
        result = b;
    }
    else
    {
        // An absolute b does not replace a: joining "a" and "/b" gives "a/b".
        bool aSlash = a.endsWith("/");
        bool bSlash = b.startsWith("/");
        if (!aSlash && !bSlash)
        {
            result = a + "/" + b;
        }
        else if (aSlash != bSlash)
        {
            result = a + b;
        }
        else
        {
            result = String(a.substr(0, a.size() - 1)) + b;
        }
    }
    return unify ? unifySeparators(result) : result;
}

String Path::joinAll(harray<String> segments, bool unify)
{
    if (segments.empty())
    {
        return "";
    }
    // Built from the last segment backwards. The root segment comes in last and already ends in
    // "/", so "/" and "usr/bin" give "/usr/bin" without a doubled separator.
    String result = segments.back();
    for (int i = static_cast<int>(segments.size()) - 2; i >= 0; --i)
    {
        result = join(segments[i], result, unify);
    }
    return result;
}

String Path::directoryOf(String path)
{
    harray<String> segments = splitSegments(path);
    // "a.txt" gives "." and "/" gives "/", so climbing with repeated calls ends at a value that
    // repeats; a loop has to test for that.
    if (segments.size() <= 1)
    {
        return (segments.size() == 1 && isRoot(segments.back())) ? String("/") : String(".");
    }
    segments.pop_back();
    return joinAll(segments);
}

String Path::fileNameOf(String path)
{
    // A trailing "/" does not count, so "a/b/" gives "b"; the root has no file name and gives the
    // empty String.
    String last = splitSegments(path).back();
    return isRoot(last) ? String() : last;
}

String Path::extensionOf(String path)
{
    // Asked of the file name first, so that the dot in "v1.2/readme" is not taken for an
    // extension. A leading dot does count: ".profile" has the extension "profile".
    if (!fileNameOf(path).contains("."))
    {
        return "";
    }
    return String(path.substr(path.rfind('.') + 1));
}

String Path::withoutExtension(String path)
{
    if (!fileNameOf(path).contains("."))
    {
        return path;
    }
    return String(path.substr(0, path.rfind('.')));
}

// Checks the text only and does not touch the disk; where links inside the folder matter, use
// liesInside.
bool Path::isConfinedName(const String& name)
{
    // A size that differs from strlen reveals a zero byte, at which system calls taking a C string
    // would cut the name short.
    if (name.empty() || name.startsWith("/") || name.contains("\\") || name.size() != std::strlen(name.c_str()))
    {
        return false;
    }
    for (const String& segment : name.split("/"))
    {
        // Only a whole ".." segment is refused; a name such as "a..b" passes.
        if (segment == "..")
        {
            return false;
        }
    }
    return true;
}

bool Path::liesInside(const String& folder, const String& path)
{
    String name;
    // nameInside also returns true for a path outside the folder, so the name has to be tested as
    // well.
    return nameInside(folder, path, name) && !name.empty();
}

bool Path::nameInside(const String& folder, const String& path, String& name)
{
    name = "";
    std::error_code error;
    // Resolves links in the part of the path that exists and keeps the rest as text. The
    // error_code form reports a failure here instead of throwing a filesystem_error.
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder.c_str(), error);
    if (error)
    {
        return false;
    }
    const std::filesystem::path target = std::filesystem::weakly_canonical(path.c_str(), error);
    if (error)
    {
        return false;
    }
    const std::string baseText = base.string();
    const std::string targetText = target.string();
    // The folder "/" holds every other absolute path; any other folder's name is followed by a "/".
    const std::size_t prefix = baseText.size() > 0 && baseText.back() == '/' ? baseText.size() : baseText.size() + 1;
    // The character after the folder's text must be "/": "/data/mods/x" begins with "/data/mod",
    // but has "s" at position 9, so it is outside. The size test comes first, which keeps that
    // read within the text and also excludes the folder itself.
    if (targetText.size() > prefix && targetText.compare(0, baseText.size(), baseText) == 0 &&
        (prefix == baseText.size() || targetText[baseText.size()] == '/'))
    {
        name = String(target.lexically_relative(base).generic_string());
    }
    return true;
}

void Path::prefixAll(String folder, harray<String>& names)
{
    if (folder.empty())
    {
        return;
    }
    for (String& name : names)
    {
        name = join(folder, name);
    }
}

bool Directory::exists(String path, bool caseSensitive)
{
    String normalised = Path::normalise(path);
    if (host::sys::canListFolder(normalised))
    {
        return true;
    }
    if (caseSensitive || normalised.empty())
    {
        return false;
    }
    // Only the last segment may differ in case. The parent is listed exactly as spelled, so
    // "Data/Maps" finds "Data/maps" but not "data/maps".
    String name = Path::fileNameOf(normalised).lowerCase();
    for (const String& candidate : directories(Path::directoryOf(normalised)))
    {
        if (candidate.lowerCase() == name)
        {
            return true;
        }
    }
    return false;
}

bool Directory::isLink(String path)
{
    return host::sys::isLink(Path::normalise(path));
}

harray<String> Directory::entries(String path)
{
    return listedNames(Path::normalise(path), [](const host::sys::FolderEntry&) { return true; });
}

harray<String> Directory::directories(String path)
{
    return listedNames(Path::normalise(path), [](const host::sys::FolderEntry& entry) { return entry.folder; });
}

harray<String> Directory::files(String path)
{
    const String normalised = Path::normalise(path);
    // Only regular files count: a named pipe or a device among them would hold the reader that opens it. The
    // listing itself opens nothing.
    return listedNames(normalised,
                       [&](const host::sys::FolderEntry& entry)
                       {
                           // A dangling link is simply not there.
                           const String path = Path::join(normalised, String(entry.name));
                           // pathKind is asked only about entries that are neither a folder nor a
                           // regular file.
                           if (!entry.folder && !entry.regular &&
                               host::sys::pathKind(path) == host::sys::PathKind::Other)
                           {
                               warnNotRegular(path);
                           }
                           return entry.regular;
                       });
}

bool Directory::create(String path)
{
    String normalised = Path::normalise(path);
    // An existing folder gives false, as a failure does; callers that just need the folder should
    // ask exists afterwards.
    if (normalised.empty() || exists(normalised))
    {
        return false;
    }
    // Each level from the outermost in; levels that exist or cannot be made are passed over, and the
    // outcome is whether the folder exists afterwards.
    String current;
    // For "/a/b" this tries "/", then "/a", then "/a/b".
    for (const String& segment : Path::splitSegments(normalised))
    {
        current = current.empty() ? segment : Path::join(current, segment);
        host::sys::makeFolder(current);
    }
    return exists(normalised);
}

bool Directory::remove(String path)
{
    String normalised = Path::normalise(path);
    // The root is never removed (a path naming only the root used to normalise to nothing).
    if (normalised.empty() || isRoot(normalised) || !exists(normalised))
    {
        return false;
    }
    host::sys::removeTree(normalised);
    // The result comes from looking again, not from removeTree; a folder that was missing from the
    // start has already given false above.
    return !exists(normalised);
}

bool Directory::clear(String path)
{
    String normalised = Path::normalise(path);
    if (normalised.empty() || isRoot(normalised) || !exists(normalised))
    {
        return false;
    }
    // The names are collected before the first removal, so the listing does not change while it is
    // walked.
    harray<String> names = entries(normalised);
    for (const String& name : names)
    {
        host::sys::removeTree(Path::join(normalised, name));
    }
    // Tells whether entries were found, even if some of them could not be removed.
    return !names.empty();
}

} // namespace stratum
