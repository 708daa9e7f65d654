// URL opening: the scheme filter, the hook and xdg-open started from an argument vector.
#include "host/sys/UrlOpener.h"

#include "host/sys/Hook.h"

#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace host::sys
{
namespace
{

Hook<UrlOpenerHook>& urlOpenerHook()
{
    // Starts out empty, which makes openUrl fall back to systemUrlOpener.
    static Hook<UrlOpenerHook> hook;
    return hook;
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i] != 0; ++i)
    {
        if (i >= text.size())
        {
            return false;
        }
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i])
        {
            return false;
        }
    }
    return true;
}

} // namespace

bool isOpenableUrl(const std::string& url)
{
    // Read as unsigned, so UTF-8 bytes from 0x80 up aren't mistaken for control characters, as
    // negative chars would be.
    for (unsigned char c : url)
    {
        if (c < 0x20 || c == 0x7f)
        {
            return false;
        }
    }
    return startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://") ||
           startsWithIgnoringCase(url, "mailto:");
}

bool systemUrlOpener(const std::string& url)
{
    std::string program = "xdg-open";
    // A copy, because argv needs writable strings.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    {
        return false;
    }
    // The opener may stay until the browser is up; reap it in the background so it leaves no zombie.
    try
    {
        // The pid is captured by value because the detached thread can outlive this call.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    catch (const std::system_error&)
    {
        // With no thread to wait in, WNOHANG collects the child only if it has already ended, so
        // the caller never blocks.
        waitpid(pid, nullptr, WNOHANG);
    }
    // True means the program was started; its exit status isn't looked at.
    return true;
}

bool openUrl(const std::string& url)
{
    if (!isOpenableUrl(url))
    {
        return false;
    }
    // The hook runs as a copy outside the lock, so it may itself call setUrlOpenerHook without
    // deadlock.
    UrlOpenerHook hook = urlOpenerHook().get();
    return hook ? hook(url) : systemUrlOpener(url);
}

UrlOpenerHook setUrlOpenerHook(UrlOpenerHook hook)
{
    return urlOpenerHook().replace(std::move(hook));
}

} // namespace host::sys
