// The script table "image": properties of dataset images (composite references included), textures loaded at run
// time, images made and destroyed by scripts, and preloading an image's textures.
#pragma once

namespace lumenui
{
class BaseImage;
class Object;
} // namespace lumenui

namespace lua_image
{

// The first object of the tree, depth first and each object before its children, that uses the image; null when
// none does.
lumenui::Object* findImageUser(lumenui::Object* root, lumenui::BaseImage* image);

void registerNamespace();

} // namespace lua_image
