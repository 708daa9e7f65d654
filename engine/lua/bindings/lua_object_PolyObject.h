// The script methods of poly objects, object.PolyObject: emptying the vertices or the poly images, adding a vertex
// and adding an animated quad.
#pragma once

namespace lua_object_PolyObject
{

void registerNamespace();

} // namespace lua_object_PolyObject
