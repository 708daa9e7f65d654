// Threads on POSIX threads.
#include "host/sys/Thread.h"

#include "host/sys/NumberLocale.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host::sys
{

namespace
{

std::atomic<int> startFault{0};

// What the new thread needs; it owns this from the moment it runs.
struct Launch
{
    Thread::Body body;
    std::string name;
};

// The kernel keeps 15 bytes of a thread name; cut at a character boundary so that the name
// stays valid UTF-8.
std::string systemThreadName(const std::string& name)
{
    const std::size_t limit = 15;
    if (name.size() <= limit)
    {
        return name;
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    {
        --cut;
    }
    return name.substr(0, cut);
}

void* threadEntry(void* parameter)
{
    // Held in the frame so that a cancelled thread still frees it while unwinding.
    std::unique_ptr<Launch> launch(static_cast<Launch*>(parameter));
    if (!launch->name.empty())
    {
        pthread_setname_np(pthread_self(), systemThreadName(launch->name).c_str());
    }
    // Workers run engine code only: its numbers keep "." decimals whatever locale a script sets.
    useClassicLocale();
    if (launch->body)
    {
        launch->body();
    }
    // An SDL call that fails on this thread (the sound watch's reopen) gives it an error buffer that SDL frees only
    // for its own threads.
    SDL_TLSCleanup();
    return nullptr;
}

std::string errorText(int errorNumber)
{
    char buffer[256];
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof(buffer));
    return text ? text : "unknown error";
}

} // namespace

Thread::~Thread()
{
    if (isAttached)
    {
        pthread_detach(static_cast<pthread_t>(handle));
    }
}

bool Thread::start(Body body, const std::string& name, std::string* error)
{
    if (isAttached)
    {
        if (error)
        {
            *error = "the previous thread has not been joined";
        }
        return false;
    }
    auto launch = std::make_unique<Launch>(Launch{std::move(body), name});
    int result = startFault.load();
    pthread_t thread{};
    if (result == 0)
    {
        result = pthread_create(&thread, nullptr, threadEntry, launch.get());
    }
    if (result != 0)
    {
        if (error)
        {
            *error = errorText(result);
        }
        return false;
    }
    launch.release(); // the new thread owns it now
    handle = static_cast<std::uint64_t>(thread);
    isAttached = true;
    return true;
}

void Thread::join()
{
    if (!isAttached)
    {
        return;
    }
    pthread_join(static_cast<pthread_t>(handle), nullptr);
    isAttached = false;
    handle = 0;
}

void Thread::cancel()
{
    if (!isAttached)
    {
        return;
    }
    pthread_t thread = static_cast<pthread_t>(handle);
    pthread_cancel(thread);
    pthread_join(thread, nullptr);
    isAttached = false;
    handle = 0;
}

void Thread::setStartFault(int errorNumber)
{
    startFault.store(errorNumber);
}

std::uint64_t currentThreadId()
{
    return static_cast<std::uint64_t>(syscall(SYS_gettid));
}

std::string currentThreadName()
{
    char buffer[64] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof(buffer)) != 0)
    {
        return "";
    }
    return buffer;
}

} // namespace host::sys
