// stratum::File (read/write disk files and static file operations) and stratum::FileInfo.
#pragma once

#include "base/hfbase.h"

namespace stratum
{

// Size and times (seconds since 1970-01-01 00:00 UTC) of a file; all zero when it cannot be queried.
struct FileInfo
{
    int64_t size = 0;
    int64_t creationTime = 0;
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
};

class File : public FileBase
{
public:
    File();
    ~File() override;

    void open(const String& filename, AccessMode mode = READ);
    void close();

    int writeData(const void* data, int count) override;
    // The size is known from the open and kept up by the writes, so there is nothing to measure.
    void refreshDataSize() override;

    // Paths are normalised first, except by getInfo. A regular file (links followed) exists; a named pipe,
    // a device or a folder does not, and no file operation here opens one.
    static bool exists(const String& filename);
    // Whether something other than a regular file (a folder, a named pipe, a device) is at the path.
    static bool existsNotRegular(const String& filename);
    // Makes an empty file and its missing folders; false when the file existed or cannot be made.
    static bool create(const String& filename);
    // Afterwards the file exists and is empty.
    static bool createNew(const String& filename);
    static bool clear(const String& filename);
    static bool remove(const String& filename);
    // Renames a file refused as damaged to "<filename>.damaged" beside it ("-2", "-3"... when that is taken), a
    // name no reader of the player's files reads and no save removes, so that a new file can take its place while
    // the old bytes stay for the player. The new path, "" (errno telling why) when it could not be moved.
    static String moveAside(const String& filename);
    // False when the source does not exist; throws when an existing source or the destination cannot be
    // opened. Copying a file onto itself leaves it untouched.
    static bool copy(const String& source, const String& destination);
    // Throws _FileTooLargeException for a file past kMaxWholeFileBytes, before reading any of it, and
    // _FileReadException when a read fails.
    static String readText(const String& filename, const String& delimiter = "");
    // Writes the whole text as the file's new contents through a new file renamed over the old one, so
    // a failed or interrupted save leaves the previous file intact. Throws _FileCouldNotOpenException
    // (with the system's reason) when the file cannot be written.
    static void writeReplacing(const String& filename, const String& text);
    static FileInfo getInfo(const String& path);
};

} // namespace stratum
