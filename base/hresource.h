// stratum::Resource: read-only game data, named relative to the library-wide working directory.
#pragma once

#include "base/hfbase.h"

namespace stratum
{

struct FileInfo;

class Resource : public FileBase
{
public:
    Resource();
    ~Resource() override;

    void open(const String& name);
    void close();

    // Resources are read-only: always throws _FileNotWriteableException.
    int writeData(const void* data, int count) override;
    void refreshDataSize() override;

    // The file path of a resource name: the working directory (and the base path, when set) joined in
    // front, normalised.
    static String makeFullPath(const String& name);
    static bool exists(const String& name);
    // Throws _FileTooLargeException for a file past kMaxWholeFileBytes, before reading any of it.
    static String readText(const String& name, const String& delimiter = "");
    static FileInfo getInfo(const String& name);
    static String getWorkingDirectory();
    static void setWorkingDirectory(const String& directory);
    static String getBasePath();

protected:
    String resourceName;
};

} // namespace stratum
