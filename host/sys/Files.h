// Files and folders of the host file system: open files with 64-bit positions, folder listings, status.
#pragma once

#include <cstddef>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace host::sys
{

// The errno File::open leaves for a path that is neither a regular file nor a folder: a named pipe or a device
// would block the reader or never end.
constexpr int kNotRegularFile = ENODEV;

enum class SeekOrigin
{
    Start,
    Current,
    End
};

// An open file with buffered reads and writes and 64-bit positions. Closed on destruction.
class File
{
public:
    // Opens path with a C mode text ("rb", "wb", "ab", "r+b", "w+b", "a+b"). Returns null and leaves
    // errno set when the file cannot be opened; a folder is refused with EISDIR, anything else that is not a
    // regular file (a named pipe, a device, a socket) with kNotRegularFile, without waiting on it. Only the
    // write-only modes ("wb", "ab") also open a character device, such as the null device.
    static std::unique_ptr<File> open(const std::string& path, const char* mode);
    // Makes a new regular file at path and opens it for writing ("wb"). Anything already at the path fails with
    // EEXIST, a symbolic link too (never followed, even when it leads nowhere), so the file written is always the
    // one made here.
    static std::unique_ptr<File> create(const std::string& path);

    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Returns the number of bytes transferred.
    std::size_t read(void* buffer, std::size_t count);
    // The errno of the last read that failed (not one that met the end of the file), 0 while none has.
    int readError() const { return lastReadError; }
    std::size_t write(const void* data, std::size_t count);

    bool seek(std::int64_t offset, SeekOrigin origin);
    // The current position, -1 when it cannot be told.
    std::int64_t tell();
    // The size of the open file in bytes (buffered writes included), -1 on failure.
    std::int64_t size();
    bool flush();

private:
    enum class LastOp
    {
        None,
        Read,
        Write
    };

    File(std::FILE* handle, const std::string& path);
    void switchTo(LastOp op);

    std::FILE* handle;
    LastOp lastOp = LastOp::None;
    int lastReadError = 0;
    // For the injected faults below.
    std::string path;
};

struct FolderEntry
{
    std::string name;
    // True for a folder, and for a symbolic link that leads to one.
    bool folder = false;
    // True when the entry itself is a symbolic link.
    bool link = false;
    // True for a regular file, and for a symbolic link that leads to one.
    bool regular = false;
};

struct FileStatus
{
    std::int64_t size = 0;
    // Seconds since 1970-01-01 00:00 UTC. Creation falls back to the status change time where the
    // file system keeps no birth time.
    std::int64_t creationTime = 0;
    std::int64_t accessTime = 0;
    std::int64_t modificationTime = 0;
    bool folder = false;
};

// Removes one file (or symbolic link); folders are refused.
bool removeFile(const std::string& path);
// Gives a file a new name in the same file system, replacing a file of that name; no data is copied.
bool moveFile(const std::string& from, const std::string& to);
// Makes one folder level; its parent must exist.
bool makeFolder(const std::string& path);
// Removes one empty folder level.
bool removeFolder(const std::string& path);
// Whether the folder can be listed (it exists, is a folder or leads to one, and may be read).
bool canListFolder(const std::string& path);
// The entries of a folder without "." and "..", sorted by case-insensitive byte order (ASCII letters
// folded, ties broken by plain byte order) so that every machine sees the same order. False when the
// folder cannot be listed.
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries);
enum class PathKind
{
    Missing,
    RegularFile,
    Folder,
    // A named pipe, a device or a socket: never opened.
    Other
};
// What the path names, following symbolic links (a status query: nothing is opened). Missing also when the status
// cannot be queried: errno then tells (ENOENT or ENOTDIR: nothing is there).
PathKind pathKind(const std::string& path);
// Whether the path itself is a symbolic link.
bool isLink(const std::string& path);
// Size and times of a file or folder, following symbolic links. False when it cannot be queried.
bool fileStatus(const std::string& path, FileStatus& status);
// Removes a file, a symbolic link, or a folder with everything in it. Symbolic links are removed
// themselves and never followed. True when nothing of the path is left afterwards.
bool removeTree(const std::string& path);
// What stands between a file's name and the six random characters of the new file replaceFile writes beside it.
// No player names a file so; one outlives its save only when the writer was killed before the rename. Short, so that
// a name near the system's length limit still has room for it.
constexpr const char* kUnfinishedMark = ".~tarn~";
// Replaces the file's contents as one step: the bytes go to a new file beside it (named with kUnfinishedMark),
// which is flushed to disk and then renamed over the old one, so a failed or killed write leaves the old file as it
// was. An existing file keeps its permissions, with the owner's read and write added (a save its owner cannot
// read would be lost); a new one is made readable by all. False with errno set when anything fails; no new file is
// left.
bool replaceFile(const std::string& path, const void* data, std::size_t size);
// Whether the name is that of a new file replaceFile left beside the file named `of`.
bool isUnfinishedReplacement(const std::string& name, const std::string& of);
// Removes what killed replaceFile calls left in the folder beside the files of these names. False, with errno
// set, when one of them stays or the folder cannot be listed.
bool removeUnfinishedReplacements(const std::string& folder, const std::vector<std::string>& names);
// Makes a coming replaceFile fail with this error number, as a full disk would: the calls to pass first
// go through, the next one writes at most bytesBeforeFault bytes of its new file and then fails, leaving
// the old file as it was. The fault fires once; an error number of 0 clears a waiting fault. For tests of
// the callers' failure paths.
void setReplaceFault(int errorNumber, int callsToPass = 0, std::size_t bytesBeforeFault = 0);

// Whether both paths name the same existing file (links followed).
bool sameFile(const std::string& a, const std::string& b);
// Orders two names the way listFolder does.
bool folderOrderLess(const std::string& a, const std::string& b);

// ---- Injected faults, for tests ----------------------------------------------------------------------------
// The system calls a test can make fail with an error number, as a file its owner may not read, a bad sector or a
// file that cannot be deleted would, whoever runs the test. (The write side has its own seam, setReplaceFault.)
enum class FileCall
{
    // File::open of the path, and opening it as a folder (canListFolder, listFolder). A fault on a folder also
    // fails the opens of every path beneath it, as a folder its owner may not enter would. Status queries
    // (pathKind, fileStatus) still succeed, as they do for a file its owner may not read.
    Open,
    // A read of a File opened from the path: it transfers nothing and readError() gives the error number. A fault
    // on a folder fails the reads of the files beneath it.
    Read,
    // Deleting the path, as a file (removeFile) or a folder (removeFolder, and the removal of it within every
    // removeTree holding it), and moving it away (moveFile from it), as an immutable file or a busy mount point
    // would refuse. A tree keeps the refused path and the folders above it; the rest of it goes.
    Removal
};
// The next `times` calls of that kind on the path fail with the error number (a negative count: every one until
// cleared). A path given as a relative name also matches every path ending in "/" and that name ("Ann/vars.diff");
// a '/' at the end of either is ignored.
void injectFileFault(FileCall call, const std::string& path, int errorNumber, int times = 1);
// Removes every injected fault that has not fired.
void clearFileFaults();

} // namespace host::sys
