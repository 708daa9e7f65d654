/*
 * Lets scripts restart a particle object through one binding class for each of two object types. A
 * binding fetches argument 1 as its own type, calls resetSystem on it and adds no results. The
 * register functions set the shared namespace prefix, register their binding under it and clear it
 * again.
 */
#include "engine/lua/bindings/lua_object_particle.h"

#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "particles/ui/ParticleObjects.h"

namespace lua_object_particle
{

namespace
{

class resetParticle : public LuaInterface::LuaCppFunction
{
public:
    resetParticle() : LuaCppFunction("object.Particle.reset") {}

protected:
    void execute() override { LuaInterface::getObjectArgOf<lumenuiparticle::Particle>(state, 1)->resetSystem(); }
};

class resetParticleSystem : public LuaInterface::LuaCppFunction
{
public:
    resetParticleSystem() : LuaCppFunction("object.System.reset") {}

protected:
    void execute() override { LuaInterface::getObjectArgOf<lumenuiparticle::System>(state, 1)->resetSystem(); }
};

} // namespace

void registerParticleNamespace()
{
    LuaInterface::setNamespacePrefix("object.Particle");
    LuaInterface::registerBinding<resetParticle>("reset");
    // The prefix is shared state; left set, it would carry over into whatever is registered next.
    LuaInterface::namespacePrefix = "";
}

void registerSystemNamespace()
{
    LuaInterface::setNamespacePrefix("object.System");
    LuaInterface::registerBinding<resetParticleSystem>("reset");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_object_particle
