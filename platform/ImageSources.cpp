// lumen::Image decoding from streams, plain files and game data: the bytes are read whole, then decoded by name.
#include <vector>

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "base/hsbase.h"
#include "platform/Image.h"

namespace lumen
{

namespace
{

// Everything from the stream's position to its end.
std::vector<unsigned char> readRemainder(stratum::StreamBase& stream)
{
    std::vector<unsigned char> bytes;
    const int64_t remaining = stream.size() - stream.getDataPosition();
    // Nothing left and more than 2147483647 bytes left both give an empty vector. The upper bound
    // also keeps the int cast of the count passed to readData from overflowing.
    if (remaining <= 0 || remaining > 0x7FFFFFFF)
    {
        return bytes;
    }
    bytes.resize((size_t)remaining);
    size_t done = 0;
    // One read may deliver less than asked for. With 1000 bytes wanted and 600 delivered, the next
    // pass asks for 400 at offset 600.
    while (done < bytes.size())
    {
        const int read = stream.readData(bytes.data() + done, (int)(bytes.size() - done));
        // Stopping on zero as well as on a negative result keeps a stream that ends early from
        // looping forever; the bytes read so far are kept.
        if (read <= 0)
        {
            break;
        }
        done += (size_t)read;
    }
    // Cuts off the zero-filled tail after a short read, so the decoder is given only bytes that
    // were really read.
    bytes.resize(done);
    return bytes;
}

// Common path of all three sources. The buffer is freed on return, so the image must not point
// into it. Exceptions pass through to the public callers, which log them and return null.
Image* decodeStream(stratum::StreamBase& stream, const stratum::String& name, Image::Format format)
{
    stream.requireOpen();
    const std::vector<unsigned char> bytes = readRemainder(stream);
    return Image::createFromMemory(bytes.data(), bytes.size(), name, format);
}

} // namespace

Image* Image::createFromStream(stratum::StreamBase& stream, const stratum::String& name)
{
    return createFromStream(stream, name, FORMAT_INVALID);
}

Image* Image::createFromStream(stratum::StreamBase& stream, const stratum::String& name, Format format)
{
    try
    {
        return decodeStream(stream, name, format);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error("lumen", e.getMessage());
        return nullptr;
    }
}

Image* Image::createFromResource(const stratum::String& name)
{
    return createFromResource(name, FORMAT_INVALID);
}

Image* Image::createFromResource(const stratum::String& name, Format format)
{
    try
    {
        stratum::Resource resource;
        resource.open(name);
        return decodeStream(resource, name, format);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error("lumen", e.getMessage());
        return nullptr;
    }
}

Image* Image::createFromFile(const stratum::String& name)
{
    return createFromFile(name, FORMAT_INVALID);
}

Image* Image::createFromFile(const stratum::String& name, Format format)
{
    try
    {
        stratum::File file;
        file.open(name, stratum::FileBase::READ);
        return decodeStream(file, name, format);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error("lumen", e.getMessage());
        return nullptr;
    }
}

} // namespace lumen
