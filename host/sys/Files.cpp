// Files and folders on POSIX: stdio files with 64-bit offsets, directory scans, status and tree removal.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "host/sys/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace host::sys
{

namespace
{

// The error number an injected fault gives this call on the path, 0 when none (see the last section).
int takeFileFault(FileCall call, const std::string& path);

// Folds A to Z alone and ignores the locale; bytes from 0x80 up, such as those of UTF-8 letters,
// pass unchanged.
unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool isDotEntry(const char* name)
{
    // Matches "." and ".." but not ".a" or "...". Each character is looked at only after the one
    // before it proved not to be the terminator.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// True, with errno set, when a test made this call on the path fail (see the last section).
bool failsByFault(FileCall call, const std::string& path)
{
    const int fault = takeFileFault(call, path);
    if (fault != 0)
    {
        errno = fault;
    }
    return fault != 0;
}

// Removes the entry `name` of the folder open as dirFd, never following a symbolic link; path names it for the
// test faults.
bool removeAt(int dirFd, const char* name, const std::string& path)
{
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        // An entry that is already gone counts as removed.
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode))
    {
        // The fault is asked first, so an injected failure leaves the file in place.
        return !failsByFault(FileCall::Removal, path) && (unlinkat(dirFd, name, 0) == 0 || errno == ENOENT);
    }
    // O_NOFOLLOW: a folder swapped for a link after the status query is not entered.
    int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        // The entry turned into a link or a file since the status query, so it is unlinked as one.
        if (errno == ELOOP || errno == ENOTDIR)
        {
            return !failsByFault(FileCall::Removal, path) && unlinkat(dirFd, name, 0) == 0;
        }
        return false;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr)
    {
        // From a successful fdopendir on, closedir closes fd; only this failure path has to close
        // it directly.
        close(fd);
        return false;
    }
    // The names are collected before anything is deleted, because readdir does not promise what it
    // returns for a folder changed during the scan.
    std::vector<std::string> children;
    while (dirent* entry = readdir(dir))
    {
        if (!isDotEntry(entry->d_name))
        {
            children.emplace_back(entry->d_name);
        }
    }
    bool ok = true;
    for (const std::string& child : children)
    {
        // The recursive call stands left of &&, so the remaining children are still tried after
        // one has failed.
        ok = removeAt(dirfd(dir), child.c_str(), path + "/" + child) && ok;
    }
    closedir(dir);
    // The folder itself is tried only when all its children went. A Removal fault set on it is
    // therefore not spent while a child remains.
    return ok && !failsByFault(FileCall::Removal, path) && unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

// The open(2) flags of a C mode text.
int openFlags(const char* mode)
{
    // "r+b" gives O_RDWR, "wb" gives O_WRONLY with O_CREAT and O_TRUNC, and "a+b" gives O_RDWR
    // with O_CREAT and O_APPEND.
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (mode[0] == 'w')
    {
        flags |= O_CREAT | O_TRUNC;
    }
    else if (mode[0] == 'a')
    {
        flags |= O_CREAT | O_APPEND;
    }
    return flags | O_CLOEXEC;
}

} // namespace

std::unique_ptr<File> File::open(const std::string& path, const char* mode)
{
    if (path.empty())
    {
        errno = ENOENT;
        return nullptr;
    }
    if (failsByFault(FileCall::Open, path))
    {
        return nullptr;
    }
    // Non-blocking, so that a named pipe put where a file was (or swapped in after a status query) cannot hold
    // the opening thread until a writer comes; anything but a regular file is refused before a byte is read. Only
    // a write-only file may be a character device (the null or the always-full device), which never blocks.
    const int flags = openFlags(mode);
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0)
    {
        return nullptr;
    }
    struct stat st = {};
    const bool writeOnly = (flags & O_ACCMODE) == O_WRONLY;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (writeOnly && S_ISCHR(st.st_mode))))
    {
        // st starts zeroed, so a failed fstat is not taken for a folder and reports
        // kNotRegularFile.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = error;
        return nullptr;
    }
    // O_NONBLOCK was wanted for the open alone and is taken off before stdio gets the descriptor.
    // A failing fcntl ends in the same null handle as a failing fdopen.
    const int status = fcntl(fd, F_GETFL);
    std::FILE* handle = status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, mode);
    if (handle == nullptr)
    {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. From here on the File owns
    // the handle, and with it the descriptor.
    return std::unique_ptr<File>(new File(handle, path));
}

std::unique_ptr<File> File::create(const std::string& path)
{
    if (path.empty())
    {
        errno = ENOENT;
        return nullptr;
    }
    // Exclusive creation opens nothing that was there: no named pipe to block on, no link to write through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        return nullptr;
    }
    std::FILE* handle = fdopen(fd, "wb");
    if (handle == nullptr)
    {
        const int error = errno;
        ::close(fd);
        // O_EXCL guarantees that this call made the file, so removing it destroys nothing older.
        unlink(path.c_str());
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<File>(new File(handle, path));
}

File::File(std::FILE* handle, const std::string& path) : handle(handle), path(path) {}

File::~File()
{
    // Closing also writes out what is still buffered, but its result goes nowhere; flush() is the
    // call that reports it.
    std::fclose(handle);
}

// stdio needs a positioning call between a read and a write on an update stream.
void File::switchTo(LastOp op)
{
    // Only a change of direction needs the call. Moving by 0 from the current position leaves the
    // position as it was.
    if (lastOp != LastOp::None && lastOp != op)
    {
        fseeko(handle, 0, SEEK_CUR);
    }
    lastOp = op;
}

std::size_t File::read(void* buffer, std::size_t count)
{
    // An empty read returns before it could spend a fault or change lastOp.
    if (count == 0)
    {
        return 0;
    }
    // A fault fires before stdio is touched, so the position and lastOp stay as they were.
    if (const int fault = takeFileFault(FileCall::Read, path))
    {
        lastReadError = fault;
        errno = fault;
        return 0;
    }
    switchTo(LastOp::Read);
    const std::size_t read = std::fread(buffer, 1, count, handle);
    // A short count at the end of the file sets no error flag and leaves lastReadError alone. A
    // real error is recorded and then cleared from the stream, so that a later short read is not
    // blamed for it. Later successful reads do not reset lastReadError.
    if (read < count && std::ferror(handle))
    {
        lastReadError = errno != 0 ? errno : EIO;
        std::clearerr(handle);
    }
    return read;
}

std::size_t File::write(const void* data, std::size_t count)
{
    if (count == 0)
    {
        return 0;
    }
    switchTo(LastOp::Write);
    return std::fwrite(data, 1, count, handle);
}

bool File::seek(std::int64_t offset, SeekOrigin origin)
{
    int whence = origin == SeekOrigin::Start ? SEEK_SET : origin == SeekOrigin::End ? SEEK_END : SEEK_CUR;
    // A seek is itself the positioning call stdio wants, so a read or a write may follow without
    // another one.
    lastOp = LastOp::None;
    return fseeko(handle, static_cast<off_t>(offset), whence) == 0;
}

std::int64_t File::tell()
{
    off_t position = ftello(handle);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t File::size()
{
    // fstat sees only what has left the stdio buffer: after 10 buffered bytes in a new file it
    // would still report 0. After a seek lastOp is None, but fseeko has then written the buffer
    // out already.
    if (lastOp == LastOp::Write)
    {
        std::fflush(handle);
    }
    struct stat st;
    if (fstat(fileno(handle), &st) != 0)
    {
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool File::flush()
{
    return std::fflush(handle) == 0;
}

bool removeFile(const std::string& path)
{
    // The tests run from left to right: an empty path spends no fault, and a fault that fires
    // keeps unlink from running.
    return !path.empty() && !failsByFault(FileCall::Removal, path) && unlink(path.c_str()) == 0;
}

bool moveFile(const std::string& from, const std::string& to)
{
    // The fault is looked up for the old name only; one set on the target does not stop the move.
    return !from.empty() && !to.empty() && !failsByFault(FileCall::Removal, from) &&
           std::rename(from.c_str(), to.c_str()) == 0;
}

bool makeFolder(const std::string& path)
{
    // The process umask takes bits away from 0777, so a umask of 022 gives 0755.
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool removeFolder(const std::string& path)
{
    return !path.empty() && !failsByFault(FileCall::Removal, path) && rmdir(path.c_str()) == 0;
}

bool canListFolder(const std::string& path)
{
    if (path.empty())
    {
        return false;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
    {
        return false;
    }
    closedir(dir);
    // Asked only of a folder, so that probing a file as a folder spends no fault of the file.
    return !failsByFault(FileCall::Open, path);
}

bool folderOrderLess(const std::string& a, const std::string& b)
{
    // Folded bytes decide first, so "a" comes before "B". A name that begins another comes before
    // it, so "ab" precedes "abc". Names equal but for case fall to the plain comparison, which
    // puts "A" before "a". Only identical names compare equal, so the sorted order does not depend
    // on the order readdir gave.
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        unsigned char ca = foldAscii(static_cast<unsigned char>(a[i]));
        unsigned char cb = foldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
        {
            return ca < cb;
        }
    }
    if (a.size() != b.size())
    {
        return a.size() < b.size();
    }
    return a < b;
}

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    // Cleared before any test, so a failed call leaves the list empty.
    entries.clear();
    if (path.empty())
    {
        return false;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
    {
        return false;
    }
    // Asked only once opendir has succeeded, so a path that is no folder spends no fault here.
    // errno is set after closedir, which could change it.
    if (const int fault = takeFileFault(FileCall::Open, path))
    {
        closedir(dir);
        errno = fault;
        return false;
    }
    int fd = dirfd(dir);
    while (dirent* entry = readdir(dir))
    {
        if (isDotEntry(entry->d_name))
        {
            continue;
        }
        FolderEntry item;
        item.name = entry->d_name;
        struct stat st;
        // Looking names up through the open folder keeps the query on that folder even if its path
        // is renamed meanwhile. If the query fails, the entry is still listed, with all three
        // flags false.
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        {
            item.link = S_ISLNK(st.st_mode);
            item.folder = S_ISDIR(st.st_mode);
            item.regular = S_ISREG(st.st_mode);
            // The second query follows the link. For a link that leads nowhere it fails, and
            // folder and regular both stay false.
            if (item.link && fstatat(fd, entry->d_name, &st, 0) == 0)
            {
                item.folder = S_ISDIR(st.st_mode);
                item.regular = S_ISREG(st.st_mode);
            }
        }
        entries.push_back(std::move(item));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return folderOrderLess(a.name, b.name); });
    return true;
}

PathKind pathKind(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
    {
        return PathKind::Missing;
    }
    return S_ISREG(st.st_mode) ? PathKind::RegularFile : S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool isLink(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, so one that leads nowhere is also recognised.
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool fileStatus(const std::string& path, FileStatus& status)
{
    // Reset first, so the caller sees zeros and no old values when the call fails.
    status = FileStatus();
    if (path.empty())
    {
        return false;
    }
    struct statx stx;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
    {
        return false;
    }
    status.size = static_cast<std::int64_t>(stx.stx_size);
    status.accessTime = stx.stx_atime.tv_sec;
    status.modificationTime = stx.stx_mtime.tv_sec;
    // The mask tells whether the file system really supplied a birth time; without that bit the
    // field holds nothing usable.
    status.creationTime = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime.tv_sec : stx.stx_ctime.tv_sec;
    status.folder = S_ISDIR(stx.stx_mode);
    return true;
}

namespace
{

// The single waiting fault, guarded by replaceFaultMutex. An errorNumber of 0 means that none is
// waiting.
struct ReplaceFault
{
    int errorNumber = 0;
    int callsToPass = 0;
    std::size_t bytesBeforeFault = 0;
};
std::mutex replaceFaultMutex;
ReplaceFault replaceFault;

// The error number this call must fail with (0: none), and how many bytes it may write before.
int takeReplaceFault(std::size_t& bytesBeforeFault)
{
    std::lock_guard<std::mutex> lock(replaceFaultMutex);
    if (replaceFault.errorNumber == 0)
    {
        return 0;
    }
    // With callsToPass at 2, two calls lower it to 0 and go through, and the third gets the error.
    if (replaceFault.callsToPass > 0)
    {
        --replaceFault.callsToPass;
        return 0;
    }
    const int errorNumber = replaceFault.errorNumber;
    bytesBeforeFault = replaceFault.bytesBeforeFault;
    // Resetting the whole record is what makes the fault fire once.
    replaceFault = ReplaceFault();
    return errorNumber;
}

} // namespace

void setReplaceFault(int errorNumber, int callsToPass, std::size_t bytesBeforeFault)
{
    std::lock_guard<std::mutex> lock(replaceFaultMutex);
    replaceFault.errorNumber = errorNumber;
    replaceFault.callsToPass = callsToPass;
    replaceFault.bytesBeforeFault = bytesBeforeFault;
}

bool replaceFile(const std::string& path, const void* data, std::size_t size)
{
    if (path.empty() || path.back() == '/')
    {
        errno = ENOENT;
        return false;
    }
    std::size_t bytesBeforeFault = 0;
    const int fault = takeReplaceFault(bytesBeforeFault);
    if (fault != 0)
    {
        // Only part of the bytes reach the new file before the write fails.
        size = std::min(size, bytesBeforeFault);
    }
    // The new file lies in the same folder, and so in the same file system, as rename requires.
    // For "vars.diff" the template is "vars.diff.~tarn~XXXXXX"; mkostemp overwrites the six X in
    // place, so temporary then holds the real name.
    std::string temporary = path + kUnfinishedMark + "XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    struct stat old;
    // mkostemp makes the file for its owner alone, so the mode has to be set here. fchmod ignores
    // the umask. An old file of 0444 gives 0644, as the owner's read and write bits are added.
    mode_t mode = stat(path.c_str(), &old) == 0 ? ((old.st_mode & 07777) | S_IRUSR | S_IWUSR) : 0644;
    bool ok = fchmod(fd, mode) == 0;
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (ok && written < size)
    {
        // write may take fewer bytes than offered, so the loop goes on from what was taken. An
        // interrupted call is repeated; a result of 0 counts as failure, which also keeps the loop
        // from spinning.
        ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    // Fails even when every byte fitted: with 100 bytes of data and a limit of 10, ten are
    // written, and with a limit of 500 all 100 are, but the old file stays in both cases.
    if (ok && fault != 0)
    {
        errno = fault;
        ok = false;
    }
    // The data must be on disk before the rename; otherwise a power loss could leave the final
    // name on an incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands on the left, so the descriptor is closed whatever failed before.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        // Kept aside because unlink may change errno.
        int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable; the data is already safe either way.
    std::size_t slash = path.find_last_of('/');
    // "vars.diff" gives ".", "/vars.diff" gives "/", and "saves/vars.diff" gives "saves".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

bool isUnfinishedReplacement(const std::string& name, const std::string& of)
{
    // mkostemp's six characters follow the mark.
    const std::size_t markLength = std::strlen(kUnfinishedMark);
    // For "a.txt" the length must be 5 + 7 + 6 = 18, as in "a.txt.~tarn~Ab12Cd". The six last
    // characters themselves are not examined.
    return name.size() == of.size() + markLength + 6 && name.compare(0, of.size(), of) == 0 &&
           name.compare(of.size(), markLength, kUnfinishedMark) == 0;
}

bool removeUnfinishedReplacements(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<FolderEntry> entries;
    if (!listFolder(folder, entries))
    {
        return false;
    }
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    bool ok = true;
    int error = 0;
    for (const FolderEntry& entry : entries)
    {
        const bool unfinished =
            std::any_of(names.begin(), names.end(),
                        [&](const std::string& name) { return isUnfinishedReplacement(entry.name, name); });
        // A folder with such a name is passed over and is no failure. After a failed removal the
        // loop goes on, and error ends up with the number of the last failure.
        if (unfinished && !entry.folder && !removeFile(prefix + entry.name))
        {
            ok = false;
            error = errno;
        }
    }
    // Removals after the failed one may have changed errno, so the kept number is put back.
    errno = ok ? errno : error;
    return ok;
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
    {
        return false;
    }
    // An inode number is unique only within its device, so both are compared. Two hard links to
    // one file count as the same file.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool removeTree(const std::string& path)
{
    if (path.empty())
    {
        return false;
    }
    struct stat st;
    // lstat lets a link that leads nowhere through, so that it can be removed as well.
    if (lstat(path.c_str(), &st) != 0)
    {
        return false;
    }
    // AT_FDCWD resolves a relative path from the working directory, so the top of the tree takes
    // the same route as its children.
    return removeAt(AT_FDCWD, path.c_str(), path);
}

// ---- Injected faults, for tests ----------------------------------------------------------------------------

namespace
{

// A waiting fault. Its path is not empty and carries no closing '/' (except "/" itself), as
// injectFileFault sees to. times counts down to 0 when positive; a negative one stays as it is.
struct FileFault
{
    FileCall call;
    std::string path;
    int errorNumber;
    int times;
};
std::mutex fileFaultMutex;
std::vector<FileFault> fileFaults;
// Read without the lock: a run without faults pays one load per call.
std::atomic<bool> fileFaultsArmed{false};

// Without the '/' a folder's path may end in, so that "tree/" and "tree" name the same folder.
std::string withoutTrailingSlash(const std::string& path)
{
    std::string trimmed = path;
    // The size test keeps "/" from becoming empty.
    while (trimmed.size() > 1 && trimmed.back() == '/')
    {
        trimmed.pop_back();
    }
    return trimmed;
}

bool endsWithName(const std::string& path, const std::string& name)
{
    // The '/' in front is required: "Ann/vars.diff" matches "/saves/Ann/vars.diff" but not
    // "/saves/JoAnn/vars.diff". The size test comes first, so the subtractions cannot go below
    // zero.
    return path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
           path[path.size() - name.size() - 1] == '/';
}

bool faultMatches(const FileFault& fault, FileCall call, const std::string& calledPath)
{
    if (fault.call != call)
    {
        return false;
    }
    const std::string path = withoutTrailingSlash(calledPath);
    const bool relative = fault.path.front() != '/';
    if (path == fault.path || (relative && endsWithName(path, fault.path)))
    {
        return true;
    }
    // A removal names each path itself: removing a tree tries every path in it.
    if (call == FileCall::Removal)
    {
        return false;
    }
    // Beneath a folder that cannot be opened or read.
    const std::string folder = fault.path + "/";
    // The added '/' ends the match at a whole name: a fault on "/saves" covers "/saves/a" but not
    // "/saves2/a". A relative "Ann" is also found in the middle of a path, as "/Ann/".
    return path.compare(0, folder.size(), folder) == 0 || (relative && path.find("/" + folder) != std::string::npos);
}

int takeFileFault(FileCall call, const std::string& path)
{
    // The flag only avoids the lock. When it is set, the list itself is searched under the mutex,
    // so a flag that is out of date merely costs a search.
    if (!fileFaultsArmed.load(std::memory_order_relaxed))
    {
        return 0;
    }
    std::lock_guard<std::mutex> lock(fileFaultMutex);
    // Faults are tried in the order they were added, and the first match answers the call; a later
    // one for the same path waits until the earlier is used up.
    for (auto it = fileFaults.begin(); it != fileFaults.end(); ++it)
    {
        if (!faultMatches(*it, call, path))
        {
            continue;
        }
        const int errorNumber = it->errorNumber;
        // A negative count fails the first test and is left alone. Erasing makes the iterator
        // invalid, so the error number was copied before and the loop is left at once.
        if (it->times > 0 && --it->times == 0)
        {
            fileFaults.erase(it);
            fileFaultsArmed = !fileFaults.empty();
        }
        return errorNumber;
    }
    return 0;
}

} // namespace

void injectFileFault(FileCall call, const std::string& path, int errorNumber, int times)
{
    // None of these could fire, so they are not stored. Refusing an empty path also lets
    // faultMatches read its first character.
    if (path.empty() || errorNumber == 0 || times == 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(fileFaultMutex);
    fileFaults.push_back({call, withoutTrailingSlash(path), errorNumber, times});
    // Changed under the same mutex as the list, so flag and list agree whenever the lock is free.
    fileFaultsArmed = true;
}

void clearFileFaults()
{
    std::lock_guard<std::mutex> lock(fileFaultMutex);
    fileFaults.clear();
    fileFaultsArmed = false;
}

} // namespace host::sys
