// The process-wide random generator.
#pragma once

#include <atomic>

namespace stratum
{

namespace detail
{
extern std::atomic<unsigned int> randState;
} // namespace detail

// 0 to 32767, the sequence of the runtime library's rand() on the platform the games were made on (a seed gives
// the same numbers there and here). Inline and lock-free: particles draw two numbers per particle and step.
// Draws from several threads may repeat a number but never race.
inline int rand15()
{
    const unsigned int next = detail::randState.load(std::memory_order_relaxed) * 214013u + 2531011u;
    detail::randState.store(next, std::memory_order_relaxed);
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

void seedRand15(unsigned int seed);

} // namespace stratum
