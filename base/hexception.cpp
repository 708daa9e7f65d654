// The base library's exceptions: message composition and the type names handlers log.
#include "base/hexception.h"

#include "base/hdir.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/hresource.h"
#include "host/sys/Files.h"

#include <cerrno>
#include <cstring>

namespace stratum
{
namespace
{
// Throw sites pass __FILE__ or a bare name; only the last segment, with either separator, is shown.
String baseName(const String& path)
{
    // "src/base/a.cpp" is shown as "a.cpp", and a bare name such as "hcontainer" stays whole.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : String(path.substr(separator + 1));
}

String quoted(const String& text)
{
    String result = "'";
    result += text;
    result += "'";
    return result;
}

harray<String> listFiles(const String& folder, bool resource)
{
    return resource ? ResourceDirectory::files(folder, false) : Directory::files(folder);
}

harray<String> listDirectories(const String& folder, bool resource)
{
    if (resource)
    {
        return ResourceDirectory::directories(folder, false);
    }
    // A relative path's outermost level lies in the current folder.
    return Directory::directories(folder.empty() ? String(".") : folder);
}

// Ignoring case applies to the last segment on disk; Directory::exists needs the parents spelled
// exactly.
bool folderExists(const String& folder, bool resource, bool caseSensitive)
{
    return resource ? ResourceDirectory::exists(folder, caseSensitive) : Directory::exists(folder, caseSensitive);
}

// Why fileName could not be opened, as far as the listings of its folder and the folders above it tell:
// the file is there (so it is in use), or it or a folder on its path differs only in case.
String diagnoseOpenFailure(const String& fileName, bool resource)
{
    // This runs while another exception is being constructed. If a lookup throws one of the
    // library's exceptions, the hint is dropped so that the original failure is still the one
    // reported.
    try
    {
        const String path = resource ? Resource::makeFullPath(fileName) : fileName;
        // Has to come before the listing: Directory::files leaves such entries out, so a named
        // pipe would otherwise be reported as not found.
        if (host::sys::pathKind(Path::normalise(path)) == host::sys::PathKind::Other)
        {
            return " Not a regular file (a named pipe, a device or a socket is never read).";
        }
        const String folder = Path::directoryOf(fileName);
        const String name = Path::fileNameOf(fileName);
        const String lowerName = name.lowerCase();
        for (const String& listed : listFiles(folder, resource))
        {
            // The file is listed under exactly this name and still did not open. The wording is an
            // inference; the system error that the constructor appends gives the actual cause.
            if (listed == name)
            {
                return " File appears to be in use.";
            }
            if (listed.lowerCase() == lowerName)
            {
                return " But there is a file with a different case: " + Path::join(folder, listed);
            }
        }
        const harray<String> segments = Path::splitSegments(folder);
        // Longest prefix first: the deepest folder that exists only when case is ignored.
        for (int count = segments.size(); count > 0; --count)
        {
            harray<String> prefix(segments.begin(), segments.begin() + count);
            const String path = Path::joinAll(prefix);
            // Skips a prefix that is spelled correctly and one that is missing in any case;
            // neither explains the failure.
            if (folderExists(path, resource, true) || !folderExists(path, resource, false))
            {
                continue;
            }
            String segment = prefix.back();
            prefix.pop_back();
            // For the outermost segment the prefix is now empty and parent is the empty String:
            // listDirectories then looks in ".", and join returns the segment alone.
            const String parent = Path::joinAll(prefix);
            const String lowerSegment = segment.lowerCase();
            for (const String& listed : listDirectories(parent, resource))
            {
                if (listed.lowerCase() == lowerSegment)
                {
                    // Swaps in the spelling found in the listing, which the hint shows to the
                    // reader.
                    segment = listed;
                    break;
                }
            }
            return " But part of the path seems to have a different case: " + Path::join(parent, segment);
        }
    }
    catch (const _Exception&)
    {
        return "";
    }
    // Reached when neither the file nor a folder on its path turned up under another case.
    return " File not found!";
}
} // namespace

_Exception::_Exception(const String& text, const String& sourceFile, int line)
{
    setMessage(text, sourceFile, line);
}

_Exception::~_Exception() = default;

String _Exception::getMessage() const
{
    return message;
}

// The reported name leaves out the leading underscore of the class; each subclass below returns
// its own.
String _Exception::getType() const
{
    return "Exception";
}

// Replaces the whole message, so it can be called again. The result reads like "[a.cpp:12] text".
void _Exception::setMessage(const String& text, const String& sourceFile, int line)
{
    // Concatenated rather than formatted, so that a very long text is never dropped by format's size limit.
    String composed = "[";
    composed += baseName(sourceFile);
    composed += ":";
    composed += String(line);
    composed += "] ";
    composed += text;
    message = composed;
    // The subclasses here first construct the base with an empty text and then call setMessage
    // with the real one. Skipping the empty text keeps that first call off the console, so one
    // exception prints one FATAL line in debug mode.
    if (!text.empty() && Log::isDebugMode())
    {
        Log::printToConsole("FATAL", message, Log::ERROR);
    }
}

_ContainerIndexException::_ContainerIndexException(int index, const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    // Shows the index as the thrower passed it; harray has by then added its size to a negative
    // one.
    setMessage(format("index '%d' out of range", index), sourceFile, line);
}

String _ContainerIndexException::getType() const
{
    return "ContainerIndexException";
}

_ContainerEmptyException::_ContainerEmptyException(const String& operation, const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    // For random() on an empty harray this reads "'random()' cannot be used on a container with
    // size = 0".
    setMessage(quoted(operation) + " cannot be used on a container with size = 0", sourceFile, line);
}

String _ContainerEmptyException::getType() const
{
    return "ContainerEmptyException";
}

_ContainerElementNotFoundException::_ContainerElementNotFoundException(const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    // The element is not named, since the thrower passes nothing but its source position.
    setMessage("element not found in container ", sourceFile, line);
}

String _ContainerElementNotFoundException::getType() const
{
    return "ContainerElementNotFoundException";
}

_ContainerRangeException::_ContainerRangeException(int start, int count, const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    // From harray::sub, start already counts from the front: sub(-2, 3) on 5 elements is reported
    // as 'at 3 for 3'.
    setMessage(format("range 'at %d for %d' out of range", start, count), sourceFile, line);
}

String _ContainerRangeException::getType() const
{
    return "ContainerRangeException";
}

_ResourceNotExistsException::_ResourceNotExistsException(const String& kind, const String& name,
                                                         const String& container, const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    // The name comes before the kind, each in its own quotes, followed by the container that was
    // searched.
    setMessage(quoted(name) + " " + quoted(kind) + " does not exist in " + quoted(container), sourceFile, line);
}

String _ResourceNotExistsException::getType() const
{
    return "ResourceNotExistsException";
}

_FileNotOpenException::_FileNotOpenException(const String& fileName, const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    setMessage(quoted(fileName) + " is not open!", sourceFile, line);
}

String _FileNotOpenException::getType() const
{
    return "FileNotOpenException";
}

_FileNotWriteableException::_FileNotWriteableException(const String& fileName, const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    setMessage(quoted(fileName) + " is not writeable!", sourceFile, line);
}

String _FileNotWriteableException::getType() const
{
    return "FileNotWriteableException";
}

// errno is read before anything else runs, so that the system text names the failure that was reported.
_FileCouldNotOpenException::_FileCouldNotOpenException(const String& fileName, bool resource, const String& sourceFile,
                                                       int line)
    : _FileCouldNotOpenException(fileName, resource, sourceFile, line, errno)
{
}

// Takes the error number as a parameter because diagnoseOpenFailure lists folders, and those
// system calls can change errno before strerror is reached.
_FileCouldNotOpenException::_FileCouldNotOpenException(const String& fileName, bool resource, const String& sourceFile,
                                                       int line, int errorNumber)
    : _Exception(String(), sourceFile, line)
{
    String text = quoted(fileName) + " could not be opened!";
    // The hint brings its own leading space, so an empty one leaves no gap in the message.
    text += diagnoseOpenFailure(fileName, resource);
    text += " System error: ";
    text += std::strerror(errorNumber);
    setMessage(text, sourceFile, line);
}

// The unnamed Writing parameter only selects this overload. No folder is searched here: the
// message holds just the name and the system's text.
_FileCouldNotOpenException::_FileCouldNotOpenException(const String& fileName, Writing, const String& sourceFile,
                                                       int line)
    : _Exception(String(), sourceFile, line)
{
    // Saved before the message is composed, as the allocations made for the text could change
    // errno.
    const int errorNumber = errno;
    setMessage(quoted(fileName) + " could not be written! System error: " + std::strerror(errorNumber), sourceFile,
               line);
}

String _FileCouldNotOpenException::getType() const
{
    return "FileCouldNotOpenException";
}

// The caller supplies the error number, so it has to save errno right after the failed read.
_FileReadException::_FileReadException(const String& fileName, int errorNumber, const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    setMessage(quoted(fileName) + " could not be read! System error: " + std::strerror(errorNumber), sourceFile, line);
}

String _FileReadException::getType() const
{
    return "FileReadException";
}

_FileTooLargeException::_FileTooLargeException(const String& fileName, int64_t size, int64_t bound,
                                               const String& sourceFile, int line)
    : _Exception(String(), sourceFile, line)
{
    // The file name stays outside format, so its length does not count towards format's size
    // limit. The casts are needed because %lld expects long long, while int64_t is plain long on
    // some platforms.
    setMessage(quoted(fileName) + format(" is not read: it holds %lld bytes, more than the %lld a file read whole may "
                                         "hold.",
                                         static_cast<long long>(size), static_cast<long long>(bound)),
               sourceFile, line);
}

String _FileTooLargeException::getType() const
{
    return "FileTooLargeException";
}

} // namespace stratum
