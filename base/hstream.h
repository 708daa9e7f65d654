// stratum::Stream: a growable memory stream.
#pragma once

#include "base/hsbase.h"

namespace stratum
{

class Stream : public StreamBase
{
public:
    explicit Stream(int64_t initialCapacity = 16);
    // A stream holding a copy of the bytes, positioned at the start.
    Stream(const unsigned char* bytes, int64_t size);
    ~Stream() override;

    // Empties the stream and sets a new capacity.
    void clear(int64_t newCapacity = 16);
    // Resizes the buffer to n bytes (at least 16), cutting the data when it no longer fits. False when
    // the memory cannot be had; the stream is then unchanged.
    bool setCapacity(int64_t n);
    // Makes room for count bytes at the position for the owner to write into data() directly; the size
    // grows to cover them, the position does not move. Returns the bytes made available.
    int reserveForDirectWrite(int count);
    // Writes count zero bytes at the position.
    int fillZeros(int count);
    // Shrinks the stream to newSize bytes; false when that is not smaller.
    bool truncate(int64_t newSize);

    // The buffer and its bookkeeping, for decoders that write into it directly.
    unsigned char* data() { return buffer; }
    int64_t streamSize() const { return size_; }
    int64_t streamPosition() const { return position_; }
    int64_t capacity() const { return capacity_; }

    using StreamBase::writeFrom;
    int writeFrom(StreamBase& source, int count) override;

    void refreshDataSize() override;
    String getName() override;

    int readData(void* target, int count) override;
    int writeData(const void* source, int count) override;
    bool isDataOpen() override;
    int64_t getDataPosition() override;
    bool seekData(int64_t offset, SeekMode mode) override;

private:
    // Grows the buffer so that count bytes fit at the position; returns how many do.
    int64_t makeRoom(int64_t count);

    unsigned char* buffer = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
    int64_t capacity_ = 0;
};

} // namespace stratum
