// Makes a named pipe for the tests of readers that must never open one: opened for reading, it waits for a writer.
#pragma once

#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace tarn::test
{

inline void makeNamedPipe(const std::string& path)
{
    if (mkfifo(path.c_str(), 0600) != 0)
    {
        throw std::runtime_error("cannot make the named pipe " + path);
    }
}

} // namespace tarn::test
