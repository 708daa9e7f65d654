// lumenparticle::Particle: one particle's state, created by an emitter and owned by its space.
#pragma once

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

    bool isAlive() const { return timer < life; }
};

} // namespace lumenparticle
