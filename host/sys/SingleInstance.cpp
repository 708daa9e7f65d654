// Single-instance lock on a file with a non-blocking flock.
#include "host/sys/SingleInstance.h"

#include "host/sys/Environment.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace host::sys
{
namespace
{

// Longest name kept in the file name; the tail of longer names is dropped.
constexpr std::size_t MaxNameLength = 100;

// The runtime folder is the user's own; the temp folder is shared with other users.
bool sharedFolder()
{
    const auto runtime = environmentVariable("XDG_RUNTIME_DIR");
    return !runtime || runtime->empty() || (*runtime)[0] != '/';
}

} // namespace

std::string InstanceLock::folder()
{
    std::string dir = runtimeFolder();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string InstanceLock::pathFor(const std::string& name)
{
    // The name may come from the command line: it must never pick the folder or climb out of it.
    std::string safe;
    for (char c : name.substr(0, MaxNameLength))
    {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        safe += keep ? c : '_';
    }
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos)
        safe = "_" + safe;
    std::string file = folder() + "/";
    if (sharedFolder())
        file += "tarn-" + std::to_string(static_cast<unsigned long>(getuid())) + "-";
    return file + safe + ".lock";
}

InstanceLock::InstanceLock(const std::string& name) : file(pathFor(name))
{
    // O_NOFOLLOW: in a shared temp folder another user could plant a link in our place.
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
    {
        current = State::Held;
        return;
    }
    current = errno == EWOULDBLOCK ? State::AlreadyRunning : State::Unavailable;
    ::close(fd);
    fd = -1;
}

InstanceLock::~InstanceLock()
{
    release();
}

void InstanceLock::release()
{
    // The file stays: removing it would let a third process lock a new file while a second still holds the old one.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    current = State::Unavailable;
}

} // namespace host::sys
