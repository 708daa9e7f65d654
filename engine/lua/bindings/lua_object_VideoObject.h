// The script methods of the video object class: object.VideoObject.play, pause and stop drive the clip's clock.
#pragma once

namespace lua_object_VideoObject
{

void registerNamespace();

} // namespace lua_object_VideoObject
