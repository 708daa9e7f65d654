// The script table "util": random numbers on the engine's generator, clamping, float comparison, points between
// objects' spaces and including script files.
#pragma once

namespace lua_util
{

// The engine's generator as the bindings draw from it: 0 to 32767.
int draw();

void registerNamespace();

} // namespace lua_util
