/*
 * Gives scripts the "scene" functions, which work on tarn::activeScene. A switch or reset asked
 * for by a script is checked first and then queued; the queued Lua code comes back through the two
 * "_queued_" functions, which do the real work once the calling script is done. The other
 * functions act during the call itself: camera, lock state, background, names, delayed calls and
 * action maps. Since there may be no active scene, a function either raises a script error or
 * answers with a neutral value.
 */
#include "engine/lua/bindings/lua_scene.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/lua/bindings/lua_tarn.h"
#include "engine/objects/ActionMap.h"
#include "engine/objects/ActionMapObject.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/CameraState.h"
#include "engine/ui/UI.h"
#include "platform/lumenUtil.h"
#include "ui/Dataset.h"
#include "ui/Exceptions.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace lua_scene
{

namespace
{

// Shared by all calls of addDelayedCall for the life of the program; it caps how often the
// deprecation warning is logged.
int addDelayedCallWarnings = 0;

// A number argument; a numeric string counts, anything else is 0.
float numberArgument(lua_State* L, int index)
{
    return lua_isnumber(L, index) != 0 ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
}

// The time as Lua source: the text itself when it is a number, else 0 (what the switch reads for a non-number),
// so that no text from a script ever becomes code.
stratum::String timeSource(const stratum::String& text)
{
    // The parser reports where it stopped in end. Text is accepted when something was read and
    // nothing is left over: "0.5" passes, while "0.5)" stops at the bracket and becomes "0".
    const char* begin = text.c_str();
    char* end = nullptr;
    stratum::parseDouble(begin, &end);
    // The letters x and n are refused as well, which keeps out hexadecimal forms and "inf" or
    // "nan", words a number parser may accept but which are not plain decimal numbers in Lua
    // source. An exponent such as "1e3" still passes.
    const bool number = text != "" && end != begin && *end == '\0' && text.find_first_of("xXnN") == std::string::npos;
    return number ? text : stratum::String("0");
}

// The text is run as Lua source later, so a caller must turn script values into literals before
// joining them in, as switchScene does with toStringLiteral and timeSource.
void queue(const stratum::String& code)
{
    tarn::queueLuaCall(code);
}

int reset(lua_State* L)
{
    // raiseError leaves the function by throwing, so code after a check like this one may use the
    // pointer without testing it again.
    if (tarn::activeScene == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to reset scene, active_scene does not exist yet");
    }
    tarn::queueSceneReset();
    return 0;
}

// Second half of a reset. It gets the scene by name and looks it up afresh in the chapter that is
// active now, so no pointer has to stay valid between queueing and running.
int queuedReset(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "scene._queued_reset", "s");
    const stratum::String name = LuaInterface::getString(L, 1);
    Chapter* chapter = tarn::activeScene != nullptr ? tarn::activeScene->getChapter() : nullptr;
    Scene* scene = chapter != nullptr && chapter->hasScene(name) ? chapter->getScene(name) : nullptr;
    if (scene == nullptr)
    {
        // A scene gone since the reset was queued leaves the game running.
        stratum::Log::writePlain("tarn", "queued_reset: failed to reset scene '" + name +
                                             "', scene not found in chapter '" +
                                             (chapter != nullptr ? chapter->getName() : stratum::String()) + "'");
        return 0;
    }
    scene->reset();
    return 0;
}

// First half of a switch: reads the request, refuses names that cannot work, and queues a call of
// queuedSwitchScene. Taking a plain name, scene.switch("intro") queues scene._queued_switchScene
// with "intro", 0.500000 and "fade"; those two defaults do not apply to the table form, where the
// script names its own time and effect.
int switchScene(lua_State* L)
{
    stratum::String name;
    stratum::String time = "0.500000";
    stratum::String effect = "fade";
    if (lua_istable(L, 1))
    {
        // The table names all three: a missing key is the script's error.
        name = LuaInterface::getTableString(L, 1, "scene");
        time = LuaInterface::getTableString(L, 1, "time");
        effect = LuaInterface::getTableString(L, 1, "effect");
    }
    else
    {
        name = LuaInterface::getString(L, 1);
    }
    // A name without a dot is looked up in the active scene's chapter, so it needs an active
    // scene. A name with a chapter prefix works without one.
    if (!name.contains("."))
    {
        if (tarn::activeScene == nullptr)
        {
            LuaInterface::raiseError(L, "Can't switch to '" + name +
                                            "', active_scene is null therefore scene name must have a chapter prefix");
        }
        Chapter* chapter = tarn::activeScene->getChapter();
        if (!chapter->hasScene(name))
        {
            LuaInterface::raiseError(L, "Can't switch to '" + name + "', scene not found in chapter '" +
                                            chapter->getName() + "'");
        }
    }
    else if (name.startsWith("ui."))
    {
        LuaInterface::raiseError(
            L, stratum::format("Unable to switch scene to UI chapter (%s), not permitted.", name.c_str()));
    }
    else
    {
        // A loaded chapter knows all its scenes: a missing one is refused here, not by the switch a frame later.
        stratum::String chapterName;
        stratum::String sceneName;
        name.split(".", chapterName, sceneName);
        // The cast gives null both when no dataset has this name and when the dataset is not a
        // chapter. In those cases, and for a chapter that is not loaded yet, the scene cannot be
        // checked here, and the name goes on to the queued switch.
        const auto* chapter = dynamic_cast<const Chapter*>(lumenui::findDataset(chapterName));
        if (chapter != nullptr && chapter->isLoaded() && !chapter->hasScene(sceneName))
        {
            LuaInterface::raiseError(L, "Can't switch to '" + name + "', scene not found in chapter '" +
                                            chapter->getName() + "'");
        }
    }
    // Tested after the name checks, so a wrong name is an error even during a transition. A good
    // name gets just a warning here, and the request is dropped, not kept for later.
    if (tarn::isTransitionOrLoadingActive())
    {
        LuaInterface::reportWarning(L, "Unable to switch scene to '" + name +
                                           "', Switching scene while transition is active is not allowed.");
        return 0;
    }
    queue("scene._queued_switchScene(" + LuaInterface::toStringLiteral(name) + ", " + timeSource(time) + ", " +
          LuaInterface::toStringLiteral(effect) + ")");
    return 0;
}

// Second half of a switch, called by the source that switchScene builds; the argument order name,
// time, effect must match that text. Note that tarn::switchScene takes the effect before the time.
int queuedSwitchScene(lua_State* L)
{
    const stratum::String name = LuaInterface::getString(L, 1);
    const float time = lua_isnumber(L, 2) ? static_cast<float>(lua_tonumber(L, 2)) : 0.0f;
    const stratum::String effect = LuaInterface::getString(L, 3);
    try
    {
        // A script error raised further down passes through as it is. Other engine exceptions are
        // turned into a script error with a prefix, so they do not escape into Lua as foreign
        // exceptions.
        tarn::switchScene(name, effect, time, "");
    }
    catch (const LuaInterface::RaisedError&)
    {
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, "Error while switching scene: " + e.getMessage());
    }
    return 0;
}

// The active scene, or a script error naming what needed it.
Scene* requireScene(lua_State* L, const char* what)
{
    // The text in what completes the sentence: "set scene background" gives "Unable to set scene
    // background, active_scene does not exist yet". The result is not null, so callers use it
    // untested.
    if (tarn::activeScene == nullptr)
    {
        LuaInterface::raiseError(L, stratum::String("Unable to ") + what + ", active_scene does not exist yet");
    }
    return tarn::activeScene;
}

// Takes x, y and then optional speed, zoom and scaledSpeed. An omitted speed or zoom is passed on
// as -1, an omitted scaledSpeed as true.
int focusPoint(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 2, 5, "scene.focusPoint", "nnnnb");
    // The count decides whether a default is used, not the value: a nil in third place with a zoom
    // after it still counts as given, and numberArgument would read it as 0, not -1.
    const int count = lua_gettop(L);
    const planar::Vector2 point(numberArgument(L, 1), numberArgument(L, 2));
    const float speed = count >= 3 ? numberArgument(L, 3) : -1.0f;
    const float zoom = count >= 4 ? numberArgument(L, 4) : -1.0f;
    const bool scaledSpeed = count >= 5 ? LuaInterface::toBoolean(L, 5) : true;
    tarn::focusScenePoint(scaledSpeed, point, speed, zoom);
    return 0;
}

int zoomOut(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 0, 1, "scene.zoomOut", "n");
    const float speed = lua_gettop(L) >= 1 ? numberArgument(L, 1) : 2.0f;
    // Does nothing without a scene root or when the root's x scale is 1 or less, so a script may
    // call it when the view is already zoomed out.
    lumenui::Object* root = tarn::activeScene != nullptr ? tarn::activeScene->getRoot() : nullptr;
    if (root == nullptr || root->getScale().x <= 1.0f)
    {
        return 0;
    }
    // Movement and scaling still under way are stopped first, so that they do not compete with the
    // return to position 0,0 and scale 1.
    root->stopMove();
    root->stopScale();
    root->move(0.0f, 0.0f, speed);
    root->scale(1.0f, 1.0f, speed);
    // The camera forgets the gesture in progress too. Otherwise it would keep its mode, pointer
    // flag and touches from before the zoom and could go on moving the root against the animation.
    if (tarn::ui != nullptr && tarn::ui->getCameraState() != nullptr)
    {
        tarn::CameraState* camera = tarn::ui->getCameraState();
        camera->mode = tarn::CameraState::Idle;
        camera->pointerDown = false;
        camera->touches.clear();
    }
    return 0;
}

int lock(lua_State*)
{
    tarn::lockScene();
    return 0;
}

int isLocked(lua_State* L)
{
    lua_pushboolean(L, tarn::sceneLocked);
    return 1;
}

// Loading counts as a transition for scripts. Without a UI, the active transition alone decides.
int isTransitionActive(lua_State* L)
{
    lua_pushboolean(L, tarn::activeTransition != nullptr || (tarn::ui != nullptr && tarn::ui->isLoading()));
    return 1;
}

int unlock(lua_State*)
{
    tarn::unlockScene();
    return 0;
}

int setBackground(lua_State* L)
{
    const stratum::String name = LuaInterface::getString(L, 1);
    Scene* scene = requireScene(L, "set scene background");
    // The cast is null when the scene has no root and also when the root is of a type other than
    // ImageBox; both end in the same script error.
    lumenui::ImageBox* root = dynamic_cast<lumenui::ImageBox*>(scene->getRoot());
    if (root == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to set scene background, scene root object is NULL.");
    }
    // Set before the image is tried, so the flag also stands when the image is missing and the
    // fallback below is used.
    scene->backgroundChosen = true;
    try
    {
        root->setImageByName(name);
    }
    catch (const lumenui::_ObjectNotExistsException& e)
    {
        // A missing image costs a warning, not the script: the root gets the image name "0x000000"
        // and the function returns normally.
        root->setImageByName("0x000000");
        LuaInterface::reportWarning(L, e.getMessage());
    }
    return 0;
}

int getName(lua_State* L)
{
    // The scene's own name; scene.getFullName gives it with its chapter.
    return LuaInterface::pushString(L, tarn::activeScene != nullptr ? tarn::activeScene->getName() : stratum::String());
}

// Without an active scene this gives a placeholder text, whereas getName gives an empty one, so a
// test for an empty string works just with getName.
int getFullName(lua_State* L)
{
    return LuaInterface::pushString(
        L, tarn::activeScene != nullptr ? tarn::activeScene->getFullName() : stratum::String("(Unknown Scene)"));
}

int getChapterName(lua_State* L)
{
    return LuaInterface::pushString(L, tarn::getActiveChapterName());
}

int addDelayedCall(lua_State* L)
{
    // Counted before the scene is checked, so failing calls count too. The warning is logged for
    // calls 1 to 99 and is silent from the 100th on.
    ++addDelayedCallWarnings;
    if (addDelayedCallWarnings < 100)
    {
        stratum::Log::warning("tarn", "scene.addDelayedCall is deprecated as of TARN 3.4.0 and will be removed soon, "
                                      "use scene.delayedCall or tarn.delayedCall!");
    }
    Scene* scene = requireScene(L, "add scene delayed call");
    if (scene->getRoot() == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to execute scene.addDelayedCall, scene root object is NULL.");
    }
    // The call's own arguments are not read here; createDelayedCall gets the Lua state along with
    // the root and the scene. The old and the new function name share this path and differ in the
    // warning and the error texts.
    lua_tarn::createDelayedCall(L, scene->getRoot(), scene);
    return 0;
}

int delayedCall(lua_State* L)
{
    Scene* scene = requireScene(L, "set scene delayed call");
    if (scene->getRoot() == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to execute scene.delayedCall, scene root object is NULL.");
    }
    lua_tarn::createDelayedCall(L, scene->getRoot(), scene);
    return 0;
}

// Text that does not scan as a number gives 0, not the caller's default: a w of "abc" in the
// ActionMap table makes the width 0, not the width of the map.
float readFloat(const stratum::String& text)
{
    float value = 0.0f;
    return stratum::scanFloat(text.c_str(), value) ? value : 0.0f;
}

// Builds an ActionMapObject from a named action map of the active chapter, hangs it under the
// given parent or the scene root, and returns it to the script as an object table. The optional
// table overrides position, size, z order and environment; a second argument that is not a table
// is ignored.
int createActionMap(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count < 1 || count > 2)
    {
        LuaInterface::raiseError(L,
                                 stratum::format("ActionMap() expecting action map name, and optionally a table with "
                                                 "x,y,w,h,parent params. got %d params instead",
                                                 count));
    }
    Scene* scene = requireScene(L, "create ActionMapObject");
    Chapter* chapter = scene->getChapter();
    ActionMap* map = nullptr;
    try
    {
        map = chapter->getActionMap(LuaInterface::getString(L, 1));
    }
    catch (const lumenui::_ObjectNotExistsException& e)
    {
        LuaInterface::raiseError(L, stratum::format("Unable to create ActionMapObject, %s!", e.getMessage().c_str()));
    }
    // Loaded before the size is read, because the map's width and height are the default size of
    // the object.
    map->load();
    float x = 0.0f;
    float y = 0.0f;
    float w = static_cast<float>(map->getWidth());
    float h = static_cast<float>(map->getHeight());
    float zOrder = 50.0f;
    stratum::String environment;
    stratum::String parentName;
    if (count == 2 && lua_istable(L, 2))
    {
        // The nil key starts the walk. In each round lua_next leaves the key at -2 and the value
        // at -1; the round must end with the key alone on top, or the next step fails.
        lua_pushnil(L);
        while (lua_next(L, 2) != 0)
        {
            // Keys are read as text on a copy, so that lua_next sees the key unchanged.
            lua_pushvalue(L, -2);
            const stratum::String key = LuaInterface::getString(L, -1);
            lua_pop(L, 1);
            if (key == "parent")
            {
                // With the key copy popped, the value is on top again, so lua_gettop gives its
                // absolute index. The parent is kept as "dataset.name" and looked up through the
                // chapter after the loop.
                lumenui::BaseObject* parent = LuaInterface::getObject(L, lua_gettop(L));
                parentName = parent->getDataset()->getName() + "." + parent->getName();
            }
            else if (key == "x" || key == "y" || key == "w" || key == "h" || key == "zorder")
            {
                // One conversion serves five keys: the chain of conditions picks the variable to
                // assign, and what is left at its end is "zorder".
                const float value = readFloat(LuaInterface::getString(L, -1));
                (key == "x" ? x : key == "y" ? y : key == "w" ? w : key == "h" ? h : zOrder) = value;
            }
            else if (key == "environment")
            {
                environment = LuaInterface::getString(L, -1);
            }
            else
            {
                LuaInterface::reportWarning(L, "ActionMap(): unknown param " + key);
            }
            lua_pop(L, 1);
        }
    }
    lumenui::Object* parent = nullptr;
    if (parentName != "")
    {
        parent = chapter->getObject(parentName);
    }
    // Tested before the object is made, so this error leaves nothing half built. A root is needed
    // just when no parent was found.
    if (parent == nullptr && scene->getRoot() == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to create ActionMapObject, scene root object is NULL.");
    }
    // The unique_ptr owns the object until adopt takes it over, so an exception from the setters
    // in between frees it.
    std::unique_ptr<ActionMapObject> object(
        static_cast<ActionMapObject*>(ActionMapObject::createInstance(lumen::generateName("amp"))));
    // The size setters lay out anchored children and notify Resized themselves.
    object->setSize(w, h);
    object->setRect(x, y, w, h);
    object->setActionMap(map);
    // The object goes into the dataset of its parent, which need not be the active chapter;
    // without a parent the chapter owns it.
    lumenui::Dataset* owner = parent != nullptr ? parent->getDataset() : chapter;
    ActionMapObject* created = owner->adopt(std::move(object));
    // The cast cuts off a fraction, so a zorder of 2.7 becomes 2.
    created->setZOrder(static_cast<int>(zOrder));
    if (environment != "")
    {
        created->setEnvironment(environment);
    }
    (parent != nullptr ? parent : scene->getRoot())->addChild(created);
    return LuaInterface::pushObjectTable(L, created);
}

// Returns the colour under a point as six hex digits. The result "000000" also stands for "no
// action map here", so a script cannot tell it from a map that holds that colour.
int getActionMapColorAt(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 2, 4, "scene.getActionMapColorAt", "nnob");
    const planar::Vector2 point(static_cast<float>(LuaInterface::checkNumber(L, 1)),
                                static_cast<float>(LuaInterface::checkNumber(L, 2)));
    const bool raw = lua_gettop(L) >= 4 && LuaInterface::toBoolean(L, 4);
    lumenui::Object* space = nullptr;
    lumenui::Object* searched = nullptr;
    // A nil in third place counts as no object, so that raw can be given alone, as in (x, y, nil,
    // true).
    if (lua_gettop(L) >= 3 && !lua_isnil(L, 3))
    {
        space = dynamic_cast<lumenui::Object*>(LuaInterface::getObject(L, 3));
        if (space == nullptr)
        {
            LuaInterface::raiseError(L, "scene.getActionMapColorAt: the object is not a visual object");
        }
        searched = space;
    }
    else
    {
        // Without an object the point is in the viewport's coordinates, and the search starts at
        // the root of the active scene. With an object, that object serves as both.
        space = tarn::viewport;
        searched = requireScene(L, "get action map color")->getRoot();
    }
    if (space == nullptr || searched == nullptr)
    {
        return LuaInterface::pushString(L, "000000");
    }
    // Converted once: the same coordinates serve the search for the object and the colour lookup
    // in it.
    const planar::Vector2 rootPoint = space->transformToAncestorSpace(point, nullptr);
    // If the object found under the point is not an action map, the cast gives null and the answer
    // is "000000".
    ActionMapObject* map = dynamic_cast<ActionMapObject*>(searched->getChildUnderPoint(rootPoint));
    if (map == nullptr)
    {
        return LuaInterface::pushString(L, "000000");
    }
    const std::uint32_t colour =
        raw ? map->getColorAt(rootPoint.x, rootPoint.y) : map->getActiveColorAt(rootPoint.x, rootPoint.y);
    // The shift drops the lowest byte and keeps the upper three: 0x12AB34FF becomes "12AB34".
    // Leading zeros are kept, so the text has six digits.
    return LuaInterface::pushString(L, stratum::format("%06X", colour >> 8));
}

} // namespace

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("scene");
    // Cleared because the functions below are registered under names that already carry "scene.".
    LuaInterface::namespacePrefix = "";
    LuaInterface::registerFunction(reset, "scene.reset");
    LuaInterface::registerFunction(switchScene, "scene.switch");
    LuaInterface::registerFunction(focusPoint, "scene.focusPoint");
    LuaInterface::registerFunction(zoomOut, "scene.zoomOut");
    LuaInterface::registerFunction(lock, "scene.lock");
    LuaInterface::registerFunction(isLocked, "scene.isLocked");
    LuaInterface::registerFunction(isTransitionActive, "scene.isTransitionActive");
    LuaInterface::registerFunction(unlock, "scene.unlock");
    LuaInterface::registerFunction(setBackground, "scene.setBackground");
    LuaInterface::registerFunction(createActionMap, "scene.ActionMap");
    LuaInterface::registerFunction(getName, "scene.getName");
    LuaInterface::registerFunction(getFullName, "scene.getFullName");
    LuaInterface::registerFunction(getChapterName, "scene.getChapterName");
    LuaInterface::registerFunction(getActionMapColorAt, "scene.getActionMapColorAt");
    LuaInterface::registerFunction(addDelayedCall, "scene.addDelayedCall");
    LuaInterface::registerFunction(delayedCall, "scene.delayedCall");
    // These two names are called from queued source, not meant for scripts. The second one is
    // spelled out in switchScene and must change together with it.
    LuaInterface::registerFunction(queuedReset, "scene._queued_reset");
    LuaInterface::registerFunction(queuedSwitchScene, "scene._queued_switchScene");
}

} // namespace lua_scene
