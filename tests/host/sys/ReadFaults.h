// The two ways reading a file can fail that are no damage to it, as the file layer's fault seam injects them: its
// open is refused (a file its owner may not read), or its reads fail (a bad sector). Each with the text of its cause.
#pragma once

#include <cerrno>

#include "host/sys/Files.h"

namespace tarn::test
{

struct ReadFault
{
    host::sys::FileCall call;
    int error;
    const char* cause;
};

inline constexpr ReadFault kReadFaults[] = {
    {host::sys::FileCall::Open, EACCES, "Permission denied"},
    {host::sys::FileCall::Read, EIO, "Input/output error"},
};

} // namespace tarn::test
