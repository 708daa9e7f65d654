/*
 * Pairs the name of each script namespace with the function that registers its bindings, and hands
 * the pairs out as one ordered list. Nothing is registered here: the list holds function
 * addresses, and registration happens when a caller walks it and calls them. The order of the
 * entries is therefore the order of registration for a caller that goes from front to back. In it,
 * "object" comes before the dotted "object." names that extend it. The particle header supplies
 * two entries, "object.Particle" and "object.System", each with its own function.
 */
#include "engine/lua/bindings/Namespaces.h"

#include "engine/lua/bindings/lua_cfg.h"
#include "engine/lua/bindings/lua_debug.h"
#include "engine/lua/bindings/lua_dialog.h"
#include "engine/lua/bindings/lua_font.h"
#include "engine/lua/bindings/lua_gspline.h"
#include "engine/lua/bindings/lua_gvec2.h"
#include "engine/lua/bindings/lua_image.h"
#include "engine/lua/bindings/lua_inventory.h"
#include "engine/lua/bindings/lua_object.h"
#include "engine/lua/bindings/lua_object_particle.h"
#include "engine/lua/bindings/lua_object_PolyObject.h"
#include "engine/lua/bindings/lua_object_VideoObject.h"
#include "engine/lua/bindings/lua_profile.h"
#include "engine/lua/bindings/lua_scene.h"
#include "engine/lua/bindings/lua_sound.h"
#include "engine/lua/bindings/lua_string.h"
#include "engine/lua/bindings/lua_sys.h"
#include "engine/lua/bindings/lua_tarn.h"
#include "engine/lua/bindings/lua_text.h"
#include "engine/lua/bindings/lua_ui.h"
#include "engine/lua/bindings/lua_util.h"
#include "engine/lua/bindings/lua_vars.h"
#include "engine/lua/bindings/objects/LuaObjectClasses.h"

namespace LuaInterface
{

// Registration order, for namespaces still to come: tarn, cfg, debug, dialog, font, image, inventory, object,
// profile, scene, sound, gspline, string, sys, text, ui, util, vars, gvec2, object.VideoObject, object.Particle,
// object.System, object.PolyObject, object.ScrollBar (H and V), object.SceneRootObject. Each namespace has its
// own file in this folder and one line here, in that order.
const harray<NamespaceRegistrar>& getNamespaceRegistrars()
{
    // Built at the first call and kept until the program ends, so later calls return the same
    // list. Being local to the function, it does not depend on the order in which globals of
    // different files are initialised. A new entry needs its header included above.
    static const harray<NamespaceRegistrar> registrars = {
        {"tarn", lua_tarn::registerNamespace},
        {"cfg", lua_cfg::registerNamespace},
        {"debug", lua_debug::registerNamespace},
        {"dialog", lua_dialog::registerNamespace},
        {"font", lua_font::registerNamespace},
        {"image", lua_image::registerNamespace},
        {"inventory", lua_inventory::registerNamespace},
        {"object", lua_object::registerNamespace},
        {"profile", lua_profile::registerNamespace},
        {"scene", lua_scene::registerNamespace},
        {"sound", lua_sound::registerNamespace},
        {"gspline", lua_gspline::registerNamespace},
        {"string", lua_string::registerNamespace},
        {"sys", lua_sys::registerNamespace},
        {"text", lua_text::registerNamespace},
        {"ui", lua_ui::registerNamespace},
        {"util", lua_util::registerNamespace},
        {"vars", lua_vars::registerNamespace},
        {"gvec2", lua_gvec2::registerNamespace},
        {"object.VideoObject", lua_object_VideoObject::registerNamespace},
        {"object.Particle", lua_object_particle::registerParticleNamespace},
        {"object.System", lua_object_particle::registerSystemNamespace},
        {"object.PolyObject", lua_object_PolyObject::registerNamespace},
        {"object.ScrollBar", lua_object_ScrollBar::registerNamespace},
        {"object.SceneRootObject", lua_object_SceneRootObject::registerNamespace},
    };
    // The reference stays valid after the return because the list is static, and const keeps
    // callers from changing the order.
    return registrars;
}

} // namespace LuaInterface
