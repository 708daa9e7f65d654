// stratum::StreamBase: the byte stream under files, resources and memory streams, with the typed
// little-endian encoding, line reads and copies between streams.
#pragma once

#include "base/hstring.h"

#include <cstdint>

namespace stratum
{

class Stream;

class StreamBase
{
public:
    enum SeekMode
    {
        CURRENT = 0,
        START = 1,
        END = 2
    };

    StreamBase();
    virtual ~StreamBase();
    StreamBase(const StreamBase&) = delete;
    StreamBase& operator=(const StreamBase&) = delete;

    // Copies the rest of the source (or at most count bytes of it) to this stream's position. The
    // source's position is left where it was. Each returns the number of bytes written.
    virtual int writeFrom(Stream& source);
    virtual int writeFrom(Stream& source, int count);
    virtual int writeFrom(StreamBase& source);
    virtual int writeFrom(StreamBase& source, int count);
    virtual int writeBytes(const void* data, int count);

    // Typed writes: raw little-endian bytes, no tags or padding. Texts are a uint32 byte count and
    // the bytes.
    virtual void writeValue(const char* text);
    virtual void writeValue(const String& text);
    virtual void writeValue(bool value);
    virtual void writeValue(double value);
    virtual void writeValue(float value);
    virtual void writeValue(int64_t value);
    virtual void writeValue(uint64_t value);
    virtual void writeValue(int32_t value);
    virtual void writeValue(uint32_t value);
    virtual void writeValue(int16_t value);
    virtual void writeValue(uint16_t value);
    virtual void writeValue(int8_t value);
    virtual void writeValue(uint8_t value);
    // A plain char is one byte too, not an int.
    void writeValue(char value) { writeValue(static_cast<int8_t>(value)); }

    // Typed reads; bytes missing at the end read as zero.
    virtual uint8_t readUint8();
    virtual int8_t readInt8();
    virtual uint16_t readUint16();
    virtual int16_t readInt16();
    virtual uint32_t readUint32();
    virtual int32_t readInt32();
    virtual uint64_t readUint64();
    virtual int64_t readInt64();
    virtual float readFloat();
    virtual double readDouble();
    virtual bool readBool();
    virtual String readString();

    bool seek(int64_t offset, SeekMode mode = CURRENT);
    bool rewind();
    // Text up to the delimiter (which is consumed but not returned), every "\r" removed; the empty
    // delimiter reads to the end.
    String readUntil(const String& delimiter);
    String readLine();
    harray<String> readLines();
    String readChars(int count);
    void writeLine(const String& text);

    // The size as last refreshed, and the current position.
    int64_t size() const { return dataSize; }
    int64_t position();

    virtual void refreshDataSize();
    // Throws _FileNotOpenException when the data is not open.
    virtual void requireOpen();
    virtual String getName();

    // The primitives every concrete stream supplies.
    virtual int readData(void* buffer, int count) = 0;
    virtual int writeData(const void* data, int count) = 0;
    virtual bool isDataOpen() = 0;
    virtual int64_t getDataPosition() = 0;
    virtual bool seekData(int64_t offset, SeekMode mode) = 0;

protected:
    // Requires this stream and the source to be open, then cuts count to the bytes the source holds beyond its
    // position (0 or less: nothing to copy).
    int64_t copyCount(StreamBase& source, int count);

    int64_t dataSize = 0;

private:
    template <typename T> void writeRaw(T value);
    template <typename T> T readRaw();
    // The bytes left in source as a copy count; false (and logged) when they do not fit one.
    static bool remainderOf(StreamBase& source, int& count);
};

} // namespace stratum
