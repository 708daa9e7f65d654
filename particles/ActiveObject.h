// lumenparticle::ActiveObject, SpaceObject and AffectorContainer: the named, switchable bases of systems, spaces
// and emitters, and the affector list that systems and spaces carry.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Vector3.h"
#include "ui/PropertyDescription.h"

namespace lumenparticle
{
class Affector;

class ActiveObject
{
public:
    // An empty name becomes the class word and a running number (System1, Space2, ...).
    explicit ActiveObject(const stratum::String& name, const stratum::String& classWord = "ActiveObject");
    ActiveObject(const ActiveObject& other) = default;
    ActiveObject& operator=(const ActiveObject&) = delete;
    virtual ~ActiveObject();

    virtual harray<lumenui::PropertyDescription> getPropertyDescriptions() const;
    // Unknown names log a warning and return false.
    bool setProperty(const stratum::String& name, const stratum::String& value);

    const stratum::String& getName() const { return name; }
    void setName(const stratum::String& value) { name = value; }
    bool isVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool value) { enabled = value; }

protected:
    stratum::String name;
    bool visible = true;
    bool enabled = true;
};

class SpaceObject : public ActiveObject
{
public:
    explicit SpaceObject(const stratum::String& name, const stratum::String& classWord = "SpaceObject");
    SpaceObject(const SpaceObject& other) = default;

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    // "position" throws for a text that is not three numbers.
    bool setProperty(const stratum::String& name, const stratum::String& value);

    const planar::Vector3& getPosition() const { return position; }
    void setPosition(const planar::Vector3& value) { position = value; }

protected:
    planar::Vector3 position;
};

// Does not own its affectors: the system that read them from its file does.
class AffectorContainer
{
public:
    AffectorContainer() = default;
    AffectorContainer(const AffectorContainer&) = default;
    AffectorContainer& operator=(const AffectorContainer&) = delete;
    virtual ~AffectorContainer();

    // The first affector with that exact name, or null.
    Affector* getAffector(const stratum::String& name) const;
    const harray<Affector*>& getAffectors() const { return affectors; }

protected:
    harray<Affector*> affectors;
};

// The property type codes of the particle library (some differ from the UI framework's own).
namespace PropertyType
{
constexpr int Int = 0;
constexpr int Float = 1;
constexpr int Bool = 4;
constexpr int String = 5;
constexpr int Enum = 6;
constexpr int Vector2 = 8;
constexpr int Vector3 = 9;
constexpr int Color = 10;
constexpr int RangeFloat = 11;
constexpr int RangeVector2 = 12;
constexpr int RangeVector3 = 13;
constexpr int TimedColor = 14;
constexpr int TimedFloat = 15;
constexpr int TimedVector2 = 16;
} // namespace PropertyType

lumenui::PropertyDescription describe(const stratum::String& name, int type);

} // namespace lumenparticle
