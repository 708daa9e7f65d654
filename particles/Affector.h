// lumenparticle::Affector: the base of every affector, which a space calls for each living particle in every step.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Vector3.h"
#include "particles/lumenparticle.h"
#include "ui/PropertyDescription.h"

namespace lumenparticle
{
class Particle;
class Space;

class Affector
{
public:
    // An empty name becomes "Affector" and a running number.
    explicit Affector(const stratum::String& name);
    Affector(const Affector&) = delete;
    Affector& operator=(const Affector&) = delete;
    virtual ~Affector();

    virtual harray<lumenui::PropertyDescription> getPropertyDescriptions() const;
    // May change the particle directly or add this step's displacement to movement.
    virtual void update(Particle* particle, float timeDelta, planar::Vector3& movement);
    // A debug picture of the affector; nothing in the library calls it.
    virtual void draw();
    // Unknown names log a warning and give "".
    virtual stratum::String getProperty(const stratum::String& name);
    // Unknown names log a warning and return false.
    virtual bool setProperty(const stratum::String& name, const stratum::String& value);

    const stratum::String& getName() const { return name; }
    float getRandomnessMin() const { return randomnessMin; }
    float getRandomnessMax() const { return randomnessMax; }
    // The calling space, stored by the space right before every update.
    Space* space = nullptr;

protected:
    // The factor drawn anew at every call: a random number only when the randomness bounds differ.
    // Inline: it runs per particle and step.
    float _randomFactor() const { return _randomFactor(random15); }
    // The same with the numbers 0..32767 from draw: a space's step holds the generator in a register.
    template <typename Draw> float _randomFactor(Draw&& draw) const
    {
        return randomnessMin == randomnessMax
                   ? randomnessMin
                   : randomnessMin + (randomnessMax - randomnessMin) * (static_cast<float>(draw()) * kRandomUnit);
    }
    void _warnUnknown(const stratum::String& property) const;

    stratum::String name;
    float randomnessMin = 1.0f;
    float randomnessMax = 1.0f;
};

// Reads a float as "%f" does; unreadable text gives 0.
float readFloat(const stratum::String& text);
// "%f" text of a float.
stratum::String floatText(float value);
// A text split at ";" keeping empty parts: the first part and the last part.
void splitRange(const stratum::String& text, stratum::String& first, stratum::String& last);
// A colour in hex; throws for any other text.

} // namespace lumenparticle
