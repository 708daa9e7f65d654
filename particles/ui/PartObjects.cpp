/*
 * Ties ui objects to parts of a live particle system by name. A Space object finds its System
 * object in the dataset and then the particle space inside it, which it updates and draws; an
 * Emitter object finds its Space object and then the particle emitter, which it moves, turns and
 * scales with itself. Links between ui objects run both ways: the target lists those referring to
 * it, so it can make them let go before it dies. The particle pointers are only borrowed and must
 * be dropped before the system that owns them is deleted.
 */
#include "particles/ui/PartObjects.h"

#include "base/hlog.h"
#include "particles/Emitter.h"
#include "particles/Space.h"
#include "particles/System.h"
#include "particles/ui/ParticleObjects.h"
#include "particles/ui/lumenuiparticle.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/PropertyDescription.h"

namespace lumenuiparticle
{

namespace
{

// Combines the object's own flag with the derived state of its parent, so a disabled ancestor
// counts as well; a root object depends on its own flag alone.
bool enabledInTree(const lumenui::Object* object)
{
    return object->isEnabled() && (object->getParent() == nullptr || object->getParent()->isDerivedEnabled());
}

} // namespace

Space::Space(const stratum::String& name) : lumenui::Object(name)
{
    setDebugColor(lumen::Color(255, 127, 255, 32));
}

// The list of Emitter objects is not copied: they stay registered with the original, and the copy
// joins a System object at its own first update.
Space::Space(const Space& other)
    : lumenui::Object(other), systemObjectName(other.systemObjectName), spaceName(other.spaceName)
{
}

Space::~Space()
{
    Space::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void Space::_onRetired()
{
    _detachFromSystemObject();
    // A copy: each Emitter object removes itself from emitterObjects as it lets go.
    const harray<Emitter*> referring = emitterObjects;
    for (Emitter* emitterObject : referring)
    {
        emitterObject->_detachFromSpaceObject();
    }
}

lumenui::Object* Space::createInstance(const stratum::String& name)
{
    return new Space(name);
}

Space* Space::clone() const
{
    return new Space(*this);
}

stratum::String Space::getClassName() const
{
    return "lumenuiparticle.Space";
}

harray<lumenui::PropertyDescription> Space::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own = {
        lumenui::PropertyDescription("system_object", lumenui::PropertyDescription::STRING),
        lumenui::PropertyDescription("space", lumenui::PropertyDescription::STRING)};
    return lumenui::Object::getPropertyDescriptions() + own;
}

stratum::String Space::getProperty(const stratum::String& name)
{
    if (name == "system_object")
    {
        return systemObjectName;
    }
    if (name == "space")
    {
        return spaceName;
    }
    return lumenui::Object::getProperty(name);
}

// Only the name is stored. The old target stays linked until the next update notices that its name
// no longer matches.
bool Space::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "system_object")
    {
        systemObjectName = value;
        return true;
    }
    if (name == "space")
    {
        spaceName = value;
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

void Space::notifyEvent(const stratum::String& type, lumenui::EventArgs*)
{
    if (type == lumenui::Event::Resized && space != nullptr)
    {
        resizeEmitters(space->getEmitters(), getWidth(), getHeight());
    }
}

// Undoes both directions of the link: this object leaves the System object's list, then forgets it
// and every pointer into its particle system.
void Space::_detachFromSystemObject()
{
    if (systemObject != nullptr)
    {
        systemObject->spaceObjects.removeAll(this);
    }
    systemObject = nullptr;
    _dropParticleSpace();
}

// The emitters belong to the same particle system as the space, so their pointers have to go with
// it. The Emitter objects stay registered here and keep their names, so the next update can find
// the emitters again. The list itself is not changed, so it can be walked directly.
void Space::_dropParticleSpace()
{
    space = nullptr;
    for (Emitter* emitterObject : emitterObjects)
    {
        emitterObject->_dropEmitter();
    }
}

// Keeps a link whose target still bears the wanted name; otherwise lets go of the old target
// before looking for the new one, so this object is never in two lists. Leaving the dataset also
// ends the link.
void Space::_resolveSystemObject()
{
    lumenui::Dataset* dataset = getDataset();
    if (dataset == nullptr)
    {
        _detachFromSystemObject();
        return;
    }
    if (systemObject != nullptr && systemObject->getName() == systemObjectName)
    {
        return;
    }
    _detachFromSystemObject();
    if (systemObjectName == "")
    {
        return;
    }
    // The cast gives null for a missing object as well as for one of another class, so both end in
    // the warning below.
    System* found = dynamic_cast<System*>(dataset->tryGetObject(systemObjectName));
    if (found != nullptr)
    {
        systemObject = found;
        found->spaceObjects.add(this);
        return;
    }
    stratum::Log::warningFormatted(logTag, "Space '%s': referenced object '%s' not a subclass of System!",
                                   getName().c_str(), systemObjectName.c_str());
    // Clearing the names stops the lookup and its warning from repeating at every update; the
    // properties must be set again to retry.
    systemObjectName = "";
    spaceName = "";
}

void Space::_resolveSpace()
{
    if (systemObject == nullptr)
    {
        space = nullptr;
        return;
    }
    if (space != nullptr && space->getName() == spaceName)
    {
        return;
    }
    space = nullptr;
    // A System object whose particle system is not loaded is no error: the name is kept and tried
    // again at the next update. Only a loaded system that lacks the space leads to the warning and
    // a cleared name.
    if (spaceName == "" || systemObject->getSystem() == nullptr)
    {
        return;
    }
    space = systemObject->getSystem()->getSpace(spaceName);
    if (space == nullptr)
    {
        stratum::Log::warningFormatted(logTag, "Space '%s': cannot find space '%s' in System '%s'!", getName().c_str(),
                                       spaceName.c_str(), systemObject->getName().c_str());
        spaceName = "";
    }
}

// The order matters: the System object is needed to find the space, and the emitters are resolved
// before the space advances, so a newly found emitter is already in place for that step.
void Space::update(float timeDelta)
{
    _resolveSystemObject();
    _resolveSpace();
    const harray<Emitter*> referring = emitterObjects;
    for (Emitter* emitterObject : referring)
    {
        emitterObject->_resolveEmitterFor(this);
    }
    if (space != nullptr)
    {
        space->setEnabled(enabledInTree(this));
        space->update(timeDelta);
    }
    lumenui::Object::update(timeDelta);
}

void Space::_draw()
{
    if (space != nullptr)
    {
        space->setVisible(isVisible() && getAlpha() > 0);
        // The centre of the object's rectangle is the origin for the particles, which is why
        // Emitter::_synchronise subtracts half the rectangle's size.
        space->draw(getDrawColor(), getDrawRect().getCenter());
        lumen::mainRenderSystem->setTextureBlendMode(lumen::BlendMode::Default);
    }
}

Emitter::Emitter(const stratum::String& name) : lumenui::Object(name)
{
    setDebugColor(lumen::Color(191, 255, 127, 32));
}

Emitter::Emitter(const Emitter& other)
    : lumenui::Object(other), spaceObjectName(other.spaceObjectName), emitterName(other.emitterName),
      initialPosition(other.initialPosition), initialAngle(other.initialAngle), emitterPosition(other.emitterPosition),
      minDirection(other.minDirection), maxDirection(other.maxDirection), minSize(other.minSize), maxSize(other.maxSize)
{
}

Emitter::~Emitter()
{
    Emitter::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void Emitter::_onRetired()
{
    _detachFromSpaceObject();
}

lumenui::Object* Emitter::createInstance(const stratum::String& name)
{
    return new Emitter(name);
}

Emitter* Emitter::clone() const
{
    return new Emitter(*this);
}

stratum::String Emitter::getClassName() const
{
    return "lumenuiparticle.Emitter";
}

harray<lumenui::PropertyDescription> Emitter::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own = {
        lumenui::PropertyDescription("space_object", lumenui::PropertyDescription::STRING),
        lumenui::PropertyDescription("emitter", lumenui::PropertyDescription::STRING)};
    return lumenui::Object::getPropertyDescriptions() + own;
}

stratum::String Emitter::getProperty(const stratum::String& name)
{
    if (name == "space_object")
    {
        return spaceObjectName;
    }
    if (name == "emitter")
    {
        return emitterName;
    }
    return lumenui::Object::getProperty(name);
}

bool Emitter::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "space_object")
    {
        spaceObjectName = value;
        return true;
    }
    if (name == "emitter")
    {
        emitterName = value;
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

void Emitter::notifyEvent(const stratum::String& type, lumenui::EventArgs*)
{
    // Passes the change on at once instead of leaving it to the next update.
    if (type == lumenui::Event::EnabledChanged && emitter != nullptr)
    {
        emitter->setEnabled(enabledInTree(this));
    }
}

// Leaves the Space object's list as well as clearing the pointers; otherwise that list would keep
// a pointer to this object after its destruction.
void Emitter::_detachFromSpaceObject()
{
    if (spaceObject != nullptr)
    {
        spaceObject->emitterObjects.removeAll(this);
    }
    spaceObject = nullptr;
    emitter = nullptr;
}

// Follows the same steps as Space::_resolveSystemObject: keep a matching link, else detach, look
// up and register, and clear both names after a failed lookup so that the warning appears once.
void Emitter::_resolveSpaceObject()
{
    lumenui::Dataset* dataset = getDataset();
    if (dataset == nullptr)
    {
        _detachFromSpaceObject();
        return;
    }
    if (spaceObject != nullptr && spaceObject->getName() == spaceObjectName)
    {
        return;
    }
    _detachFromSpaceObject();
    if (spaceObjectName == "")
    {
        return;
    }
    Space* found = dynamic_cast<Space*>(dataset->tryGetObject(spaceObjectName));
    if (found != nullptr)
    {
        spaceObject = found;
        found->emitterObjects.add(this);
        return;
    }
    stratum::Log::warningFormatted(logTag, "Emitter '%s': referenced object '%s' not a subclass of Space!",
                                   getName().c_str(), spaceObjectName.c_str());
    spaceObjectName = "";
    emitterName = "";
}

// Does nothing unless the caller is the Space object this one is currently linked to.
void Emitter::_resolveEmitterFor(Space* caller)
{
    if (caller == spaceObject)
    {
        _resolveEmitter();
    }
}

// Finds the emitter once and captures its starting state, from which _synchronise later works. An
// emitter that still bears the wanted name returns early, so the captured values are not
// overwritten at each update.
void Emitter::_resolveEmitter()
{
    if (spaceObject == nullptr)
    {
        emitter = nullptr;
        return;
    }
    if (emitter != nullptr && emitter->getName() == emitterName)
    {
        return;
    }
    emitter = nullptr;
    if (emitterName == "")
    {
        return;
    }
    System* systemObject = spaceObject->getSystemObject();
    // Not loaded yet: the name is kept for a later try, without a warning.
    if (systemObject == nullptr || systemObject->getSystem() == nullptr)
    {
        return;
    }
    emitter = systemObject->getSystem()->getEmitter(emitterName);
    if (emitter == nullptr)
    {
        stratum::Log::warningFormatted(logTag, "Emitter '%s': cannot find emitter '%s' in Space '%s'!",
                                       getName().c_str(), emitterName.c_str(), spaceObject->getName().c_str());
        // With the space name cleared too, the next _resolveSpaceObject detaches this object from
        // its Space object.
        spaceObjectName = "";
        emitterName = "";
        return;
    }
    // The pivot in the Space object's coordinates becomes the emitter's position before that
    // position is captured, and sizes are read after the resize, so the captured values include
    // both changes.
    initialPosition = spaceObject->transformToLocalSpace(getDerivedPivot());
    emitter->setPosition(planar::Vector3(initialPosition.x, initialPosition.y, 0.0f));
    resizeEmitter(emitter, getWidth(), getHeight());
    initialAngle = getDerivedAngle();
    emitterPosition = emitter->getPosition();
    minDirection = emitter->getMinDirection();
    maxDirection = emitter->getMaxDirection();
    minSize = emitter->getMinSize();
    maxSize = emitter->getMaxSize();
    _synchronise();
}

// Works from the captured values, not the emitter's current ones, so repeated calls do not add up.
// Needs both spaceObject and emitter to be set.
void Emitter::_synchronise()
{
    const planar::Vector2 p = spaceObject->transformToLocalSpace(getDerivedPivot());
    const planar::Vector2 half = spaceObject->getDrawRect().getSize() * 0.5f;
    // Turns a position measured from the rectangle's corner into one measured from its centre. In
    // a 200 by 100 space with the pivot captured at (150, 80) and not moved since, the offset is
    // (-100, -50) and the emitter lands at (50, 30).
    const planar::Vector2 offset = p - initialPosition - half;
    emitter->setPosition(emitterPosition + planar::Vector3(offset.x, offset.y, 0.0f));
    // The turn since capture with its sign reversed: an object turned from 0 to 90 gives -90. Only
    // x and y are rotated; z passes through unchanged.
    const float rotation = initialAngle - getDerivedAngle();
    const planar::Vector2 low = planar::Vector2(minDirection.x, minDirection.y).rotated(rotation);
    const planar::Vector2 high = planar::Vector2(maxDirection.x, maxDirection.y).rotated(rotation);
    emitter->setDirection(planar::Vector3(low.x, low.y, minDirection.z), planar::Vector3(high.x, high.y, maxDirection.z));
    // Relative to the Space object: an object scale of 3 in a space scaled by 2 gives 1.5, so a
    // captured size of 10 becomes 15.
    const planar::Vector2 scale = getDerivedScale() / spaceObject->getDerivedScale();
    emitter->setSize(minSize * scale, maxSize * scale);
}

// The Space object comes first because the emitter is looked up through it. This also registers
// the object, after which the Space object's update resolves the emitter too.
void Emitter::update(float timeDelta)
{
    _resolveSpaceObject();
    _resolveEmitter();
    if (emitter != nullptr)
    {
        emitter->setEnabled(enabledInTree(this));
    }
    lumenui::Object::update(timeDelta);
}

// Paints nothing itself; it brings the emitter in line with the object's current pivot, angle and
// scale.
void Emitter::_draw()
{
    if (spaceObject != nullptr && emitter != nullptr)
    {
        _synchronise();
    }
}

} // namespace lumenuiparticle
