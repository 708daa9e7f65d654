// Shared numeric helpers, environment lookup and the CRC-32 checksum.
#include "base/hutil.h"

#include <array>
#include <cmath>
#include <limits>

#include "host/sys/Environment.h"

namespace stratum
{

namespace
{

// Values outside the int range are already whole numbers (or not numbers at all), so truncating them
// through an int would be undefined; callers treat them separately.
bool fitsInt(double x)
{
    return x > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
           x < static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
}

int saturateToInt(double x)
{
    if (std::isnan(x))
    {
        return 0;
    }
    return x < 0.0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

std::array<uint32_t, 256> buildCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t value = n;
        for (int round = 0; round < 8; ++round)
        {
            value = (value & 1u) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        }
        table[n] = value;
    }
    return table;
}

} // namespace

float floatMod(float a, float b)
{
    return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}

float floorFloat(float x)
{
    if (!fitsInt(x))
    {
        return x;
    }
    const int truncated = static_cast<int>(x);
    if (!(x > 0.0f) && x != static_cast<float>(truncated))
    {
        x -= 1.0f;
    }
    return static_cast<float>(static_cast<int>(x));
}

int ceilInt(float x)
{
    double y = x;
    if (!fitsInt(y))
    {
        return saturateToInt(y);
    }
    if (!(y < 0.0) && y != static_cast<double>(static_cast<int>(y)))
    {
        y += 1.0;
    }
    return fitsInt(y) ? static_cast<int>(y) : saturateToInt(y);
}

int roundInt(float x)
{
    double y = static_cast<double>(x) + 0.5;
    if (!fitsInt(y))
    {
        return saturateToInt(y);
    }
    if (!(y > 0.0) && y != static_cast<double>(static_cast<int>(y)))
    {
        y -= 1.0;
    }
    return fitsInt(y) ? static_cast<int>(y) : saturateToInt(y);
}

float max(float a, float b)
{
    return a > b ? a : b;
}

float sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

String getEnv(const String& name)
{
    // The environment holds UTF-8 bytes here, so no conversion is needed.
    const auto value = host::sys::environmentVariable(name.c_str());
    return value ? String(value->c_str()) : String();
}

uint32_t crc32(const unsigned char* data, unsigned int size)
{
    // Built once, on first use; the initialisation of a local static is thread-safe.
    static const std::array<uint32_t, 256> table = buildCrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned int i = 0; i < size; ++i)
    {
        crc = (crc >> 8) ^ table[(crc ^ data[i]) & 0xFFu];
    }
    return crc ^ 0xFFFFFFFFu;
}

ScopeCount::ScopeCount(int& counter) : counter(counter)
{
    ++counter;
}

ScopeCount::~ScopeCount()
{
    --counter;
}

} // namespace stratum
