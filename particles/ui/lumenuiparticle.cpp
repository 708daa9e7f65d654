/*
 * Makes the particle objects known to the UI library by registering a creation function under each
 * type name, and supplies the sizing helpers. resizeEmitters scales a whole list relative to its
 * first emitter, while resizeEmitter sets one emitter directly. Both read the dimensions, change x
 * or y and write them back, so the rest of the vector is kept.
 */
#include "particles/ui/lumenuiparticle.h"

#include "base/hlog.h"
#include "particles/Emitter.h"
#include "particles/ui/ParticleObjects.h"
#include "particles/ui/PartObjects.h"
#include "ui/lumenui.h"

namespace lumenuiparticle
{

stratum::String logTag = "lumenuiparticle";

void init()
{
    stratum::Log::write(logTag, "Initializing LumenUIParticle.", 4);
    lumenui::registerObjectFactory("lumenuiparticle.Particle", &Particle::createInstance);
    lumenui::registerObjectFactory("lumenuiparticle.Emitter", &Emitter::createInstance);
    lumenui::registerObjectFactory("lumenuiparticle.Space", &Space::createInstance);
    lumenui::registerObjectFactory("lumenuiparticle.System", &System::createInstance);
}

stratum::String getDefaultPath()
{
    return "particles";
}

void resizeEmitters(const harray<lumenparticle::Emitter*>& emitters, float w, float h)
{
    if (emitters.empty())
    {
        return;
    }
    // Copied before the loops because they overwrite the first emitter as well.
    const planar::Vector3 reference = emitters[0]->getDimensions();
    if (w > 0.0f)
    {
        // With a first width of 50 and w of 100 the factor is 2, so an emitter 20 wide becomes 40.
        // A first width of 0 gives no ratio, so every emitter gets w itself.
        const float factor = reference.x > 0.0f ? w / reference.x : w;
        for (lumenparticle::Emitter* emitter : emitters)
        {
            planar::Vector3 dimensions = emitter->getDimensions();
            dimensions.x = reference.x > 0.0f ? dimensions.x * factor : factor;
            emitter->setDimensions(dimensions);
        }
    }
    if (h > 0.0f)
    {
        const float factor = reference.y > 0.0f ? h / reference.y : h;
        for (lumenparticle::Emitter* emitter : emitters)
        {
            planar::Vector3 dimensions = emitter->getDimensions();
            dimensions.y = reference.y > 0.0f ? dimensions.y * factor : factor;
            emitter->setDimensions(dimensions);
        }
    }
}

void resizeEmitter(lumenparticle::Emitter* emitter, float w, float h)
{
    planar::Vector3 dimensions = emitter->getDimensions();
    if (w > 0.0f)
    {
        dimensions.x = w;
    }
    if (h > 0.0f)
    {
        dimensions.y = h;
    }
    emitter->setDimensions(dimensions);
}

} // namespace lumenuiparticle
