// _OgvGenericException: the video library's error, carrying the source file and line of the throw.
#pragma once

#include "base/hstring.h"

class _OgvGenericException
{
public:
    // The file path is cut to what follows the library's source folder ("src" or "video", plus one
    // separator); the type name only labels the kind of error and is not kept.
    _OgvGenericException(const stratum::String& message, int line, const stratum::String& filePath,
                         const stratum::String& typeName = "OgvGenericException");
    virtual ~_OgvGenericException();

    // "[<file>:<line>] - <message>", or the message alone when no file is known.
    virtual stratum::String getErrorText() const;
    virtual stratum::String getMessage() const;

    stratum::String message;
    stratum::String file;
    int line = 0;
};

#define OGV_THROW(text) throw _OgvGenericException((text), __LINE__, __FILE__)
