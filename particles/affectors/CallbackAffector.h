// CallbackAffector: hands every particle to a function of the embedding code and keeps any other property as text.
#pragma once

#include "base/hmap.h"
#include "particles/Affector.h"

namespace lumenparticle
{
namespace Affectors
{

class CallbackAffector : public Affector
{
public:
    using UpdateCallback = void (*)(CallbackAffector* affector, Particle* particle, float timeDelta,
                                    planar::Vector3& movement);

    explicit CallbackAffector(const stratum::String& name = "");
    ~CallbackAffector() override;
    static Affector* createInstance(const stratum::String& name);

    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    stratum::String getProperty(const stratum::String& name) override;
    // Every name but "name" and "randomness" is stored as it is, without a warning.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    // Assigned by the embedding code; nothing is called while it is null.
    UpdateCallback updateCallback = nullptr;

protected:
    stratum::Map<stratum::String, stratum::String> customProperties;
};

} // namespace Affectors
} // namespace lumenparticle
