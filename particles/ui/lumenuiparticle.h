// lumenuiparticle: the UI objects that put particle systems into datasets' object trees, and the helpers they
// share for sizing emitters to an object.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lumenparticle
{
class Emitter;
}

namespace lumenuiparticle
{

extern stratum::String logTag;

// Registers the factories of "lumenuiparticle.Particle", ".Emitter", ".Space" and ".System".
void init();
// The folder, relative to a dataset's, in which "filename" looks: "particles".
stratum::String getDefaultPath();
// Scales the emitters' dimensions so that the first one spans w x h and the others keep their proportion to it;
// a size of 0 leaves that axis alone.
void resizeEmitters(const harray<lumenparticle::Emitter*>& emitters, float w, float h);
// The emitter's dimensions take a width and height above 0 as they are.
void resizeEmitter(lumenparticle::Emitter* emitter, float w, float h);

} // namespace lumenuiparticle
