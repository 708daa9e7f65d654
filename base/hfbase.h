// stratum::FileBase: a stream over a file of the host file system.
#pragma once

#include "base/hsbase.h"

#include <memory>

namespace host::sys
{
class File;
}

namespace stratum
{

// The most bytes a file that is read whole (a text, a script, a dataset, a save, a settings file) may hold. It is
// asked before anything is read, so a file past it costs no memory, whatever size it claims.
constexpr int64_t kMaxWholeFileBytes = 64 * 1024 * 1024;

class FileBase : public StreamBase
{
public:
    enum AccessMode
    {
        READ = 0,
        WRITE = 1,
        APPEND = 2,
        READ_WRITE = 3,
        READ_WRITE_CREATE = 4,
        READ_APPEND = 5
    };

    FileBase();
    ~FileBase() override;

    // Opens the normalised filename, closing any file open before. A failed try is repeated up to
    // retries times after waiting waitMilliseconds. Throws _FileCouldNotOpenException when every try fails.
    void openFile(const String& filename, AccessMode mode, int retries = 0, float waitMilliseconds = 100.0f);
    virtual bool isFileOpen();
    // Throws _FileTooLargeException when the open file holds more than kMaxWholeFileBytes.
    void requireReadableWhole();
    String getName() override;

    int readData(void* buffer, int count) override;
    // The errno of the last read of the open file that failed (not one that met its end), 0 while none has.
    int readError() const;
    // Throws _FileReadException when a read of the open file failed.
    void requireNoReadError();
    bool isDataOpen() override;
    int64_t getDataPosition() override;
    bool seekData(int64_t offset, SeekMode mode) override;

protected:
    // Closes the open file; throws _FileNotOpenException when none is open.
    void closeFile();

    String filename;
    std::unique_ptr<host::sys::File> file;
};

} // namespace stratum
