// lumenparticle::Space: the simulation unit of a system; owns its emitters and their particles and applies its
// affectors to them in fixed or variable steps.
#pragma once

#include <vector>

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"
#include "particles/ActiveObject.h"
#include "platform/Color.h"

namespace lumenparticle
{
class Emitter;
class Particle;
class System;

class Space : public SpaceObject, public AffectorContainer
{
public:
    // Steps of one update are capped so that a tiny fixed step cannot stall a frame; the backlog is dropped.
    static constexpr int kMaxStepsPerUpdate = 1000;
    // Longer pre-updates are cut to this many seconds, with a warning.
    static constexpr float kMaxPreUpdate = 60.0f;
    // The most particles all spaces of the process hold together (living ones, and dead ones not yet dropped):
    // two systems at their own bound (System::kMaxLiving) fit; forty, 2.6 million particles, stalled every frame.
    static constexpr int kMaxHeldEverywhere = 2 * 65536;
    // The particles all spaces hold now.
    static int heldEverywhere();

    explicit Space(const stratum::String& name = "");
    // Properties and the pre-update flag only: no emitters, particles, affectors or system.
    Space(const Space& other);
    // Deletes the emitters and the particles; affectors belong to the system.
    ~Space() override;

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    bool setProperty(const stratum::String& name, const stratum::String& value);

    void update(float timeDelta);
    // Removes every particle, restarts the emitters and makes the next update run the pre-update again.
    void reset();
    void draw(const lumen::Color& color, const planar::Vector2& offset);
    // Called by an emitter that has just stored a new particle in pendingParticle.
    void _addNewParticle(float timeOffset);
    // How many of the particles the emitter wants it may make under its system's bound and kMaxHeldEverywhere; the
    // system warns once when its bound cuts, the space once when the bound on all cuts.
    int _allowed(const Emitter& emitter, int wanted);

    harray<Emitter*> getEmitters() const { return emitters; }
    // For the loader and the system's copy: the space takes ownership.
    void addEmitter(Emitter* emitter);
    void addAffector(Affector* affector);
    const harray<Particle*>& getParticles() const { return particles; }
    System* getSystem() const { return system; }
    void setSystem(System* value) { system = value; }
    float getPreUpdate() const { return preUpdate; }
    float getFixedTimeStep() const { return fixedTimeStep; }
    const planar::Vector3& getUp() const { return up; }
    int getAlive() const { return alive; }
    bool isPreUpdated() const { return preUpdated; }
    float getTimeAccumulator() const { return timeAccumulator; }

    Particle* pendingParticle = nullptr;

protected:
    void _updateStep(float timeDelta);
    void _moveParticles(float timeDelta);
    void _runPreUpdate();
    void _applyAffectors(Particle* particle, float timeDelta);
    void _planStep();
    void _runEmitters(float timeDelta);
    // Deletes every dead particle, after each emitter has let go of its own.
    void _dropDead();

    float preUpdate = 0.0f;
    float fixedTimeStep = 0.0f;
    planar::Vector3 up = planar::Vector3(0.0f, 1.0f, 0.0f);
    System* system = nullptr;
    harray<Emitter*> emitters;
    harray<Particle*> particles;
    int alive = 0;
    bool preUpdated = false;
    bool fullEverywhereReported = false;
    planar::Vector3 movement;
    float timeAccumulator = 0.0f;

private:
    // The affectors of one step with the built-in kinds the step runs inline; Other goes through update.
    enum class Kind : unsigned char
    {
        Other,
        Rotator,
        LinearForce,
        ColorChanger,
        Scaler,
        Resizer,
        ColorChangerTimed,
        ScalerTimed,
        ResizerTimed,
    };
    struct Planned
    {
        Affector* affector;
        Kind kind;
    };
    std::vector<Planned> plan;
    std::vector<int> living; // per emitter, counted in the step's walk
    bool uncounted = false;  // a living particle the walk could not give to an emitter
};

} // namespace lumenparticle
