// File: read/write disk files, and the static file operations (existence, creation, copy, text, status).
#include "base/hfile.h"

#include <cerrno>

#include "base/hdir.h"
#include "base/hexception.h"
#include "host/sys/Files.h"

namespace stratum
{

namespace
{

// Sizes the buffer that copy keeps on the stack, so a larger value costs stack space on each call.
const int copyBlockSize = 4096;
// The names File::moveAside tries before it gives up.
const int moveAsideAttempts = 100;

} // namespace

File::File() = default;

File::~File() = default;

void File::open(const String& filename, AccessMode mode)
{
    openFile(filename, mode, 0, 100.0f);
    // Must follow openFile, which stores the normalised path that getInfo needs and, for WRITE,
    // has already emptied the file, so the size starts at 0. APPEND starts from the existing
    // length.
    dataSize = getInfo(this->filename).size;
}

void File::close()
{
    // Throws when nothing is open, so a second close in a row throws too.
    closeFile();
}

int File::writeData(const void* data, int count)
{
    if (!file || count <= 0)
    {
        return 0;
    }
    int written = static_cast<int>(file->write(data, static_cast<std::size_t>(count)));
    int64_t end = file->tell();
    // Only a write past the old end grows the size: in a 100-byte file, 10 bytes written at 20
    // leave it at 100, while 10 written at 95 make it 105.
    if (end > dataSize)
    {
        dataSize = end;
    }
    return written;
}

void File::refreshDataSize() {}

bool File::exists(const String& filename)
{
    // A status query: opening to test would hold the thread on a named pipe.
    return host::sys::pathKind(Path::normalise(filename)) == host::sys::PathKind::RegularFile;
}

bool File::existsNotRegular(const String& filename)
{
    const host::sys::PathKind kind = host::sys::pathKind(Path::normalise(filename));
    // A missing path gives false here and in exists, so neither is the negation of the other.
    return kind == host::sys::PathKind::Folder || kind == host::sys::PathKind::Other;
}

bool File::create(const String& filename)
{
    String name = Path::normalise(filename);
    if (exists(name))
    {
        return false;
    }
    // Opening with "wb" makes the file but not its folders, so they come first.
    Directory::create(Path::directoryOf(name));
    return host::sys::File::open(name, "wb") != nullptr;
}

bool File::createNew(const String& filename)
{
    // When create refuses because the file exists, clear empties it; when create failed to make
    // it, clear finds no file and returns false as well.
    return create(filename) || clear(filename);
}

bool File::clear(const String& filename)
{
    String name = Path::normalise(filename);
    if (!exists(name))
    {
        return false;
    }
    return host::sys::File::open(name, "wb") != nullptr;
}

bool File::remove(const String& filename)
{
    return host::sys::removeFile(Path::normalise(filename));
}

String File::moveAside(const String& filename)
{
    const String from = Path::normalise(filename);
    for (int attempt = 1; attempt <= moveAsideAttempts; ++attempt)
    {
        const String to = from + ".damaged" + (attempt == 1 ? String() : format("-%d", attempt));
        // A link whose target is gone still occupies the name, hence the separate link test.
        if (host::sys::pathKind(to) != host::sys::PathKind::Missing || host::sys::isLink(to))
        {
            continue;
        }
        // A failed move ends the search at once, leaving its errno for the caller.
        return host::sys::moveFile(from, to) ? to : String();
    }
    // No system call failed when all the names are taken, so errno is set by hand.
    errno = EEXIST;
    return String();
}

bool File::copy(const String& source, const String& destination)
{
    String from = Path::normalise(source);
    String to = Path::normalise(destination);
    if (!exists(from))
    {
        return false;
    }
    // Opening the destination for writing would empty the source.
    if (host::sys::sameFile(from, to))
    {
        return true;
    }
    Directory::create(Path::directoryOf(to));
    File input;
    // The source opens first: if that throws, the destination has not yet been emptied.
    input.open(from, READ);
    File output;
    output.open(to, WRITE);
    char block[copyBlockSize];
    // A 10000-byte source goes over in blocks of 4096, 4096 and 1808 bytes.
    while (input.getDataPosition() < input.size())
    {
        int read = input.readData(block, copyBlockSize);
        if (read <= 0)
        {
            break;
        }
        output.writeData(block, read);
    }
    input.close();
    output.close();
    return true;
}

String File::readText(const String& filename, const String& delimiter)
{
    File file;
    file.open(filename, READ);
    // Relies on the size that open recorded; exactly 67108864 bytes still pass.
    file.requireReadableWhole();
    String text = file.readUntil(delimiter);
    // A failed read ends the text early: it must not pass for a shorter file.
    file.requireNoReadError();
    file.close();
    return text;
}

void File::writeReplacing(const String& filename, const String& text)
{
    String name = Path::normalise(filename);
    if (!host::sys::replaceFile(name, text.data(), text.size()))
    {
        throw _FileCouldNotOpenException(name, _FileCouldNotOpenException::Writing{}, __FILE__, __LINE__);
    }
}

FileInfo File::getInfo(const String& path)
{
    // Stays all zero if the query fails, so the log sees a segment not yet made as size 0 and
    // keeps using its name.
    FileInfo info;
    host::sys::FileStatus status;
    if (host::sys::fileStatus(path, status))
    {
        // A folder has no size of its own.
        info.size = status.folder ? 0 : status.size;
        info.creationTime = status.creationTime;
        info.accessTime = status.accessTime;
        info.modificationTime = status.modificationTime;
    }
    return info;
}

} // namespace stratum
