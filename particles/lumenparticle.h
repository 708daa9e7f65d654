// lumenparticle: the particle library's module level: start and stop, the affector factories, the shared texture
// records and the cache of loaded systems that hands out copies.
#pragma once

#include "base/hmap.h"
#include "base/hrand.h"
#include "base/hstring.h"

namespace lumen
{
class Texture;
}

namespace lumenparticle
{
class Affector;
class System;

extern stratum::String logTag;

using AffectorFactory = Affector* (*)(const stratum::String& name);

// One per distinct texture file, owned by the module and shared by every system that names the file.
class Texture
{
public:
    Texture(lumen::Texture* texture, const stratum::String& filename, bool cached);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    // Deletes the render-system texture.
    ~Texture();

    lumen::Texture* getTexture() const { return texture; }
    const stratum::String& getFilename() const { return filename; }
    bool isCached() const { return cached; }

private:
    lumen::Texture* texture;
    stratum::String filename;
    bool cached;
};

extern stratum::Map<stratum::String, AffectorFactory> affectorFactories;
extern stratum::Map<stratum::String, Texture*> textureCache;
extern stratum::Map<stratum::String, System*> systemCache;

void init();
void destroy();
// Throws for a name that already has a factory.
void registerAffectorFactory(const stratum::String& name, AffectorFactory factory);
// The record of the file, created (and its texture queued for the background loader) on first request; null
// when the file cannot be made into a texture, and then nothing is cached.
Texture* loadTexture(const stratum::String& filename, bool cached);
// Unloads every cached texture's pixels (the records stay valid) and deletes the prototypes.
void clearCache();
// A new copy of the system kept under name (or filename when name is empty), owned by the caller. A file that
// fails to load leaves nothing cached, so the next call tries again and fails the same way.
System* loadSystem(const stratum::String& filename, const stratum::String& name = "");
System* findSystem(const stratum::String& key);

// A random number in 0..32767 from the process-wide generator (stratum::rand15).
inline int random15()
{
    return stratum::rand15();
}
// random15() x 2^-15: the one random source of emitters and affectors, in [0, 1). Inline: affectors draw it
// per particle and step.
constexpr float kRandomUnit = 3.0517578125e-05f; // 2^-15
inline float randomUnit()
{
    return static_cast<float>(stratum::rand15()) * kRandomUnit;
}

} // namespace lumenparticle
