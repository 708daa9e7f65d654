#include "engine/lua/bindings/Namespaces.h"

namespace LuaInterface
{

// Registration order, for namespaces still to come: tarn, cfg, debug, dialog, font, image, inventory, object,
// profile, scene, sound, gspline, string, sys, text, ui, util, vars, gvec2, object.VideoObject, object.Particle,
// object.System, object.PolyObject, object.ScrollBar (H and V), object.SceneRootObject. Each namespace has its
// own file in this folder and one line here, in that order.
const harray<NamespaceRegistrar>& getNamespaceRegistrars()
{
    static const harray<NamespaceRegistrar> registrars;
    return registrars;
}

} // namespace LuaInterface
