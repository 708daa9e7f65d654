// Tests of the typed binary encoding, text reads, copies and the memory stream's growth and bounds.
#include "base/hstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using stratum::Stream;
using stratum::StreamBase;
using stratum::String;

namespace
{

// Takes the length from the stream, so zero bytes stay in the result instead of ending it.
std::string bytesOf(Stream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.data()), static_cast<std::size_t>(stream.streamSize()));
}

// Makes a stream that tests can read from the first byte without a rewind. Bytes that include a
// zero must be passed as a std::string built with an explicit length, since a plain literal would
// end at the zero.
Stream streamOf(const std::string& bytes)
{
    return Stream(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
}

// Fixes the byte layout, which data written earlier depends on: numbers are stored low byte first,
// and strings as a 4-byte length followed by their bytes without a terminator.
TEST(StreamEncodingTest, EveryTypedValueHasItsKnownBytes)
{
    struct Case
    {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*write)(Stream&);
        std::string bytes;
    };
    // 1.0 is 0x3FF0000000000000 as a double, so its last two bytes are F0 3F; -2.0f is 0xC0000000.
    // The "text" row matters because C++ prefers turning a literal's pointer into bool over
    // building a String from it: without an overload for text it could be stored as a single byte.
    const Case cases[] = {
        {"text", [](Stream& s) { s.writeValue("abc"); }, std::string("\x03\0\0\0abc", 7)},
        {"String", [](Stream& s) { s.writeValue(String("abc")); }, std::string("\x03\0\0\0abc", 7)},
        {"empty String", [](Stream& s) { s.writeValue(String()); }, std::string("\0\0\0\0", 4)},
        {"true", [](Stream& s) { s.writeValue(true); }, "\x01"},
        {"false", [](Stream& s) { s.writeValue(false); }, std::string("\0", 1)},
        {"double", [](Stream& s) { s.writeValue(1.0); }, std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
        {"float", [](Stream& s) { s.writeValue(-2.0f); }, std::string("\0\0\0\xC0", 4)},
        {"int64", [](Stream& s) { s.writeValue(int64_t(-2)); }, "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
        {"uint64", [](Stream& s) { s.writeValue(uint64_t(0x0102030405060708ull)); },
         "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {"int32", [](Stream& s) { s.writeValue(int32_t(-1)); }, "\xFF\xFF\xFF\xFF"},
        {"uint32", [](Stream& s) { s.writeValue(uint32_t(0xA1B2C3D4u)); }, "\xD4\xC3\xB2\xA1"},
        {"int16", [](Stream& s) { s.writeValue(int16_t(-32768)); }, std::string("\0\x80", 2)},
        {"uint16", [](Stream& s) { s.writeValue(uint16_t(0xBEEF)); }, "\xEF\xBE"},
        {"int8", [](Stream& s) { s.writeValue(int8_t(-5)); }, "\xFB"},
        {"uint8", [](Stream& s) { s.writeValue(uint8_t(200)); }, "\xC8"},
        {"char", [](Stream& s) { s.writeValue('A'); }, "A"},
    };
    for (const Case& c : cases)
    {
        Stream stream(16);
        c.write(stream);
        EXPECT_EQ(bytesOf(stream), c.bytes) << c.what;
        EXPECT_EQ(stream.size(), static_cast<int64_t>(c.bytes.size())) << c.what;
    }
}

// The bytes carry no type marks, so the reads below must follow the exact order of the writes. The
// values are mostly the limits of their types, where a wrong width or sign would show.
TEST(StreamEncodingTest, EveryTypedValueRoundTrips)
{
    Stream stream(16);
    // Appended, not a sum of temporaries: g++ 12 at -O1 takes the moved sum for an overflow (-Warray-bounds).
    std::string longBytes(10000, 'q');
    // Brings the string to 10006 bytes, longer than two blocks of 4096, with a two-byte character
    // near its end.
    longBytes += "\xC3\xA4 end";
    const String longText(longBytes);
    stream.writeValue("zero-terminated");
    stream.writeValue(String("\xE2\x82\xAC uro"));
    stream.writeValue(longText);
    stream.writeValue(String());
    stream.writeValue(true);
    stream.writeValue(false);
    stream.writeValue(std::numeric_limits<double>::lowest());
    stream.writeValue(-0.0);
    stream.writeValue(std::numeric_limits<float>::infinity());
    stream.writeValue(1.1754943e-38f);
    stream.writeValue(std::numeric_limits<int64_t>::min());
    stream.writeValue(std::numeric_limits<uint64_t>::max());
    stream.writeValue(std::numeric_limits<int32_t>::min());
    stream.writeValue(std::numeric_limits<uint32_t>::max());
    stream.writeValue(std::numeric_limits<int16_t>::min());
    stream.writeValue(std::numeric_limits<uint16_t>::max());
    stream.writeValue(std::numeric_limits<int8_t>::min());
    stream.writeValue(std::numeric_limits<uint8_t>::max());
    const int64_t total = stream.size();

    ASSERT_TRUE(stream.rewind());
    EXPECT_EQ(stream.readString(), "zero-terminated");
    EXPECT_EQ(stream.readString(), "\xE2\x82\xAC uro");
    EXPECT_EQ(stream.readString(), longText);
    EXPECT_EQ(stream.readString(), "");
    EXPECT_TRUE(stream.readBool());
    EXPECT_FALSE(stream.readBool());
    EXPECT_EQ(stream.readDouble(), std::numeric_limits<double>::lowest());
    double negativeZero = stream.readDouble();
    EXPECT_EQ(negativeZero, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(stream.readFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(stream.readFloat(), 1.1754943e-38f);
    EXPECT_EQ(stream.readInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(stream.readUint64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(stream.readInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(stream.readUint32(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(stream.readInt16(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(stream.readUint16(), std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(stream.readInt8(), std::numeric_limits<int8_t>::min());
    EXPECT_EQ(stream.readUint8(), std::numeric_limits<uint8_t>::max());
    // Ending exactly where the writes ended shows that the reads consumed as many bytes as were
    // written.
    EXPECT_EQ(stream.position(), total);
}

// Reading past the end is no error. After the first byte only 34 12 is left for a 4-byte integer;
// the missing high bytes count as zero, which gives 0x1234. Later reads find nothing and give 0,
// false or an empty string.
TEST(StreamEncodingTest, ReadsPastTheEndGiveZeros)
{
    Stream stream = streamOf(std::string("\x07\x34\x12", 3));
    EXPECT_TRUE(stream.readBool()); // any non-zero byte
    EXPECT_EQ(stream.readInt32(), 0x1234);
    EXPECT_EQ(stream.readInt32(), 0);
    EXPECT_EQ(stream.readDouble(), 0.0);
    EXPECT_FALSE(stream.readBool());
    EXPECT_EQ(stream.readString(), "");
}

// The stored length is 5, and the read moves past all five bytes although the text it returns
// stops at the zero. Otherwise the integer that follows would be read from the wrong place.
TEST(StreamEncodingTest, StringWithAZeroByteStopsThereButConsumesAll)
{
    Stream stream(16);
    stream.writeValue(String(std::string("ab\0cd", 5)));
    stream.writeValue(int32_t(77));
    stream.rewind();
    EXPECT_EQ(stream.readString(), "ab");
    EXPECT_EQ(stream.readInt32(), 77);
}

TEST(StreamTextTest, ReadLineDropsCarriageReturns)
{
    Stream stream = streamOf("a\r\nb");
    EXPECT_EQ(stream.readLine(), "a");
    // The position counts the carriage return that the returned text leaves out: "a\r\n" is 3
    // bytes.
    EXPECT_EQ(stream.position(), 3);
    EXPECT_EQ(stream.readLine(), "b");
    // At the end of the stream the result is an empty string, the same as for an empty line, so
    // the result alone cannot tell them apart.
    EXPECT_EQ(stream.readLine(), "");
}

// A line break at the very end starts one more line, which is empty: two breaks give three lines.
TEST(StreamTextTest, ReadLinesKeepsTheLastEmptyLine)
{
    Stream stream = streamOf("x\r\ny\n");
    harray<String> lines = stream.readLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "x");
    EXPECT_EQ(lines[1], "y");
    EXPECT_EQ(lines[2], "");
}

TEST(StreamTextTest, ReadUntilAcrossBlocks)
{
    // A delimiter that straddles the 4096-byte block boundary, and lines longer than one block.
    const std::string first(4094, 'a');
    // The first delimiter takes offsets 4094 to 4096, so its last character falls into the second
    // block. After it the position is 4094 + 3 = 4097. The 9000 bytes here span more than two
    // blocks.
    const std::string second(9000, 'b');
    Stream stream = streamOf(first + "<=>" + second + "<=>tail\r");
    EXPECT_EQ(stream.readUntil("<=>"), first);
    EXPECT_EQ(stream.position(), 4097);
    EXPECT_EQ(stream.readUntil("<=>"), second);
    // A delimiter that does not occur gives the rest of the stream, again without the carriage
    // return.
    EXPECT_EQ(stream.readUntil("never"), "tail");
    EXPECT_EQ(stream.position(), stream.size());
    EXPECT_EQ(stream.readUntil("x"), "");
}

// The returned line ends at the zero byte, but the position must go past the whole line with its
// break, 6 bytes, so that the next read starts at "ef".
TEST(StreamTextTest, ReadUntilPositionsByBytesWhenTextHoldsZeros)
{
    Stream stream = streamOf(std::string("ab\0cd\nef\n", 9));
    EXPECT_EQ(stream.readLine(), "ab");
    EXPECT_EQ(stream.position(), 6);
    EXPECT_EQ(stream.readLine(), "ef");
}

// An empty line is written as its line break alone. A count of zero or less reads nothing, and one
// beyond the end gives what is left.
TEST(StreamTextTest, ReadCharsAndWriteLine)
{
    Stream stream(16);
    stream.writeLine("first");
    stream.writeLine("");
    EXPECT_EQ(bytesOf(stream), "first\n\n");
    stream.rewind();
    EXPECT_EQ(stream.readChars(3), "fir");
    EXPECT_EQ(stream.readChars(0), "");
    EXPECT_EQ(stream.readChars(-1), "");
    EXPECT_EQ(stream.readChars(100), "st\n\n");
}

// Filling the 16 bytes exactly does not grow the buffer; the 17th byte doubles it to 32. Then 17 +
// 16 = 33 bytes no longer fit, and it becomes 64.
TEST(MemoryStreamTest, GrowsByPowersOfTwo)
{
    Stream stream(16);
    EXPECT_EQ(stream.capacity(), 16);
    stream.writeBytes("0123456789abcdef", 16);
    EXPECT_EQ(stream.capacity(), 16);
    stream.writeValue(uint8_t(1));
    EXPECT_EQ(stream.capacity(), 32);
    stream.writeBytes(std::string(16, 'x').data(), 16);
    EXPECT_EQ(stream.capacity(), 64);
    EXPECT_EQ(stream.size(), 33);
    EXPECT_EQ(stream.streamSize(), 33);
}

// A target outside the data is moved to the nearer end, and seek() still returns true. Without an
// origin the offset counts from the current position: 7 + 2 = 9.
TEST(MemoryStreamTest, SeeksClamp)
{
    Stream stream = streamOf("0123456789");
    EXPECT_TRUE(stream.seek(50, StreamBase::START));
    EXPECT_EQ(stream.position(), 10);
    EXPECT_TRUE(stream.seek(-100, StreamBase::CURRENT));
    EXPECT_EQ(stream.position(), 0);
    EXPECT_TRUE(stream.seek(-3, StreamBase::END));
    EXPECT_EQ(stream.position(), 7);
    EXPECT_TRUE(stream.seek(2));
    EXPECT_EQ(stream.position(), 9);
}

// A length equal to the size or above it is refused and changes nothing. Shrinking to 4 also pulls
// the position back from 8 to 4, and a negative length empties the stream.
TEST(MemoryStreamTest, TruncateOnlyShrinks)
{
    Stream stream = streamOf("0123456789");
    stream.seek(8, StreamBase::START);
    EXPECT_FALSE(stream.truncate(10));
    EXPECT_FALSE(stream.truncate(20));
    EXPECT_EQ(stream.size(), 10);
    EXPECT_TRUE(stream.truncate(4));
    EXPECT_EQ(stream.size(), 4);
    EXPECT_EQ(stream.position(), 4);
    EXPECT_TRUE(stream.truncate(-5));
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.position(), 0);
}

TEST(MemoryStreamTest, DirectWriteReserveAndZeros)
{
    Stream stream(16);
    stream.writeBytes("ab", 2);
    // Reserving counts the 40 bytes as data at once, so the size is 42, but leaves the position at
    // 2. The caller fills them through data() and cuts off what it did not use.
    EXPECT_EQ(stream.reserveForDirectWrite(40), 40);
    EXPECT_EQ(stream.position(), 2);
    EXPECT_EQ(stream.size(), 42);
    EXPECT_GE(stream.capacity(), 42);
    for (int i = 0; i < 40; ++i)
    {
        stream.data()[2 + i] = static_cast<unsigned char>('A' + i % 26);
    }
    // Keeps the first 2 bytes and 10 of the 40 filled ones, A to J.
    EXPECT_TRUE(stream.truncate(12));
    EXPECT_EQ(bytesOf(stream), "abABCDEFGHIJ");
    EXPECT_EQ(stream.reserveForDirectWrite(0), 0);

    // Moves to the end so that the three zeros are appended: 12 + 3 = 15.
    stream.seek(0, StreamBase::END);
    EXPECT_EQ(stream.fillZeros(3), 3);
    EXPECT_EQ(bytesOf(stream), std::string("abABCDEFGHIJ\0\0\0", 15));
    EXPECT_EQ(stream.size(), 15);
}

TEST(MemoryStreamTest, ClearAndCapacity)
{
    Stream stream = streamOf("0123456789");
    stream.clear(100);
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.position(), 0);
    // The capacity given to clear() is taken as it is, not rounded up to a power of two.
    EXPECT_EQ(stream.capacity(), 100);
    stream.writeBytes("0123456789", 10);
    EXPECT_TRUE(stream.setCapacity(4)); // raised to 16, the data still fits
    EXPECT_EQ(stream.capacity(), 16);
    EXPECT_EQ(stream.size(), 10);
    EXPECT_EQ(stream.position(), 10);
    EXPECT_EQ(stream.getName(), "stream");
}

// The source is shared by the cases and starts at 4 once. A copy that moved it would change the
// result of the next case.
TEST(MemoryStreamTest, CopiesLeaveTheSourcePosition)
{
    Stream source = streamOf("0123456789");
    source.seek(4, StreamBase::START);
    StreamBase& anySource = source;

    struct Case
    {
        const char* what;
        int (*copy)(Stream& target, Stream& source);
        std::string expected;
    };
    // The casts to StreamBase choose the overload for general streams. In the last row the
    // qualified StreamBase::writeFrom also bypasses any override in Stream, so the base class's
    // own copy runs. A count of 99 is cut to the 6 bytes left.
    const Case cases[] = {
        {"memory", [](Stream& t, Stream& s) { return t.writeFrom(s); }, "456789"},
        {"memory, count", [](Stream& t, Stream& s) { return t.writeFrom(s, 3); }, "456"},
        {"memory, count past end", [](Stream& t, Stream& s) { return t.writeFrom(s, 99); }, "456789"},
        {"any", [](Stream& t, Stream& s) { return t.writeFrom(static_cast<StreamBase&>(s)); }, "456789"},
        {"any, count", [](Stream& t, Stream& s) { return t.writeFrom(static_cast<StreamBase&>(s), 2); }, "45"},
        {"base class, any",
         [](Stream& t, Stream& s)
         { return static_cast<StreamBase&>(t).StreamBase::writeFrom(static_cast<StreamBase&>(s), 5); },
         "45678"},
    };
    for (const Case& c : cases)
    {
        Stream target(16);
        // These two bytes show that a copy is written at the target's position and leaves what
        // stands before it.
        target.writeBytes("><", 2);
        int copied = c.copy(target, source);
        EXPECT_EQ(copied, static_cast<int>(c.expected.size())) << c.what;
        EXPECT_EQ(bytesOf(target), "><" + c.expected) << c.what;
        EXPECT_EQ(target.position(), 2 + copied) << c.what;
        EXPECT_EQ(target.size(), 2 + copied) << c.what;
        EXPECT_EQ(anySource.position(), 4) << c.what;
    }
    Stream target(16);
    EXPECT_EQ(target.writeFrom(source, 0), 0);
    EXPECT_EQ(target.writeFrom(static_cast<StreamBase&>(source), -3), 0);
    EXPECT_EQ(target.size(), 0);
}

// The four bytes from position 2 are written over themselves, so the data stays the same. Unlike a
// copy between two streams, the position does move, to 6, because the stream is also the target.
TEST(MemoryStreamTest, CopyIntoItself)
{
    Stream stream = streamOf("abcdef");
    stream.seek(2, StreamBase::START);
    EXPECT_EQ(stream.writeFrom(stream), 4);
    EXPECT_EQ(bytesOf(stream), "abcdef");
    EXPECT_EQ(stream.position(), 6);
}

} // namespace
