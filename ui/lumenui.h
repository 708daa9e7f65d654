// lumenui: the UI framework's module level: settings, object and animator factories, the dataset registry,
// localisation, the viewport and the cursor.
#pragma once

#include "base/hmap.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "platform/Texture.h"

namespace lumenui
{

class Animator;
class Dataset;
class Object;

// Each makes a new node of one class, owned by the caller.
using ObjectFactory = Object* (*)(const stratum::String& name);
using AnimatorFactory = Animator* (*)(const stratum::String& name);

// Tag of every log line of the framework.
extern stratum::String logTag;
// Objects draw their debug overlay.
extern bool debugEnabled;
// Image buttons show their hover images and the hover highlight.
extern bool hoverEffectEnabled;
// transformWindowPoint clamps into the viewport.
extern bool limitCursorToViewport;
// Load mode and managed flag of a dataset texture that names none.
extern lumen::Texture::LoadMode defaultTextureLoadMode;
extern bool defaultManagedTextures;
// The part of the window the UI covers, in window pixels.
extern planar::Rectangle viewport;
// Texts folder of a dataset that names none.
extern stratum::String defaultTextsPath;
// Localisation used when the current one has no texts folder.
extern stratum::String defaultLocalization;
// The current localisation.
extern stratum::String localization;
extern stratum::Map<stratum::String, Dataset*> datasets;
extern stratum::Map<stratum::String, ObjectFactory> objectFactories;
extern stratum::Map<stratum::String, AnimatorFactory> animatorFactories;

// Resets the settings and registers the built-in object and animator factories.
void init();
// Deletes every dataset, the retired ones too, and empties the registries.
void destroy();
// True while destroy runs and afterwards, until the next init.
bool isDestroying();

// A name already registered throws _ObjectFactoryExistsException.
void registerObjectFactory(const stratum::String& typeName, ObjectFactory factory);
// A name not registered throws _ObjectFactoryNotExistsException.
void unregisterObjectFactory(const stratum::String& typeName);
void registerAnimatorFactory(const stratum::String& typeName, AnimatorFactory factory);
// Deprecated type names are replaced, with a warning; null without a factory.
Object* createObject(const stratum::String& typeName, const stratum::String& objectName);
Animator* createAnimator(const stratum::String& typeName, const stratum::String& animatorName);

// A taken name throws stratum::_Exception; nothing happens while the framework is being destroyed.
void registerDataset(const stratum::String& name, Dataset* dataset);
bool unregisterDataset(const stratum::String& name);
// How a dataset a script can reach is deleted: at once it leaves the registry (its name is free again), its nodes are
// destroyed as Dataset::destroyObjects destroys them and its own handlers go with their queued calls (a watch on it
// reads null); its memory is freed by freeRetiredObjects, or by destroy. Retiring it again does nothing.
void retireDataset(Dataset* dataset);
// Throws stratum::_Exception for a name not registered.
Dataset* getDatasetByName(const stratum::String& name);
// Null for a name not registered.
Dataset* findDataset(const stratum::String& name);
// Changes when names may change meaning (datasets registered, dropped, unloaded or restored, loader renames); for
// a single object forgotten see NameWatch.h. Whoever keeps look-ups by name compares it to know they still hold.
unsigned long long getNameGeneration();
void _namesChanged();

// These walk the datasets registered when they begin, in name order, passing over those retired meanwhile: no
// dataset's memory is freed during a walk.
void notifyEvent(const stratum::String& type);
void processEvents();
void update(float timeDelta);
void unloadUnusedTextures();
// Frees what every dataset destroyed or unloaded since the last call (Dataset::destroyObjects, Dataset::unload), then
// the retired datasets. Called where no engine or script frame can hold one: the end of the main loop's frame. While
// frames are held (lumen::FrameHold: inside a script's call) it frees nothing and warns; the frame's end frees it.
void freeRetiredObjects();

stratum::String getLocalization();
stratum::String getDefaultLocalization();
stratum::String getDefaultTextsPath();
// The bytes of a refused locale name its message quotes: the name may be as long as the file or script that gave it.
constexpr std::size_t kMaxQuotedLocaleBytes = 32;
// The longest locale name: a file name's. No longer one names a texts folder, and every text and picture lookup
// builds its paths with the whole name.
constexpr std::size_t kMaxLocaleNameBytes = 255;
// A locale names one folder inside a texts or image folder: any name is taken but one that could lead out of it or
// cut the path short ('/', '\', ".." or a NUL byte) or is longer than kMaxLocaleNameBytes. "" is the default texts,
// where a name without its folder falls back too.
bool isLocaleName(const stratum::String& name);
// What a locale name is, as the refusals of one say it.
stratum::String describeLocaleNames();
// A new localisation reloads the texts and textures of every loaded dataset, then tells their nodes
// LocalizationChanged. A name that is no locale name is refused with stratum::_Exception, nothing changed.
void setLocalization(const stratum::String& name);

// Window pixels to UI coordinates (clamped into the viewport while limitCursorToViewport is on); a window
// without client area (minimised) leaves the point unchanged.
planar::Vector2 transformWindowPoint(const planar::Vector2& windowPoint);
// The cursor in UI coordinates, as the engine stored it for this frame.
planar::Vector2 getCursorPosition();
void setCursorPosition(const planar::Vector2& position);
void setViewport(const planar::Rectangle& value);

} // namespace lumenui
