#include "engine/lua/bindings/lua_object_particle.h"

#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "particles/ui/ParticleObjects.h"

namespace lua_object_particle
{

namespace
{

// The object argument as T; any other object raises the class mismatch error.
template <class T> T* getArgument(const LuaInterface::LuaCppFunction& binding, lua_State* L)
{
    lumenui::Object* object = binding.getObjectArg(1);
    T* result = dynamic_cast<T*>(object);
    if (result == nullptr)
    {
        LuaInterface::raiseError(L, stratum::format("LuaCppFunction: Class mismatch, object class is '%s'",
                                                    object->getClassName().c_str()));
    }
    return result;
}

class resetParticle : public LuaInterface::LuaCppFunction
{
public:
    resetParticle() : LuaCppFunction("object.Particle.reset") {}

protected:
    void execute() override { getArgument<lumenuiparticle::Particle>(*this, state)->resetSystem(); }
};

class resetParticleSystem : public LuaInterface::LuaCppFunction
{
public:
    resetParticleSystem() : LuaCppFunction("object.System.reset") {}

protected:
    void execute() override { getArgument<lumenuiparticle::System>(*this, state)->resetSystem(); }
};

} // namespace

void registerParticleNamespace()
{
    LuaInterface::setNamespacePrefix("object.Particle");
    LuaInterface::registerBinding<resetParticle>("reset");
    LuaInterface::namespacePrefix = "";
}

void registerSystemNamespace()
{
    LuaInterface::setNamespacePrefix("object.System");
    LuaInterface::registerBinding<resetParticleSystem>("reset");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_object_particle
