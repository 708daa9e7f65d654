// A per-user lock that tells whether another process of the same name is running; the kernel frees it when the
// holder ends, however it ends.
#pragma once

#include <string>

namespace host::sys
{

class InstanceLock
{
public:
    enum class State
    {
        Held,           // this process is the only one
        AlreadyRunning, // another live process holds the lock
        Unavailable     // the lock file could not be made; nothing is known
    };

    // Tries once, without waiting. The name may be anything: it is reduced to a safe file name.
    explicit InstanceLock(const std::string& name);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    State state() const { return current; }
    // The lock file used (empty when none could be named).
    const std::string& path() const { return file; }
    // Gives the lock up; state() becomes Unavailable.
    void release();

    // Folder of the lock files: $XDG_RUNTIME_DIR when it is an absolute path, else the temp folder.
    static std::string folder();
    // The lock file for a name: the name's letters, digits, '-', '_' and '.' kept, the rest replaced by '_', with
    // the user id in it when the folder is shared between users.
    static std::string pathFor(const std::string& name);

private:
    State current = State::Unavailable;
    std::string file;
    int fd = -1;
};

} // namespace host::sys
