// stratum::Path (text operations on "/"-separated paths) and stratum::Directory (folders on disk).
#pragma once

#include "base/hstring.h"

namespace stratum
{

// Paths are UTF-8 Strings with "/" between segments. A leading "/" makes a path absolute and is kept;
// a leading pair of backslashes (a network path) stays in front unchanged.
class Path
{
public:
    // Backslashes become "/", runs of "/" collapse to one.
    static String unifySeparators(String path);
    // The segments between "/"; an absolute path starts with the segment "/". The empty path gives one
    // empty segment.
    static harray<String> splitSegments(String path);
    // Resolves "." and "..", drops empty segments and a trailing "/"; "." when nothing is left of a
    // relative path, "" for the empty path.
    static String normalise(String path);
    // a + "/" + b with exactly one "/" between them; joining onto the empty String gives b.
    static String join(String a, String b, bool unify = false);
    static String joinAll(harray<String> segments, bool unify = false);
    // All segments but the last; "." when the path has at most one segment.
    static String directoryOf(String path);
    static String fileNameOf(String path);
    // The text after the last "." when the file name has one, else "".
    static String extensionOf(String path);
    static String withoutExtension(String path);
    // Joins folder in front of every name; does nothing for the empty folder.
    static void prefixAll(String folder, harray<String>& names);
    // Whether a name from a script or saved data stays inside the folder it is joined to: not empty, relative,
    // without a backslash, a zero byte or a ".." segment.
    static bool isConfinedName(const String& name);
    // Whether path lies strictly inside folder once the links of both are resolved (as far as they exist, so a
    // file or folder still to be made can be checked before it is). False when either cannot be resolved.
    static bool liesInside(const String& folder, const String& path);
    // Resolves both as liesInside does: false when either cannot be resolved, so a caller cannot take "unknown" for
    // "outside". Otherwise true, with name set to the name of path relative to folder when it lies strictly inside
    // it, else to "".
    static bool nameInside(const String& folder, const String& path, String& name);
};

// Folders on the real file system. Every path is normalised first; nothing here throws for missing
// or unreadable folders.
class Directory
{
public:
    static bool exists(String path, bool caseSensitive = true);
    // Whether the path itself is a symbolic link (to a folder or anything else).
    static bool isLink(String path);
    // Entry names (no "." or ".."), sorted by case-insensitive byte order.
    static harray<String> entries(String path);
    static harray<String> directories(String path);
    // Regular files (links followed); anything else that is not a folder (a named pipe, a device, a socket) is
    // left out with a warning, once per path.
    static harray<String> files(String path);
    // Creates the folder and every missing parent; true when it did not exist and exists afterwards.
    static bool create(String path);
    // Removes the folder with everything in it; symbolic links inside are removed, never followed.
    // True when the folder is gone afterwards.
    static bool remove(String path);
    // Removes everything inside the folder and keeps it; true when there was something to remove.
    static bool clear(String path);
};

} // namespace stratum
