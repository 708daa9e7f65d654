// The objects the engine holds by raw pointer and a script may not destroy: the scene roots, the viewport, the UI
// root, the transition overlay, the roots of the queued message boxes and the cursor container. One rule for
// object.destroy, object.destroyChildren, tarn.ObjectDestructor and tarn.SceneSwitchDestructor.
#pragma once

#include "base/hstring.h"

namespace lumenui
{
class BaseObject;
} // namespace lumenui

namespace tarn
{

// What the engine holds the object as ("UI root object", ...); "" when it is not one of them.
stratum::String engineOwnedRole(const lumenui::BaseObject* object);

// Why destroying the object (with its descendants) is refused, "" when it is allowed: "'<name>' is the <role>"
// or "'<name>' holds '<descendant>', the <role>".
stratum::String refuseEngineOwnedTree(const lumenui::BaseObject* object);

} // namespace tarn
