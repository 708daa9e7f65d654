#include "particles/Space.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>

#include "base/hlog.h"
#include "particles/Affector.h"
#include "particles/Emitter.h"
#include "particles/Particle.h"
#include "particles/System.h"
#include "particles/affectors/Changers.h"
#include "particles/affectors/Forces.h"
#include "particles/affectors/TimedAffectors.h"
#include "particles/lumenparticle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{

namespace
{

// Spaces may be updated on more than one thread; the count is all they share.
std::atomic<int> held{0};

} // namespace

int Space::heldEverywhere()
{
    return held.load(std::memory_order_relaxed);
}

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
    held.fetch_sub(particles.size(), std::memory_order_relaxed);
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
    emitter->_setSlot(emitters.size() - 1);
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

void Space::_planStep()
{
    // Only the exact classes: a subclass may override update.
    struct Known
    {
        const std::type_info& type;
        Kind kind;
    };
    static const Known known[] = {
        {typeid(Affectors::Rotator), Kind::Rotator},
        {typeid(Affectors::LinearForce), Kind::LinearForce},
        {typeid(Affectors::ColorChanger), Kind::ColorChanger},
        {typeid(Affectors::Scaler), Kind::Scaler},
        {typeid(Affectors::Resizer), Kind::Resizer},
        {typeid(Affectors::ColorChangerTimed), Kind::ColorChangerTimed},
        {typeid(Affectors::ScalerTimed), Kind::ScalerTimed},
        {typeid(Affectors::ResizerTimed), Kind::ResizerTimed},
    };
    plan.clear();
    for (Affector* affector : affectors)
    {
        const std::type_info& type = typeid(*affector);
        Kind kind = Kind::Other;
        for (const Known& entry : known)
        {
            if (type == entry.type)
            {
                kind = entry.kind;
                break;
            }
        }
        plan.push_back(Planned{affector, kind});
    }
}

// The walk of _updateStep's second step with the built-in affectors run inline and the generator held in a
// register; the same results and the same random numbers in the same order as calling every affector's update
// (particle by particle, affector by affector). Other affectors get the generator back around their call, as
// they may draw from it or run scripts that do.
void Space::_moveParticles(float timeDelta)
{
    alive = 0;
    _planStep();
    living.assign(static_cast<std::size_t>(emitters.size()), 0);
    uncounted = false;
    const int slots = emitters.size();
    int* const livingBySlot = living.data();
    const Planned* const steps = plan.data();
    const int stepCount = static_cast<int>(plan.size());
    bool spaceGiven = false;
    stratum::Rand15Run random;
    const auto draw = [&random] { return random.next(); };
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
        ++alive;
        if (!spaceGiven)
        {
            // An affector can be shared by several spaces; it learns its caller with its first particle.
            for (int k = 0; k < stepCount; ++k)
            {
                steps[k].affector->space = this;
            }
            spaceGiven = true;
        }
        const int slot = particle->emitterSlot;
        if (slot >= 0 && slot < slots)
        {
            ++livingBySlot[slot];
        }
        else
        {
            uncounted = true;
        }
        movement = planar::Vector3();
        // The relative age, worked out once for the curves and changers: the built-in affectors do not change
        // timer or life, others might.
        float age = 0.0f;
        bool aged = false;
        const auto ageOf = [&] {
            if (!aged)
            {
                age = relativeAge(particle);
                aged = true;
            }
            return age;
        };
        for (int k = 0; k < stepCount; ++k)
        {
            Affector* affector = steps[k].affector;
            switch (steps[k].kind)
            {
            case Kind::Rotator:
                static_cast<const Affectors::Rotator*>(affector)->apply(particle, timeDelta, draw);
                break;
            case Kind::LinearForce:
                static_cast<const Affectors::LinearForce*>(affector)->apply(particle, timeDelta, draw);
                break;
            case Kind::ColorChanger:
                static_cast<const Affectors::ColorChanger*>(affector)->applyAt(particle, ageOf());
                break;
            case Kind::Scaler:
                static_cast<const Affectors::Scaler*>(affector)->applyAt(particle, ageOf());
                break;
            case Kind::Resizer:
                static_cast<const Affectors::Resizer*>(affector)->applyAt(particle, ageOf());
                break;
            case Kind::ColorChangerTimed:
                static_cast<const Affectors::ColorChangerTimed*>(affector)->applyAt(particle, ageOf());
                break;
            case Kind::ScalerTimed:
                static_cast<const Affectors::ScalerTimed*>(affector)->applyAt(particle, ageOf());
                break;
            case Kind::ResizerTimed:
                static_cast<const Affectors::ResizerTimed*>(affector)->applyAt(particle, ageOf());
                break;
            case Kind::Other:
                random.release();
                affector->space = this;
                affector->update(particle, timeDelta, movement);
                random.reload();
                aged = false;
                break;
            }
        }
        // By components: the vector operators are calls into another library, and this runs per particle and step.
        particle->position.x += movement.x + particle->direction.x * timeDelta;
        particle->position.y += movement.y + particle->direction.y * timeDelta;
        particle->position.z += movement.z + particle->direction.z * timeDelta;
    }
    random.release();
    _runEmitters(timeDelta);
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
        held.fetch_sub(dead, std::memory_order_relaxed);
    }
    // Dead particles behind a living one are skipped by the steps and the drawing; a long-lived particle ahead
    // of them would keep them for ever, so once they outnumber the living ones they go in one pass.
    if (particles.size() - alive > alive)
    {
        _dropDead();
    }
}

void Space::_dropDead()
{
    for (Emitter* emitter : emitters)
    {
        emitter->dropDead();
    }
    auto kept = std::remove_if(particles.begin(), particles.end(), [](Particle* particle) {
        if (particle->isAlive())
        {
            return false;
        }
        delete particle;
        return true;
    });
    held.fetch_sub(static_cast<int>(particles.end() - kept), std::memory_order_relaxed);
    particles.erase(kept, particles.end());
}

void Space::_runEmitters(float timeDelta)
{
    // The walk's counts hold for an emitter that got its place here and while no living particle went
    // uncounted; otherwise the emitter counts its own list.
    const bool counted = !uncounted && static_cast<int>(living.size()) == emitters.size();
    for (int k = 0; k < emitters.size(); ++k)
    {
        Emitter* emitter = emitters[k];
        if (counted && emitter->_getSlot() == k)
        {
            emitter->_update(timeDelta, living[static_cast<std::size_t>(k)]);
        }
        else
        {
            emitter->update(timeDelta);
        }
    }
}

int Space::_allowed(const Emitter& emitter, int wanted)
{
    int allowed = wanted;
    if (system != nullptr)
    {
        const int room = system->_room();
        if (room < allowed)
        {
            system->_reportFull(emitter);
            allowed = room;
        }
    }
    const int roomEverywhere = std::max(kMaxHeldEverywhere - heldEverywhere(), 0);
    if (roomEverywhere < allowed)
    {
        if (!fullEverywhereReported)
        {
            fullEverywhereReported = true;
            stratum::Log::warningFormatted(logTag,
                                           "All particle systems together hold at most %d particles; emitter '%s' "
                                           "of system '%s' (%s) makes no more until some die",
                                           kMaxHeldEverywhere, emitter.getName().c_str(),
                                           system != nullptr ? system->getName().c_str() : "",
                                           system != nullptr ? system->getFilename().c_str() : "no file");
        }
        allowed = roomEverywhere;
    }
    return allowed;
}

void Space::_addNewParticle(float timeOffset)
{
    particles.add(pendingParticle);
    held.fetch_add(1, std::memory_order_relaxed);
    ++alive;
    _applyAffectors(pendingParticle, timeOffset);
}

void Space::reset()
{
    for (Particle* particle : particles)
    {
        delete particle;
    }
    held.fetch_sub(particles.size(), std::memory_order_relaxed);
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
