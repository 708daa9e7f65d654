// Stream: a memory stream whose buffer grows by powers of two.
#include "base/hstream.h"

#include <cstdlib>
#include <cstring>

namespace stratum
{

namespace
{

// setCapacity applies this floor, but the constructors do not: a stream built with capacity 4
// keeps 4 until it first has to grow.
const int64_t minimumCapacity = 16;
// Capacities are 32-bit quantities.
const int64_t maximumCapacity = int64_t(1) << 31;

// Doubles from 1, so 16 stays 16, 17 gives 32, and zero or less gives 1. makeRoom calls it only
// with values up to maximumCapacity, so the shift cannot overflow.
int64_t powerOfTwoAtLeast(int64_t n)
{
    int64_t result = 1;
    while (result < n)
    {
        result <<= 1;
    }
    return result;
}

} // namespace

Stream::Stream(int64_t initialCapacity)
{
    capacity_ = initialCapacity > 0 ? initialCapacity : 0;
    // A capacity of zero still allocates one byte, because isDataOpen takes a non-null buffer as
    // the sign of an open stream.
    buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(capacity_ > 0 ? capacity_ : 1)));
}

Stream::Stream(const unsigned char* bytes, int64_t size)
{
    capacity_ = size > 0 ? size : 0;
    buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(capacity_ > 0 ? capacity_ : 1)));
    if (buffer != nullptr && capacity_ > 0)
    {
        std::memcpy(buffer, bytes, static_cast<std::size_t>(capacity_));
        size_ = capacity_;
    }
    dataSize = size_;
}

Stream::~Stream()
{
    std::free(buffer);
}

// The size is zeroed before the resize, so setCapacity finds no data to cut. Bytes already in the
// buffer are not wiped, only left outside the size.
void Stream::clear(int64_t newCapacity)
{
    size_ = 0;
    position_ = 0;
    setCapacity(newCapacity);
    refreshDataSize();
}

bool Stream::setCapacity(int64_t n)
{
    if (n < minimumCapacity)
    {
        n = minimumCapacity;
    }
    if (n == capacity_ && buffer != nullptr)
    {
        return true;
    }
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated, and buffer must go on owning it.
    void* grown = std::realloc(buffer, static_cast<std::size_t>(n));
    if (grown == nullptr)
    {
        return false;
    }
    buffer = static_cast<unsigned char*>(grown);
    capacity_ = n;
    if (size_ > capacity_)
    {
        size_ = capacity_;
        refreshDataSize();
    }
    // Keeps the position inside the data when a caller shrinks the buffer under it.
    if (position_ > size_)
    {
        position_ = size_;
    }
    return true;
}

// Room is counted from the position, not from the size: at position 10 with capacity 16, a count
// of 10 needs 20 bytes and grows the buffer to 32. When growth is refused, the result is what is
// left up to the old capacity, and the writers then write short.
int64_t Stream::makeRoom(int64_t count)
{
    if (count <= capacity_ - position_)
    {
        return count;
    }
    int64_t needed = position_ + count;
    // The limit is tested before rounding up, so a request of exactly 2^31 still passes and a
    // larger one is not rounded at all.
    if (needed <= maximumCapacity && setCapacity(powerOfTwoAtLeast(needed)))
    {
        return count;
    }
    int64_t left = capacity_ - position_;
    return left > 0 ? left : 0;
}

// The size covers the reserved bytes before they are written, so the owner must fill them; until
// then they hold whatever the buffer held. The owner also has to seek past them before appending
// more.
int Stream::reserveForDirectWrite(int count)
{
    requireOpen();
    if (count <= 0)
    {
        return 0;
    }
    int64_t available = makeRoom(count);
    if (position_ + available > size_)
    {
        size_ = position_ + available;
        refreshDataSize();
    }
    return static_cast<int>(available);
}

int Stream::fillZeros(int count)
{
    requireOpen();
    if (count <= 0)
    {
        return 0;
    }
    int64_t available = makeRoom(count);
    std::memset(buffer + position_, 0, static_cast<std::size_t>(available));
    position_ += available;
    if (position_ > size_)
    {
        size_ = position_;
        refreshDataSize();
    }
    return static_cast<int>(available);
}

bool Stream::truncate(int64_t newSize)
{
    requireOpen();
    if (newSize >= dataSize)
    {
        return false;
    }
    if (newSize < 0)
    {
        newSize = 0;
    }
    size_ = newSize;
    if (position_ > size_)
    {
        position_ = size_;
    }
    refreshDataSize();
    return true;
}

int Stream::writeFrom(StreamBase& source, int count)
{
    // Room is made only for what the source still holds.
    int64_t wanted = copyCount(source, count);
    if (wanted <= 0)
    {
        return 0;
    }
    int64_t available = makeRoom(wanted);
    // The source reads straight into the buffer: no intermediate copy.
    int read = source.readData(buffer + position_, static_cast<int>(available));
    if (read <= 0)
    {
        return read;
    }
    // readData has moved the source forward, so the same number of bytes is stepped back.
    source.seekData(-read, CURRENT);
    position_ += read;
    if (position_ > size_)
    {
        size_ = position_;
        refreshDataSize();
    }
    return read;
}

void Stream::refreshDataSize()
{
    dataSize = size_;
}

String Stream::getName()
{
    return "stream";
}

int Stream::readData(void* target, int count)
{
    if (count <= 0)
    {
        return 0;
    }
    int64_t left = size_ - position_;
    int64_t n = count < left ? count : left;
    if (n <= 0)
    {
        return 0;
    }
    // memmove, because the target can lie in this same buffer when a stream is its own source in
    // writeFrom.
    std::memmove(target, buffer + position_, static_cast<std::size_t>(n));
    position_ += n;
    return static_cast<int>(n);
}

int Stream::writeData(const void* source, int count)
{
    if (count <= 0)
    {
        return 0;
    }
    int64_t n = makeRoom(count);
    if (n <= 0)
    {
        return 0;
    }
    std::memmove(buffer + position_, source, static_cast<std::size_t>(n));
    position_ += n;
    if (position_ > size_)
    {
        // Only size_ grows here; size() reports the new length after the next refreshDataSize.
        size_ = position_;
    }
    return static_cast<int>(n);
}

bool Stream::isDataOpen()
{
    return buffer != nullptr;
}

int64_t Stream::getDataPosition()
{
    return position_;
}

bool Stream::seekData(int64_t offset, SeekMode mode)
{
    int64_t target;
    switch (mode)
    {
    case CURRENT:
        target = position_ + offset;
        break;
    case START:
        target = offset;
        break;
    case END:
        target = size_ + offset;
        break;
    default:
        return true;
    }
    // The target is held within 0 and size_, so a seek cannot open a gap: with 10 bytes of data,
    // START 15 lands on 10, and CURRENT -3 from position 2 lands on 0.
    position_ = target < 0 ? 0 : target > size_ ? size_ : target;
    return true;
}

} // namespace stratum
