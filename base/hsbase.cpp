// StreamBase: typed little-endian encoding, text reads and stream-to-stream copies over five primitives.
#include "base/hsbase.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hstream.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace stratum
{

namespace
{

// Affects results as well as speed: a zero byte hides only the rest of its own block, and text
// from the next block is still appended.
const int textBlockSize = 4096;

// The text of a block read, up to its first zero byte.
std::size_t textLength(const char* block, std::size_t count)
{
    const void* zero = std::memchr(block, 0, count);
    return zero == nullptr ? count : static_cast<std::size_t>(static_cast<const char*>(zero) - block);
}

// Drops every carriage return, not just those before a newline: "a\r\nb\rc" becomes "a\nbc".
String withoutCarriageReturns(std::string&& text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = static_cast<const char*>(std::memchr(begin, '\r', text.size()));
    if (at == nullptr)
    {
        // Most files have none: the text is taken over without a copy.
        String result;
        // Moves into the std::string base of String, which takes over the buffer.
        static_cast<std::string&>(result) = std::move(text);
        return result;
    }
    String result;
    result.reserve(text.size());
    const char* from = begin;
    // Each round copies the run before a carriage return and steps over it; the tail after the
    // last one is appended below the loop.
    while (at != nullptr)
    {
        result.append(from, static_cast<std::size_t>(at - from));
        from = at + 1;
        at = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
    }
    result.append(from, static_cast<std::size_t>(end - from));
    return result;
}

} // namespace

StreamBase::StreamBase() = default;

StreamBase::~StreamBase() = default;

// Shifting instead of copying memory gives the same bytes on every host: the 16-bit value 0x1234
// is written as 34 12.
template <typename T> void StreamBase::writeRaw(T value)
{
    requireOpen();
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
    {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    writeData(bytes, static_cast<int>(sizeof(T)));
    refreshDataSize();
}

template <typename T> T StreamBase::readRaw()
{
    requireOpen();
    // Zeroed first, so bytes that a short read leaves unfilled count as zero: an int32 with only
    // 01 02 left reads as 0x0201, which is 513.
    unsigned char bytes[sizeof(T)] = {};
    readData(bytes, static_cast<int>(sizeof(T)));
    using U = std::make_unsigned_t<T>;
    // Assembled unsigned, so that the top byte is never shifted into a sign bit; the cast to T
    // comes last.
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
    {
        value = static_cast<U>(value | (static_cast<U>(bytes[i]) << (8 * i)));
    }
    return static_cast<T>(value);
}

// Copies from the source's position to its end. The result is 0 both when nothing is left and when
// remainderOf refuses the size.
int StreamBase::writeFrom(Stream& source)
{
    int count = 0;
    return remainderOf(source, count) ? writeFrom(source, count) : 0;
}

// The smaller of the request and what the source has left: 500 asked with 200 left gives 200. It
// is zero or negative for a source at or past its end, which callers treat as nothing to copy. It
// never exceeds count, so a positive result fits an int.
int64_t StreamBase::copyCount(StreamBase& source, int count)
{
    requireOpen();
    source.requireOpen();
    int64_t available = source.size() - source.getDataPosition();
    return count < available ? count : available;
}

int StreamBase::writeFrom(Stream& source, int count)
{
    int64_t wanted = copyCount(source, count);
    if (wanted <= 0)
    {
        return 0;
    }
    // Straight out of the source's buffer; the source does not move.
    int written = writeData(source.data() + source.getDataPosition(), static_cast<int>(wanted));
    refreshDataSize();
    return written;
}

int StreamBase::writeFrom(StreamBase& source)
{
    int count = 0;
    return remainderOf(source, count) ? writeFrom(source, count) : 0;
}

int StreamBase::writeFrom(StreamBase& source, int count)
{
    int64_t wanted = copyCount(source, count);
    if (wanted <= 0)
    {
        return 0;
    }
    std::vector<unsigned char> buffer(static_cast<std::size_t>(wanted));
    int read = source.readData(buffer.data(), static_cast<int>(wanted));
    if (read <= 0)
    {
        return 0;
    }
    // Steps back over the bytes just read, so the source keeps its position as in the Stream
    // overload.
    source.seekData(-read, CURRENT);
    int written = writeData(buffer.data(), read);
    refreshDataSize();
    return written;
}

// False only for a remainder that an int cannot hold, which is logged. A source at or past its end
// succeeds with a count of 0.
bool StreamBase::remainderOf(StreamBase& source, int& count)
{
    source.requireOpen();
    int64_t remainder = source.size() - source.getDataPosition();
    if (remainder > INT_MAX)
    {
        Log::errorFormatted("stratum", "Data too large for writing in %s: %lld bytes", source.getName().c_str(),
                            static_cast<long long>(remainder));
        return false;
    }
    count = remainder > 0 ? static_cast<int>(remainder) : 0;
    return true;
}

int StreamBase::writeBytes(const void* data, int count)
{
    requireOpen();
    int written = writeData(data, count);
    refreshDataSize();
    return written;
}

// A null pointer is stored like the empty string: a count of 0 and no bytes after it.
void StreamBase::writeValue(const char* text)
{
    writeValue(String(text == nullptr ? "" : text));
}

// Stored as a 32-bit byte count followed by the bytes, with no terminator: "abc" becomes 03 00 00
// 00 61 62 63. readString expects this layout.
void StreamBase::writeValue(const String& text)
{
    requireOpen();
    uint32_t count = static_cast<uint32_t>(text.size());
    writeValue(count);
    if (count > 0)
    {
        writeData(text.data(), static_cast<int>(count));
    }
    refreshDataSize();
}

void StreamBase::writeValue(bool value)
{
    writeRaw<uint8_t>(value ? 1 : 0);
}

void StreamBase::writeValue(double value)
{
    uint64_t bits;
    // Copies the bit pattern, since writeRaw shifts and so needs an integer; readDouble reverses
    // it.
    std::memcpy(&bits, &value, sizeof bits);
    writeRaw(bits);
}

void StreamBase::writeValue(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeRaw(bits);
}

void StreamBase::writeValue(int64_t value)
{
    writeRaw(value);
}

void StreamBase::writeValue(uint64_t value)
{
    writeValue(static_cast<int64_t>(value));
}

void StreamBase::writeValue(int32_t value)
{
    writeRaw(value);
}

// Going through the signed overload keeps the bits: 0xFFFFFFFF passes as -1, is written as FF FF
// FF FF, and readUint32 casts it back.
void StreamBase::writeValue(uint32_t value)
{
    writeValue(static_cast<int32_t>(value));
}

void StreamBase::writeValue(int16_t value)
{
    writeRaw(value);
}

void StreamBase::writeValue(uint16_t value)
{
    writeValue(static_cast<int16_t>(value));
}

void StreamBase::writeValue(int8_t value)
{
    writeRaw(value);
}

void StreamBase::writeValue(uint8_t value)
{
    writeValue(static_cast<int8_t>(value));
}

uint8_t StreamBase::readUint8()
{
    return static_cast<uint8_t>(readInt8());
}

int8_t StreamBase::readInt8()
{
    return readRaw<int8_t>();
}

uint16_t StreamBase::readUint16()
{
    return static_cast<uint16_t>(readInt16());
}

int16_t StreamBase::readInt16()
{
    return readRaw<int16_t>();
}

uint32_t StreamBase::readUint32()
{
    return static_cast<uint32_t>(readInt32());
}

int32_t StreamBase::readInt32()
{
    return readRaw<int32_t>();
}

uint64_t StreamBase::readUint64()
{
    return static_cast<uint64_t>(readInt64());
}

int64_t StreamBase::readInt64()
{
    return readRaw<int64_t>();
}

float StreamBase::readFloat()
{
    uint32_t bits = readRaw<uint32_t>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double StreamBase::readDouble()
{
    uint64_t bits = readRaw<uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Any non-zero byte reads as true, although writeValue stores only 0 or 1.
bool StreamBase::readBool()
{
    return readRaw<uint8_t>() != 0;
}

String StreamBase::readString()
{
    uint32_t count = readUint32();
    // A count beyond INT_MAX cannot be honoured; read what a 32-bit count allows.
    return readChars(count > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(count));
}

bool StreamBase::seek(int64_t offset, SeekMode mode)
{
    requireOpen();
    return seekData(offset, mode);
}

bool StreamBase::rewind()
{
    requireOpen();
    return seekData(0, START);
}

int64_t StreamBase::position()
{
    requireOpen();
    return getDataPosition();
}

// The count is in bytes consumed, so the text can be shorter: 3 bytes 61 00 62 give "a" and still
// move the position by 3. A count of zero or less gives the empty string.
String StreamBase::readChars(int count)
{
    requireOpen();
    String result;
    char block[textBlockSize + 1];
    // A count of 5000 asks for 4096 bytes, then 904. The text grows with what arrives, so an
    // oversized count reserves nothing in advance and ends at the first empty read.
    for (int64_t wanted = count; wanted > 0; wanted -= textBlockSize)
    {
        int ask = wanted < textBlockSize ? static_cast<int>(wanted) : textBlockSize;
        int read = readData(block, ask);
        if (read <= 0)
        {
            break;
        }
        result.append(block, textLength(block, static_cast<std::size_t>(read)));
    }
    return result;
}

// Returns the text before the delimiter and leaves the position just after it. With an empty
// delimiter, or one that is not found, the rest of the data is returned.
String StreamBase::readUntil(const String& delimiter)
{
    requireOpen();
    // The bytes read so far, and where each block starts in them: the text of a block ends at its first
    // zero byte, while the delimiter search and the final position work on the bytes themselves.
    std::string bytes;
    std::vector<std::size_t> blockStarts;
    std::size_t end = std::string::npos;
    const std::size_t delimiterLength = delimiter.size();
    char block[textBlockSize];
    while (true)
    {
        requireOpen();
        if (getDataPosition() >= dataSize)
        {
            break;
        }
        int read = readData(block, textBlockSize);
        if (read <= 0)
        {
            break;
        }
        // Goes back over the last delimiterLength - 1 bytes, so a delimiter split between two
        // blocks is found: with 4096 bytes held and a delimiter of 4, the search starts at 4093.
        std::size_t searchFrom = bytes.size() >= delimiterLength ? bytes.size() - delimiterLength + 1 : 0;
        blockStarts.push_back(bytes.size());
        bytes.append(block, static_cast<std::size_t>(read));
        if (delimiterLength > 0)
        {
            std::size_t found = bytes.find(delimiter.data(), searchFrom, delimiterLength);
            if (found != std::string::npos)
            {
                // Gives back what was read beyond the delimiter. For "ab\ncd" and "\n", found is
                // 2, the offset is 2 + 1 - 5 = -2, and the next read starts at "cd".
                seekData(static_cast<int64_t>(found + delimiterLength) - static_cast<int64_t>(bytes.size()), CURRENT);
                end = found;
                break;
            }
        }
    }
    if (end == std::string::npos)
    {
        end = bytes.size();
    }
    if (std::memchr(bytes.data(), 0, end) == nullptr)
    {
        // No block is cut short by a zero byte.
        bytes.resize(end);
        return withoutCarriageReturns(std::move(bytes));
    }
    std::string text;
    // Rebuilds the text block by block, dropping what follows the first zero byte in each, and
    // stops at the first block that starts at or after the end.
    for (std::size_t i = 0; i < blockStarts.size() && blockStarts[i] < end; ++i)
    {
        std::size_t blockEnd = i + 1 < blockStarts.size() ? blockStarts[i + 1] : bytes.size();
        std::size_t length = textLength(bytes.data() + blockStarts[i], blockEnd - blockStarts[i]);
        // The length was measured to the end of the block, which may lie beyond the delimiter;
        // this cuts it back to the text before it.
        if (blockStarts[i] + length > end)
        {
            length = end - blockStarts[i];
        }
        text.append(bytes, blockStarts[i], length);
    }
    return withoutCarriageReturns(std::move(text));
}

// An empty line and the end of the data both give the empty string, so a caller must tell them
// apart by position.
String StreamBase::readLine()
{
    return readUntil("\n");
}

// Reads from the current position to the end. Carriage returns are already gone when the text is
// split, so files with "\r\n" endings give clean lines.
harray<String> StreamBase::readLines()
{
    return readUntil("").split("\n");
}

void StreamBase::writeLine(const String& text)
{
    requireOpen();
    writeData(text.data(), static_cast<int>(text.size()));
    writeData("\n", 1);
    refreshDataSize();
}

void StreamBase::refreshDataSize()
{
    // Saved first, because finding the size means moving to the end; the last seek restores it, so
    // callers can refresh after each write without losing their place.
    int64_t position = getDataPosition();
    seekData(0, END);
    dataSize = getDataPosition();
    seekData(position, START);
}

void StreamBase::requireOpen()
{
    if (!isDataOpen())
    {
        throw _FileNotOpenException(getName(), "hsbase", __LINE__);
    }
}

String StreamBase::getName()
{
    return "";
}

} // namespace stratum
