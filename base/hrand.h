// The process-wide random generator.
#pragma once

#include <atomic>

namespace stratum
{

namespace detail
{
extern std::atomic<unsigned int> randState;
} // namespace detail

// 0 to 32767 from a 32-bit linear congruential generator (x 214013 + 2531011, bits 16 to 30), so a seed gives the
// same sequence on every machine. Inline and lock-free: particles draw two numbers per particle and step. Draws
// from several threads may repeat a number but never race.
inline int rand15()
{
    const unsigned int next = detail::randState.load(std::memory_order_relaxed) * 214013u + 2531011u;
    detail::randState.store(next, std::memory_order_relaxed);
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

void seedRand15(unsigned int seed);

} // namespace stratum
