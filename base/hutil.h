// Shared numeric helpers, environment lookup and the CRC-32 checksum.
#pragma once

#include <cstdint>

#include "base/hstring.h"

namespace stratum
{

// Remainder of a / b through fmod on doubles; the sign follows a.
float floatMod(float a, float b);
// Largest whole number not above x.
float floorFloat(float x);
// Smallest whole number not below x.
int ceilInt(float x);
// Halves round up, negative ones too: -2.5 gives -2.
int roundInt(float x);
// a when a > b, else b (so b when either is NaN).
float max(float a, float b);
// 1 above zero, -1 below, else 0 (NaN too).
float sign(float x);

// The variable's value as UTF-8; '' when it is not set.
String getEnv(const String& name);

// Counts itself in the given counter while it lives: code deeper in the stack asks the counter whether a caller
// still holds something it must not pull away.
class ScopeCount
{
public:
    explicit ScopeCount(int& counter);
    ~ScopeCount();
    ScopeCount(const ScopeCount&) = delete;
    ScopeCount& operator=(const ScopeCount&) = delete;

private:
    int& counter;
};

// CRC-32 (ISO-HDLC, as zlib and PNG compute it) of size bytes; safe to call from any thread.
uint32_t crc32(const unsigned char* data, unsigned int size);

} // namespace stratum
