// lumenuiparticle::Space and Emitter: place one space of a System object's particle system in the tree, and tie
// one of its emitters to an object's pivot, angle and scale. Both find their targets by name at each update.
#pragma once

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"
#include "base/planar/Vector3.h"
#include "ui/objects/Object.h"

namespace lumenparticle
{
class Emitter;
class Space;
} // namespace lumenparticle

namespace lumenuiparticle
{
class Emitter;
class System;

class Space : public lumenui::Object
{
public:
    explicit Space(const stratum::String& name);
    // Copies the names; references are looked up anew.
    Space(const Space& other);
    ~Space() override;
    void _onRetired() override;

    static lumenui::Object* createInstance(const stratum::String& name);
    Space* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    void update(float timeDelta) override;

    System* getSystemObject() const { return systemObject; }
    lumenparticle::Space* getSpace() const { return space; }
    const harray<Emitter*>& getEmitterObjects() const { return emitterObjects; }

    // For the System object that lets go of this one, and for Emitter objects joining and leaving.
    void _detachFromSystemObject();
    void _dropParticleSpace();
    harray<Emitter*> emitterObjects;

protected:
    void _draw() override;
    void _resolveSystemObject();
    void _resolveSpace();

    stratum::String systemObjectName;
    stratum::String spaceName;
    System* systemObject = nullptr;
    lumenparticle::Space* space = nullptr;
};

class Emitter : public lumenui::Object
{
public:
    explicit Emitter(const stratum::String& name);
    // Copies the names and the captured values; references are looked up anew.
    Emitter(const Emitter& other);
    ~Emitter() override;
    void _onRetired() override;

    static lumenui::Object* createInstance(const stratum::String& name);
    Emitter* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    void update(float timeDelta) override;

    Space* getSpaceObject() const { return spaceObject; }
    lumenparticle::Emitter* getEmitter() const { return emitter; }

    // For the Space object that lets go of this one.
    void _detachFromSpaceObject();
    void _dropEmitter() { emitter = nullptr; }
    // The Space object's update resolves the emitters of the Emitter objects referring to it.
    void _resolveEmitterFor(Space* caller);

protected:
    void _draw() override;
    void _resolveSpaceObject();
    void _resolveEmitter();
    void _synchronise();
    bool _derivedEnabled() const;

    stratum::String spaceObjectName;
    stratum::String emitterName;
    Space* spaceObject = nullptr;
    lumenparticle::Emitter* emitter = nullptr;
    planar::Vector2 initialPosition;
    float initialAngle = 0.0f;
    planar::Vector3 emitterPosition;
    planar::Vector3 minDirection;
    planar::Vector3 maxDirection;
    planar::Vector2 minSize;
    planar::Vector2 maxSize;
};

} // namespace lumenuiparticle
