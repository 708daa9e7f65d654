#include "particles/Space.h"

#include <cmath>

#include "base/hlog.h"
#include "particles/Affector.h"
#include "particles/Emitter.h"
#include "particles/Particle.h"
#include "particles/lumenparticle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{

Space::Space(const stratum::String& name) : SpaceObject(name, "Space") {}

Space::Space(const Space& other)
    : SpaceObject(other), AffectorContainer(), preUpdate(other.preUpdate), fixedTimeStep(other.fixedTimeStep),
      up(other.up), preUpdated(other.preUpdated)
{
}

Space::~Space()
{
    for (Emitter* emitter : emitters)
    {
        delete emitter;
    }
    for (Particle* particle : particles)
    {
        delete particle;
    }
}

harray<lumenui::PropertyDescription> Space::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        SpaceObject::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>({describe("pre_update", PropertyType::Float),
                                              describe("fixed_time_step", PropertyType::Float),
                                              describe("up", PropertyType::Vector3)});
    return own;
}

bool Space::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "pre_update")
    {
        preUpdate = readFloat(value);
        if (preUpdate > kMaxPreUpdate)
        {
            stratum::Log::warningFormatted(logTag, "Space '%s': pre_update %s is cut to %g seconds", name.c_str(),
                                           value.c_str(), static_cast<double>(kMaxPreUpdate));
            preUpdate = kMaxPreUpdate;
        }
        return true;
    }
    if (property == "fixed_time_step")
    {
        fixedTimeStep = readFloat(value);
        return true;
    }
    if (property == "up")
    {
        up = lumen::stringToVector3(value);
        return true;
    }
    return SpaceObject::setProperty(property, value);
}

void Space::addEmitter(Emitter* emitter)
{
    emitters.add(emitter);
    emitter->setSpace(this);
}

void Space::addAffector(Affector* affector)
{
    if (!affectors.contains(affector))
    {
        affectors.add(affector);
    }
}

void Space::update(float timeDelta)
{
    if (!enabled)
    {
        return;
    }
    if (fixedTimeStep <= 0.0f)
    {
        _updateStep(timeDelta);
        return;
    }
    const float total = timeDelta + timeAccumulator;
    float steps = std::trunc(total / fixedTimeStep);
    timeAccumulator = total - steps * fixedTimeStep;
    if (!(steps <= static_cast<float>(kMaxStepsPerUpdate)))
    {
        steps = static_cast<float>(kMaxStepsPerUpdate);
        timeAccumulator = 0.0f;
    }
    const int count = static_cast<int>(steps);
    for (int i = 0; i < count; ++i)
    {
        if (!preUpdated)
        {
            _runPreUpdate();
        }
        _moveParticles(fixedTimeStep);
    }
}

void Space::_updateStep(float timeDelta)
{
    if (!preUpdated)
    {
        _runPreUpdate();
    }
    _moveParticles(timeDelta);
}

void Space::_runPreUpdate()
{
    preUpdated = true;
    if (preUpdate <= 0.0f)
    {
        return;
    }
    const int calls = static_cast<int>(preUpdate * 10.0f);
    for (int i = 0; i < calls; ++i)
    {
        update(0.05f);
    }
    const double rest = std::fmod(static_cast<double>(preUpdate), static_cast<double>(0.05f));
    if (rest > 0.0)
    {
        update(static_cast<float>(rest));
    }
}

void Space::_applyAffectors(Particle* particle, float timeDelta)
{
    movement = planar::Vector3();
    for (Affector* affector : affectors)
    {
        affector->space = this; // an affector can be shared by several spaces
        affector->update(particle, timeDelta, movement);
    }
    // By components: the vector operators are calls into another library, and this runs per particle and step.
    particle->position.x += movement.x + particle->direction.x * timeDelta;
    particle->position.y += movement.y + particle->direction.y * timeDelta;
    particle->position.z += movement.z + particle->direction.z * timeDelta;
}

void Space::_moveParticles(float timeDelta)
{
    alive = 0;
    // The particles are scattered over the pool in no order the hardware can guess: ask for the one a few
    // places ahead while this one is worked on.
    constexpr int kPrefetchAhead = 8;
    const int count = particles.size();
    Particle* const* list = particles.data();
    for (int i = 0; i < count; ++i)
    {
        if (i + kPrefetchAhead < count)
        {
            __builtin_prefetch(list[i + kPrefetchAhead], 1);
        }
        Particle* particle = list[i];
        particle->timer += timeDelta;
        if (!particle->isAlive())
        {
            continue;
        }
        _applyAffectors(particle, timeDelta);
        ++alive;
    }
    for (Emitter* emitter : emitters)
    {
        emitter->update(timeDelta);
    }
    // A particle born dead (life 0 or less) can join the leading dead run after its emitter pruned its list;
    // each emitter lets go of that run before the particles are deleted.
    for (Emitter* emitter : emitters)
    {
        emitter->pruneDead();
    }
    int dead = 0;
    while (dead < particles.size() && !particles[dead]->isAlive())
    {
        delete particles[dead];
        ++dead;
    }
    if (dead > 0)
    {
        particles.erase(particles.begin(), particles.begin() + dead);
    }
}

void Space::_addNewParticle(float timeOffset)
{
    particles.add(pendingParticle);
    ++alive;
    _applyAffectors(pendingParticle, timeOffset);
}

void Space::reset()
{
    for (Particle* particle : particles)
    {
        delete particle;
    }
    particles.clear();
    alive = 0;
    preUpdated = false;
    for (Emitter* emitter : emitters)
    {
        emitter->restart();
    }
}

void Space::draw(const lumen::Color& color, const planar::Vector2& offset)
{
    if (!visible || color.a == 0)
    {
        return;
    }
    const bool white = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    for (Emitter* emitter : emitters)
    {
        if (white)
        {
            emitter->draw(offset);
        }
        else
        {
            emitter->draw(color, offset);
        }
    }
}

} // namespace lumenparticle
