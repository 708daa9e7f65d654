// The script methods of the particle object classes: object.Particle.reset and object.System.reset restart the
// object's particle system.
#pragma once

namespace lua_object_particle
{

void registerParticleNamespace();
void registerSystemNamespace();

} // namespace lua_object_particle
