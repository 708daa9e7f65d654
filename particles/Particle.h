// lumenparticle::Particle: one particle's state, created by an emitter and owned by its space.
#pragma once

#include <cstddef>

#include "base/planar/Vector2.h"
#include "base/planar/Vector3.h"
#include "platform/Color.h"

namespace lumenparticle
{

class Particle
{
public:
    Particle() = default;
    virtual ~Particle() = default;

    float timer = 0.0f;
    float life = 1.0f;
    planar::Vector3 position;
    planar::Vector3 direction;
    planar::Vector2 size = planar::Vector2(1.0f, 1.0f);
    float scale = 1.0f;
    float angle = 0.0f;
    lumen::Color color = lumen::Color(255, 255, 255, 255);
    // The place of the emitter that made it in its space's list, -1 when unknown: the space's walk counts
    // each emitter's living particles, so emitters need not walk their lists again.
    int emitterSlot = -1;

    bool isAlive() const { return timer < life; }

    // Particles come from a pool of cache-line slots: a space walks thousands of them every step, and
    // malloc's scattered, header-padded chunks made that walk memory-bound.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);
};

} // namespace lumenparticle
