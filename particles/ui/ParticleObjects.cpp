/*
 * Hosts particle systems inside ui objects. Base turns a filename or filepath into a system of its
 * own, reacting to its properties through notifyEvent, and keeps the emitters fitted to the
 * object's size. Particle updates and draws the whole system itself. With System, the Space
 * objects that refer to it update and draw single spaces, so it must make them drop their borrowed
 * pointers before the particle system is destroyed or reset, or the object dies.
 */
#include "particles/ui/ParticleObjects.h"

#include "base/hdir.h"
#include "particles/Space.h"
#include "particles/System.h"
#include "particles/lumenparticle.h"
#include "particles/ui/PartObjects.h"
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
// Sent by setProperty to the object itself, so that loading and destroying are decided in
// notifyEvent.
const char* const SETTINGS_CHANGED = "SettingsChanged";
} // namespace

Base::Base(const stratum::String& name) : lumenui::Object(name) {}

Base::Base(const Base& other)
    : lumenui::Object(other), filename(other.filename), filepath(other.filepath), alwaysEnabled(other.alwaysEnabled)
{
    // The copy gets a particle system of its own, made from the other object's current one without
    // going through the file or the prototype cache.
    if (other.system != nullptr)
    {
        system = std::make_unique<lumenparticle::System>(*other.system);
    }
}

Base::~Base() = default;

Base* Base::clone() const
{
    return new Base(*this);
}

stratum::String Base::getClassName() const
{
    return "lumenuiparticle.Base";
}

harray<lumenui::PropertyDescription> Base::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own = {
        lumenui::PropertyDescription("filename", lumenui::PropertyDescription::STRING),
        lumenui::PropertyDescription("filepath", lumenui::PropertyDescription::STRING),
        lumenui::PropertyDescription("always_enabled", lumenui::PropertyDescription::BOOL)};
    return lumenui::Object::getPropertyDescriptions() + own;
}

stratum::String Base::getProperty(const stratum::String& name)
{
    if (name == "filename")
    {
        return filename;
    }
    if (name == "filepath")
    {
        return filepath;
    }
    if (name == "always_enabled")
    {
        return alwaysEnabled ? "1" : "0";
    }
    return lumenui::Object::getProperty(name);
}

// filename and filepath exclude each other: setting one clears the other before the event is sent,
// so the one set last decides the path. Setting either to an empty string leaves both empty and
// destroys the system.
bool Base::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "filename")
    {
        filename = value;
        filepath = "";
        notifyEvent(SETTINGS_CHANGED, nullptr);
        return true;
    }
    if (name == "filepath")
    {
        filepath = value;
        filename = "";
        notifyEvent(SETTINGS_CHANGED, nullptr);
        return true;
    }
    if (name == "always_enabled")
    {
        alwaysEnabled = value.toBool();
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

void Base::notifyEvent(const stratum::String& type, lumenui::EventArgs*)
{
    if (type == lumenui::Event::Resized)
    {
        updateSystemSize();
    }
    else if (type == SETTINGS_CHANGED)
    {
        if (filename != "" || filepath != "")
        {
            loadSystem();
        }
        else
        {
            destroySystem();
        }
    }
}

void Base::destroySystem()
{
    system.reset();
}

void Base::resetSystem()
{
    if (system != nullptr)
    {
        for (lumenparticle::Space* space : system->getSpaces())
        {
            space->reset();
        }
    }
}

void Base::loadSystem()
{
    if (system != nullptr)
    {
        return;
    }
    stratum::String path = filepath;
    // A filepath is taken as it is, while a filename is looked for under the default path. With
    // default path fx, filename smoke.part and dataset folder ui, the result is ui/fx/smoke.part.
    if (path == "")
    {
        path = filename;
        const stratum::String defaultPath = getDefaultPath();
        if (defaultPath != "")
        {
            path = stratum::Path::join(defaultPath, filename, false);
        }
    }
    lumenui::Dataset* dataset = getDataset();
    // Without a dataset the path stays relative to the resources' folder.
    const stratum::String folder = dataset != nullptr ? dataset->getFilePath() : stratum::String();
    if (folder != "")
    {
        path = stratum::Path::join(folder, path, false);
    }
    // The name passed below is empty, so this path becomes the prototype's cache key; normalising
    // lets different spellings of one path share a prototype.
    path = stratum::Path::normalise(path);
    // The returned copy belongs to the caller, and the unique pointer takes it over. If loading
    // throws, the member is left untouched.
    system.reset(lumenparticle::loadSystem(path, ""));
    // Applies the object's present size, since a resize that came before loading found no system
    // to act on.
    updateSystemSize();
}

void Base::updateSystemSize()
{
    if (system != nullptr)
    {
        resizeEmitters(system->getEmitters(), getWidth(), getHeight());
    }
}

Particle::Particle(const stratum::String& name) : Base(name)
{
    setDebugColor(lumen::Color(191, 127, 255, 32));
}

Particle::~Particle() = default;

lumenui::Object* Particle::createInstance(const stratum::String& name)
{
    return new Particle(name);
}

Particle* Particle::clone() const
{
    return new Particle(*this);
}

stratum::String Particle::getClassName() const
{
    return "lumenuiparticle.Particle";
}

void Particle::update(float timeDelta)
{
    if (system != nullptr)
    {
        system->setEnabled(isEnabled() && (getParent() == nullptr || getParent()->isDerivedEnabled()));
        // While the object or an ancestor is disabled, the spaces are not advanced, so the
        // particles stand still instead of catching up later.
        if (system->isEnabled())
        {
            for (lumenparticle::Space* space : system->getSpaces())
            {
                space->update(timeDelta);
            }
        }
    }
    lumenui::Object::update(timeDelta);
}

void Particle::_draw()
{
    if (system != nullptr)
    {
        // An object with zero alpha or a hidden ancestor makes the system invisible too.
        system->setVisible(isVisible() && getAlpha() > 0 && (getParent() == nullptr || getParent()->isDerivedVisible()));
        system->draw(getDrawColor(), getDrawRect().getCenter());
        // Puts the blend mode back so that whatever is drawn next does not inherit one left by the
        // particles.
        lumen::mainRenderSystem->setTextureBlendMode(lumen::BlendMode::Default);
    }
}

System::System(const stratum::String& name) : Base(name) {}

// Space objects stay registered with the original; the copy starts with an empty list.
System::System(const System& other) : Base(other) {}

System::~System()
{
    // Runs before Base's members are destroyed, so the Space objects let go while the particle
    // system still exists.
    System::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void System::_onRetired()
{
    // Iterates over a copy because each Space object removes itself from spaceObjects while
    // detaching.
    const harray<Space*> referring = spaceObjects;
    for (Space* spaceObject : referring)
    {
        spaceObject->_detachFromSystemObject();
    }
}

lumenui::Object* System::createInstance(const stratum::String& name)
{
    return new System(name);
}

System* System::clone() const
{
    return new System(*this);
}

stratum::String System::getClassName() const
{
    return "lumenuiparticle.System";
}

// Drops only the pointers into the particle system. The Space objects stay linked to this object
// and look up their spaces by name again at their next update.
void System::_detachSpaceObjects()
{
    for (Space* spaceObject : spaceObjects)
    {
        spaceObject->_dropParticleSpace();
    }
}

void System::destroySystem()
{
    if (system != nullptr)
    {
        // Has to come before the system is deleted, or the Space and Emitter objects would keep
        // pointers into freed memory.
        _detachSpaceObjects();
    }
    Base::destroySystem();
}

void System::resetSystem()
{
    if (system != nullptr)
    {
        _detachSpaceObjects();
    }
    Base::resetSystem();
}

} // namespace lumenuiparticle
