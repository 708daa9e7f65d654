// The script table "tarn": logging, ending the program, pausing, localisation, the debug and developer mode flags,
// a script-driven loading screen and delayed calls.
#pragma once

#include "base/hstring.h"

struct lua_State;
class Scene;

namespace lumenui
{
class Object;
}

namespace lua_tarn
{

// The loading screen tarn.showLoadingScreen showed last; tarn.updateLoadingScreen finishes it.
extern stratum::String loadingScreenName;

// The body of tarn.delayedCall and the scene namespace's delayed calls, run inside a binding: arguments are a
// function or a code text, a delay in seconds and, for a function, the arguments to call it with. Makes a
// DelayedCall under parent, registered in parent's dataset; its code runs in the scene's environment, globally
// when scene is null or the parent's dataset is "ui". Bad arguments raise a script error.
void createDelayedCall(lua_State* L, lumenui::Object* parent, Scene* scene);

void registerNamespace();

} // namespace lua_tarn
