// The objects the engine holds and a script may not destroy: the scene roots, the viewport, the UI root, the
// transition overlay, the roots of the queued message boxes and the cursor container. One rule for object.destroy,
// object.destroyChildren, tarn.ObjectDestructor and tarn.SceneSwitchDestructor. And the names the engine gives its
// own objects, which scripts may not give theirs.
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

// The prefix of every name the engine gives an object it makes (the error screen, the cursor container, message
// boxes, the transition overlay, the debug overlay's parts); object.create, object.clone and object.attachFromFile
// refuse names that start with it.
constexpr const char* RESERVED_NAME_PREFIX = "tarn_";

// Why a script may not name an object so, "" when it may: "the name '<name>' starts with 'tarn_', which the engine
// keeps for its own objects".
stratum::String refuseReservedName(const stratum::String& name);

} // namespace tarn
