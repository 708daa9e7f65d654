/*
 * Holds the one generator state that all draws share; it starts at 1 until seeded.
 */
#include "base/hrand.h"

namespace stratum
{

namespace detail
{
std::atomic<unsigned int> randState{1};
} // namespace detail

void seedRand15(unsigned int seed)
{
    detail::randState.store(seed, std::memory_order_relaxed);
}

} // namespace stratum
