/*
 * Gives scripts the "sound" functions on top of vox::mainAudioManager. A normal play is put off:
 * deferPlay hangs a short DelayedCall under the UI root, whose Lua code calls sound.play again
 * with the immediate flag, and until then the name waits in pendingSounds, where isPlaying and
 * exists also look. Background sounds are a separate matter: they are LoopSound objects in the
 * active scene's tree, found by walking it. A sound name without a dot is completed with the
 * active chapter's name.
 */
#include "engine/lua/bindings/lua_sound.h"

#include <lua.hpp>

#include <cmath>
#include <memory>

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/Category.h"
#include "audio/Sound.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/DelayedCall.h"
#include "engine/objects/LoopSound.h"
#include "engine/ui/UI.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"
#include "ui/Dataset.h"

namespace lua_sound
{

// Full names of sounds whose play was put off. The same name can be in here more than once; an
// immediate play takes out one entry.
harray<stratum::String> pendingSounds;

namespace
{

using LuaInterface::LuaCppFunction;

// The deferred play runs at the next update, as soon as this tiny delay has passed.
const float DEFERRED_PLAY_DELAY = 0.0001f;

// Bindings run inside the Lua boundary: a missing manager is a script error, not a null dereference.
vox::AudioManager& audio(lua_State* L)
{
    if (vox::mainAudioManager == nullptr)
    {
        LuaInterface::raiseError(L, "Audio Manager: not started");
    }
    return *vox::mainAudioManager;
}

// A bare name belongs to the active scene's chapter, so it needs one.
stratum::String getFullSoundName(lua_State* L, const stratum::String& name)
{
    if (name.contains("."))
    {
        return name;
    }
    if (tarn::activeScene == nullptr || tarn::activeScene->getChapter() == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to find sound '" + name +
                                        "', active_scene does not exist yet therefore the name must have a chapter "
                                        "prefix");
    }
    // In a chapter named "town", "click" becomes "town.click". The list of pending sounds and the
    // manager are both asked with this full form, so the forms must agree.
    return tarn::activeScene->getChapter()->getName() + "." + name;
}

// The manager is told apart by its name: one called "Disabled" is there but counts as having no
// sound.
bool isDisabled(vox::AudioManager& manager)
{
    return manager.getName() == "Disabled";
}

float numberArgument(lua_State* L, int index)
{
    return lua_isnumber(L, index) != 0 ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
}

// A number as Lua source: what cannot be written as a number (inf, nan) becomes 0.
stratum::String numberSource(float value)
{
    // Written out, an infinite value would read as "inf", which Lua takes for a variable name and
    // not a number. Finite values get six decimals, so 1.5 becomes 1.500000.
    return std::isfinite(value) ? stratum::format("%f", static_cast<double>(value)) : stratum::String("0");
}

// Puts a play off by wrapping it in a DelayedCall under the UI root. The root's dataset owns the
// call, so both must exist; otherwise the script gets an error.
void deferPlay(lua_State* L, const stratum::String& name, const stratum::String& fullName, float fadeTime)
{
    lumenui::Object* root = tarn::ui != nullptr ? tarn::ui->getRootObject() : nullptr;
    lumenui::Dataset* dataset = root != nullptr ? root->getDataset() : nullptr;
    if (dataset == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to play sound '" + name + "', the UI has no root object");
    }
    // For the name "click" and a fade of 1.5 this builds sound.play("click", 1.500000, true). The
    // last argument makes the second call play the sound instead of putting it off again.
    const stratum::String code =
        "sound.play(" + LuaInterface::toStringLiteral(name) + ", " + numberSource(fadeTime) + ", true)";
    auto call = std::make_unique<DelayedCall>(lumen::generateName("DelayedCall"));
    call->registerEvent("callback", new LuaInterface::LuaCallbackEvent(code, ""));
    call->setDelay(DEFERRED_PLAY_DELAY);
    if (!call->isEnabled())
    {
        call->setEnabled(true);
    }
    // The dataset takes ownership and adopt returns the plain pointer, which the root then gets as
    // its child.
    root->addChild(dataset->adopt(std::move(call)));
    // With a disabled manager the name is not noted, so isPlaying does not report a sound that
    // will not be heard.
    if (!isDisabled(audio(L)))
    {
        pendingSounds += fullName;
    }
}

// Passed through twice for a normal play: first from the script, which defers it, then from the
// deferred code with true as third argument, which reaches the manager. A script may pass true
// itself to skip the delay.
int play(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 3, "sound.play", "snb");
    const int count = lua_gettop(L);
    const float fadeTime = count >= 2 ? numberArgument(L, 2) : 0.0f;
    const bool immediate = count >= 3 && LuaInterface::toBoolean(L, 3);
    const stratum::String name = LuaInterface::getString(L, 1);
    const stratum::String fullName = getFullSoundName(L, name);
    // While the UI is loading, an immediate play is put off too; the deferred call comes back here
    // and is put off again until loading has ended.
    if (!immediate || (tarn::ui != nullptr && tarn::ui->isLoading()))
    {
        LuaInterface::converting(L, [&] { deferPlay(L, name, fullName, fadeTime); });
        return 0;
    }
    // Taken off the list before the manager is asked, so a play that fails does not leave its name
    // reported as playing. Just the first matching entry goes.
    const int pending = pendingSounds.indexOf(fullName);
    if (pending >= 0)
    {
        pendingSounds.removeAt(pending);
    }
    // An engine exception, such as one for an unknown sound, becomes a warning and the script runs
    // on. A script error, such as the one audio raises without a manager, is passed on.
    try
    {
        audio(L).play(fullName, fadeTime, 1.0f);
    }
    catch (const LuaInterface::RaisedError&)
    {
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::reportWarning(L, e.getMessage());
    }
    return 0;
}

// The fade time is 0 when it is left out. The name is completed as in play, so a bare name needs
// an active scene here as well.
int stop(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 2, "sound.stop", "sn");
    const stratum::String fullName = getFullSoundName(L, LuaInterface::getString(L, 1));
    const float fadeTime = lua_gettop(L) >= 2 ? numberArgument(L, 2) : 0.0f;
    audio(L).stop(fullName, fadeTime);
    return 0;
}

int isPlaying(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sound.isPlaying", "s");
    const stratum::String fullName = getFullSoundName(L, LuaInterface::getString(L, 1));
    // Pending names count as playing, so a script that asks right after sound.play gets true
    // although the sound has not started yet. For such a name the manager is not consulted.
    lua_pushboolean(L, pendingSounds.contains(fullName) || audio(L).isAnyPlaying(fullName));
    return 1;
}

int exists(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sound.exists", "s");
    const stratum::String fullName = getFullSoundName(L, LuaInterface::getString(L, 1));
    // As in isPlaying, a pending name answers true before the manager's list is looked at.
    lua_pushboolean(L, pendingSounds.contains(fullName) || audio(L).getSounds().hasKey(fullName));
    return 1;
}

int setMasterVolume(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sound.setMasterVolume", "n");
    audio(L).setGlobalGain(numberArgument(L, 1));
    return 0;
}

int getMasterVolume(lua_State* L)
{
    return LuaInterface::pushNumber(L, audio(L).getGlobalGain());
}

int setCategoryVolume(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "sound.setCategoryVolume", "sn");
    const stratum::String category = LuaInterface::getString(L, 1);
    const float volume = numberArgument(L, 2);
    // The name "master" is reserved for the global gain and is not looked up as a category, so
    // this does the same as setMasterVolume. getCategoryVolume makes the same exception, which
    // keeps reading and writing in step.
    if (category == "master")
    {
        audio(L).setGlobalGain(volume);
    }
    else
    {
        audio(L).getCategory(category)->setGain(volume);
    }
    return 0;
}

int getCategoryVolume(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sound.getCategoryVolume", "s");
    const stratum::String category = LuaInterface::getString(L, 1);
    if (category == "master")
    {
        return LuaInterface::pushNumber(L, audio(L).getGlobalGain());
    }
    return LuaInterface::pushNumber(L, audio(L).getCategory(category)->getGain());
}

// A missing manager is a script error here, not the answer false; false means that the manager is
// the disabled one.
int isEnabled(lua_State* L)
{
    lua_pushboolean(L, !isDisabled(audio(L)));
    return 1;
}

// No main window counts as not focused.
bool windowFocused()
{
    return lumen::mainWindow != nullptr && lumen::mainWindow->isFocused();
}

// Acts just while the window has the focus and tells the script whether it did. The focus is read
// once, so the returned value matches what was done even if the focus changes in between.
int suspend(lua_State* L)
{
    const bool focused = windowFocused();
    if (focused)
    {
        audio(L).suspendAudio();
    }
    lua_pushboolean(L, focused);
    return 1;
}

// Mirror of suspend: false means that the window was not focused and the audio state was left as
// it was.
int resume(lua_State* L)
{
    const bool focused = windowFocused();
    if (focused)
    {
        audio(L).resumeAudio();
    }
    lua_pushboolean(L, focused);
    return 1;
}

int isSuspended(lua_State* L)
{
    lua_pushboolean(L, audio(L).isSuspended());
    return 1;
}

// The background sounds under the active scene's root, depth first in child order.
void collectLoopSounds(lumenui::Object* object, harray<LoopSound*>& found)
{
    // A sound is added before its children are visited, so an outer background sound comes before
    // those nested in it. The walk goes on below a found sound too. The object must not be null.
    if (LoopSound* sound = dynamic_cast<LoopSound*>(object))
    {
        found += sound;
    }
    for (lumenui::Object* child : object->getChildObjects())
    {
        collectLoopSounds(child, found);
    }
}

// Walks the tree anew on each call and returns plain pointers, which hold just until one of the
// objects is destroyed. The list is empty without an active scene or root.
harray<LoopSound*> backgroundSounds()
{
    harray<LoopSound*> found;
    if (tarn::activeScene != nullptr && tarn::activeScene->getRoot() != nullptr)
    {
        collectLoopSounds(tarn::activeScene->getRoot(), found);
    }
    return found;
}

int addBackgroundSound(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sound.addBackgroundSound", "s");
    const stratum::String fullName = getFullSoundName(L, LuaInterface::getString(L, 1));
    Chapter* chapter = tarn::activeScene != nullptr ? tarn::activeScene->getChapter() : nullptr;
    if (chapter == nullptr || tarn::activeScene->getRoot() == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to add background sound, no chapter loaded!");
    }
    auto owned = std::make_unique<LoopSound>(lumen::generateName("LoopSound"));
    // The chapter owns the object from here on and sound stays usable as a plain pointer. The
    // sound name is set before the object is attached, so it is not attached without one.
    LoopSound* sound = chapter->adopt(std::move(owned));
    sound->setProperty("sound", fullName);
    Scene::attachObject(sound);
    return LuaInterface::pushObjectTable(L, sound);
}

int removeBackgroundSound(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "sound.removeBackgroundSound", "s");
    const stratum::String fullName = getFullSoundName(L, LuaInterface::getString(L, 1));
    // Names first: a background sound nested in another one goes with it, so each is looked up again before
    // its own destroy.
    harray<stratum::String> names;
    for (LoopSound* sound : backgroundSounds())
    {
        if (sound->getFullSoundName() == fullName)
        {
            // The object's own name is kept, not the sound's: several objects may play the same
            // sound, and the chapter finds objects by their own names.
            names += sound->getName();
        }
    }
    // Without an active scene (start-up, chapter loading, the console) there is no background sound to remove.
    Chapter* chapter = tarn::activeScene != nullptr ? tarn::activeScene->getChapter() : nullptr;
    for (const stratum::String& name : names)
    {
        // Null when the object already went with an outer one destroyed in an earlier round; it is
        // then skipped.
        if (lumenui::Object* object = chapter != nullptr ? chapter->tryGetObject(name) : nullptr)
        {
            chapter->destroyObjects(object);
        }
    }
    // Counts the matches found, not the destroy calls. With two matches, one nested in the other,
    // the first destroy removes both, the second lookup finds nothing, and the result is still 2.
    return LuaInterface::pushNumber(L, static_cast<float>(names.size()));
}

// Gives one entry for each object in tree order, so a sound used by two objects is listed twice.
int getBackgroundSounds(lua_State* L)
{
    harray<stratum::String> names;
    for (LoopSound* sound : backgroundSounds())
    {
        names += sound->getSoundName();
    }
    return LuaInterface::pushStrings(L, names);
}

// Binding in class form: the base class supplies the Lua state and the argument access, and
// execute must set results to the number of values it pushed. A sound without a buffer has the
// duration 0.
class getDuration : public LuaCppFunction
{
protected:
    void execute() override
    {
        const stratum::String fullName = getFullSoundName(state, getStringArg(1));
        vox::Sound* sound = audio(state).getSound(fullName);
        // The two locks are taken one after the other, never together.
        vox::Buffer* buffer = sound->getBuffer();
        LuaInterface::pushNumber(state, buffer != nullptr ? buffer->getDuration() : 0.0f);
        results = 1;
    }
};

} // namespace

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("sound");
    // Registered under its short name while the prefix "sound" is set, so this has to come before
    // the prefix is cleared. The functions after it carry "sound." in their names.
    LuaInterface::registerBinding<getDuration>("getDuration");
    LuaInterface::namespacePrefix = "";
    // The source built in deferPlay calls this function by this name and argument order, so a
    // change here must be made there too.
    LuaInterface::registerFunction(play, "sound.play");
    LuaInterface::registerFunction(stop, "sound.stop");
    LuaInterface::registerFunction(isPlaying, "sound.isPlaying");
    LuaInterface::registerFunction(exists, "sound.exists");
    LuaInterface::registerFunction(setMasterVolume, "sound.setMasterVolume");
    LuaInterface::registerFunction(getMasterVolume, "sound.getMasterVolume");
    LuaInterface::registerFunction(setCategoryVolume, "sound.setCategoryVolume");
    LuaInterface::registerFunction(getCategoryVolume, "sound.getCategoryVolume");
    LuaInterface::registerFunction(isEnabled, "sound.isEnabled");
    LuaInterface::registerFunction(suspend, "sound.suspend");
    LuaInterface::registerFunction(resume, "sound.resume");
    LuaInterface::registerFunction(isSuspended, "sound.isSuspended");
    LuaInterface::registerFunction(addBackgroundSound, "sound.addBackgroundSound");
    LuaInterface::registerFunction(removeBackgroundSound, "sound.removeBackgroundSound");
    LuaInterface::registerFunction(getBackgroundSounds, "sound.getBackgroundSounds");
}

} // namespace lua_sound
