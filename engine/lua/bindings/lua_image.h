// The script table "image": properties of dataset images (composite references included), textures loaded at run
// time, images made and destroyed by scripts, and preloading an image's textures.
#pragma once

namespace lua_image
{

void registerNamespace();

} // namespace lua_image
