// lumenuiparticle::Base and its two holders of a particle system: Particle, which updates and draws its system
// itself, and System, which lends its system's spaces and emitters to Space and Emitter objects.
#pragma once

#include <memory>

#include "base/hcontainer.h"
#include "ui/objects/Object.h"

namespace lumenparticle
{
class System;
}

namespace lumenuiparticle
{
class Space;

class Base : public lumenui::Object
{
public:
    explicit Base(const stratum::String& name);
    // Copies the file names and holds its own copy of the source's system.
    Base(const Base& other);
    ~Base() override;

    Base* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    // "filename" and "filepath" load the system at once (a loading error passes to the caller); setting both empty
    // destroys it.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // "Resized" sizes the emitters; "SettingsChanged" loads or destroys the system.
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;

    virtual void destroySystem();
    virtual void resetSystem();
    // Does nothing while a system is held: a new file name takes effect once the system was destroyed.
    virtual void loadSystem();
    virtual void updateSystemSize();

    lumenparticle::System* getSystem() const { return system.get(); }
    const stratum::String& getFilename() const { return filename; }
    const stratum::String& getFilepath() const { return filepath; }

protected:
    stratum::String filename;
    stratum::String filepath;
    bool alwaysEnabled = false;
    std::unique_ptr<lumenparticle::System> system;
};

class Particle : public Base
{
public:
    explicit Particle(const stratum::String& name);
    Particle(const Particle& other) = default;
    ~Particle() override;

    static lumenui::Object* createInstance(const stratum::String& name);
    Particle* clone() const override;
    stratum::String getClassName() const override;
    void update(float timeDelta) override;

protected:
    void _draw() override;
};

class System : public Base
{
public:
    explicit System(const stratum::String& name);
    // The copy starts with no Space objects referring to it.
    System(const System& other);
    // Every Space object referring to this one lets go of it.
    ~System() override;
    void _onRetired() override;

    static lumenui::Object* createInstance(const stratum::String& name);
    System* clone() const override;
    stratum::String getClassName() const override;
    void destroySystem() override;
    void resetSystem() override;

    const harray<Space*>& getSpaceObjects() const { return spaceObjects; }
    // Kept by the Space objects as they take and drop their reference.
    harray<Space*> spaceObjects;

protected:
    // The Space objects and their Emitter objects drop their particle space and emitters; they look them up
    // again by name at their next update.
    void _detachSpaceObjects();
};

} // namespace lumenuiparticle
