/*
 * Keeps the module-wide maps and what goes in and out of them: affector factories by name, texture
 * records by file name and system prototypes by key. init has to run before the built-in affectors
 * can be found by name, and destroy empties the maps again. loadSystem holds one prototype per key
 * and gives each caller a copy of it, so callers never share a live system. Texture records are
 * shared instead, and outlive clearCache.
 */
#include "particles/lumenparticle.h"

#include <cstdlib>

#include "base/hexception.h"
#include "base/hlog.h"
#include "particles/System.h"
#include "particles/affectors/CallbackAffector.h"
#include "particles/affectors/Changers.h"
#include "particles/affectors/Forces.h"
#include "particles/affectors/SphereAffectors.h"
#include "particles/affectors/TimedAffectors.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"

namespace lumenparticle
{

stratum::String logTag = "lumenparticle";
stratum::Map<stratum::String, AffectorFactory> affectorFactories;
// Holds only records with a non-null render-system texture, which is why clearCache can call
// unload without a check.
stratum::Map<stratum::String, Texture*> textureCache;
// Owns the prototypes. The copies that loadSystem returns are not listed here and belong to their
// callers.
stratum::Map<stratum::String, System*> systemCache;

Texture::Texture(lumen::Texture* texture, const stratum::String& filename, bool cached)
    : texture(texture), filename(filename), cached(cached)
{
}

Texture::~Texture()
{
    delete texture;
}

// A second call without destroy in between throws at the first name, Attractor, because its
// factory is still registered.
void init()
{
    stratum::Log::writePlain(logTag, "Initializing LumenParticle.");
    Affectors::ForceField::initDrawTables();
    registerAffectorFactory("Attractor", &Affectors::Attractor::createInstance);
    registerAffectorFactory("CallbackAffector", &Affectors::CallbackAffector::createInstance);
    registerAffectorFactory("ColorChanger", &Affectors::ColorChanger::createInstance);
    registerAffectorFactory("ColorChangerTimed", &Affectors::ColorChangerTimed::createInstance);
    registerAffectorFactory("ForceField", &Affectors::ForceField::createInstance);
    registerAffectorFactory("LinearForce", &Affectors::LinearForce::createInstance);
    registerAffectorFactory("Resizer", &Affectors::Resizer::createInstance);
    registerAffectorFactory("ResizerTimed", &Affectors::ResizerTimed::createInstance);
    registerAffectorFactory("Revolutor", &Affectors::Revolutor::createInstance);
    registerAffectorFactory("Rotator", &Affectors::Rotator::createInstance);
    registerAffectorFactory("Scaler", &Affectors::Scaler::createInstance);
    registerAffectorFactory("ScalerTimed", &Affectors::ScalerTimed::createInstance);
}

void destroy()
{
    stratum::Log::writePlain(logTag, "Destroying LumenParticle.");
    affectorFactories.clear();
    // Prototypes go before the texture records they may share, so none is left pointing at a
    // deleted record. Copies still held by callers must not use their textures after this.
    for (auto& [key, system] : systemCache)
    {
        delete system;
    }
    systemCache.clear();
    for (auto& [key, texture] : textureCache)
    {
        delete texture;
    }
    textureCache.clear();
}

void registerAffectorFactory(const stratum::String& name, AffectorFactory factory)
{
    // Checked first because the assignment below would silently replace the earlier factory.
    if (affectorFactories.hasKey(name))
    {
        throw stratum::_Exception("Affector Factory '" + name + "' already exists!", "lumenparticle", 81);
    }
    affectorFactories[name] = factory;
}

Texture* loadTexture(const stratum::String& filename, bool)
{
    auto found = textureCache.find(filename);
    if (found != textureCache.end())
    {
        return found->second;
    }
    if (lumen::mainRenderSystem == nullptr)
    {
        return nullptr;
    }
    // Every particle texture is cached and loaded in the background, whatever was asked.
    lumen::Texture* texture = lumen::mainRenderSystem->createTexture(true, filename, lumen::Texture::LOAD_ASYNC);
    // Nothing is stored on failure, here or without a render system, so a later request for the
    // same file tries again.
    if (texture == nullptr)
    {
        return nullptr;
    }
    Texture* record = new Texture(texture, filename, true);
    textureCache[filename] = record;
    return record;
}

void clearCache()
{
    stratum::Log::writePlain(logTag, "clearing cache");
    for (auto& [key, record] : textureCache)
    {
        record->getTexture()->unload();
    }
    for (auto& [key, system] : systemCache)
    {
        delete system;
    }
    systemCache.clear();
}

System* loadSystem(const stratum::String& filename, const stratum::String& name)
{
    // Once a named prototype is cached, later calls with that name get it whatever filename they
    // pass.
    const stratum::String key = name != "" ? name : filename;
    System* prototype = findSystem(key);
    if (prototype == nullptr)
    {
        prototype = new System(filename, name);
        systemCache[key] = prototype;
        try
        {
            prototype->load();
        }
        catch (...)
        {
            // A partly built prototype must never be handed out: the next request reads the file again.
            systemCache.removeKey(key);
            delete prototype;
            throw;
        }
    }
    else
    {
        prototype->load();
    }
    return new System(*prototype);
}

// Returns the prototype itself, not a copy: the cache still owns it, and the pointer dies with
// clearCache or destroy.
System* findSystem(const stratum::String& key)
{
    auto found = systemCache.find(key);
    return found != systemCache.end() ? found->second : nullptr;
}

} // namespace lumenparticle
