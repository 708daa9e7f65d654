// stratum::_Exception and the base library's exceptions; each message names the throw site's file and line.
#pragma once

#include "base/hstring.h"

#include <cstdint>

namespace stratum
{
// Thrown by value, caught by reference to _Exception; handlers show getMessage.
class _Exception
{
public:
    _Exception(const String& text, const String& sourceFile, int line);
    _Exception(const _Exception& other) = default;
    _Exception& operator=(const _Exception& other) = default;
    virtual ~_Exception();

    virtual String getMessage() const;
    virtual String getType() const;

protected:
    // Stores "[<base name of sourceFile>:<line>] <text>".
    void setMessage(const String& text, const String& sourceFile, int line);

    String message;
};

class _ContainerIndexException : public _Exception
{
public:
    _ContainerIndexException(int index, const String& sourceFile, int line);
    String getType() const override;
};

class _ContainerEmptyException : public _Exception
{
public:
    _ContainerEmptyException(const String& operation, const String& sourceFile, int line);
    String getType() const override;
};

class _ContainerElementNotFoundException : public _Exception
{
public:
    _ContainerElementNotFoundException(const String& sourceFile, int line);
    String getType() const override;
};

class _ContainerRangeException : public _Exception
{
public:
    _ContainerRangeException(int start, int count, const String& sourceFile, int line);
    String getType() const override;
};

class _ResourceNotExistsException : public _Exception
{
public:
    _ResourceNotExistsException(const String& kind, const String& name, const String& container,
                                const String& sourceFile, int line);
    String getType() const override;
};

class _FileNotOpenException : public _Exception
{
public:
    _FileNotOpenException(const String& fileName, const String& sourceFile, int line);
    String getType() const override;
};

class _FileNotWriteableException : public _Exception
{
public:
    _FileNotWriteableException(const String& fileName, const String& sourceFile, int line);
    String getType() const override;
};

// The message ends with the system's text for errno as it was when the exception was created.
class _FileCouldNotOpenException : public _Exception
{
public:
    _FileCouldNotOpenException(const String& fileName, bool resource, const String& sourceFile, int line);
    // A file that could not be written in place: the message names the path and the system's error only, with
    // no guess about a missing file.
    struct Writing
    {
    };
    _FileCouldNotOpenException(const String& fileName, Writing, const String& sourceFile, int line);
    String getType() const override;

private:
    _FileCouldNotOpenException(const String& fileName, bool resource, const String& sourceFile, int line,
                               int errorNumber);
};

// A file that was opened but could not be read (an I/O error, not its end): the message names the file and the
// system's text for the error number. Readers of the player's files tell it from damage.
class _FileReadException : public _Exception
{
public:
    _FileReadException(const String& fileName, int errorNumber, const String& sourceFile, int line);
    String getType() const override;
};

// A file read whole that holds more than that may be: the message names the file, its size and the bound.
class _FileTooLargeException : public _Exception
{
public:
    _FileTooLargeException(const String& fileName, int64_t size, int64_t bound, const String& sourceFile, int line);
    String getType() const override;
};

} // namespace stratum
