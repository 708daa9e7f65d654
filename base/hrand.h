// The process-wide random generator.
#pragma once

#include <atomic>

namespace stratum
{

namespace detail
{
extern std::atomic<unsigned int> randState;

// One step of the 32-bit linear congruential generator: x 214013 + 2531011; the draw is bits 16 to 30.
inline int rand15Step(unsigned int& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}
} // namespace detail

// 0 to 32767 from a 32-bit linear congruential generator, so a seed gives the same sequence on every machine.
// Inline and lock-free: particles draw two numbers per particle and step. Draws from several threads may repeat
// a number but never race.
inline int rand15()
{
    unsigned int state = detail::randState.load(std::memory_order_relaxed);
    const int value = detail::rand15Step(state);
    detail::randState.store(state, std::memory_order_relaxed);
    return value;
}

// The generator's state held in a register through a tight loop on one thread: the same numbers as rand15()
// in the same order. Nothing else may draw between the constructor and release().
class Rand15Run
{
public:
    Rand15Run() : state(detail::randState.load(std::memory_order_relaxed)) {}
    Rand15Run(const Rand15Run&) = delete;
    Rand15Run& operator=(const Rand15Run&) = delete;

    int next() { return detail::rand15Step(state); }
    // Hands the state back so that others draw on from here.
    void release() { detail::randState.store(state, std::memory_order_relaxed); }
    // Takes the state again after others drew.
    void reload() { state = detail::randState.load(std::memory_order_relaxed); }

private:
    unsigned int state;
};

void seedRand15(unsigned int seed);

} // namespace stratum
