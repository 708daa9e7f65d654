// Engine utilities: the user data folder, fatal errors and how the process ends after one, relative
// time texts and the directory part of a path.
#pragma once

#include "base/hstring.h"

namespace stratum
{
class _Exception;
}

namespace lumenui
{
class BaseImage;
class Object;
class Texture;
} // namespace lumenui

namespace lumen
{
class Texture;
}

namespace lumenuiparticle
{
class Base;
}

template <typename T> class harray;

namespace tarn
{

// The user data folder once getUserFolder has resolved it; later changes of the settings do not move it.
extern stratum::String userFolder;
// Set while the fatal error box is on screen.
extern bool fatalBoxShown;
// Called, when set, just before the process exits on an error.
extern void (*exitHook)();

// The user data folder, ending in "/", made from the settings "title", "user_folder_no_unicode" and
// "user_folder_method" on the first call.
stratum::String getUserFolder();
// Logs the exception in a block, stops input reaching the engine, shows the fatal box and ends the process.
void reportFatalException(const stratum::_Exception& e);
// Shows the box (once: a second call while it shows returns at once) and ends the process with code 1.
void showFatalErrorBox(const stratum::String& title, const stratum::String& text);
// Ends the main loop, calls exitHook and exits with code 1.
[[noreturn]] void exitWithError();
// The fatal box's close callback.
void onFatalErrorBoxClosed(int button);
// "Just now", "a minute ago", "<n> hours ago", ... for a time that many seconds back.
stratum::String formatTimeAgo(float seconds);
// Appends every dataset texture the object and the objects below it use, each once, a linked texture right
// after its first user.
void collectTextures(lumenui::Object* object, harray<lumenui::Texture*>& list);
// Appends the textures one image uses: an image's texture and its links, a composite image's parts' textures.
void collectObjectTextures(lumenui::BaseImage* image, harray<lumenui::Texture*>& list);
// Appends every particle UI object of the object's tree, depth first, the object itself first.
void collectParticleObjects(lumenui::Object* object, harray<lumenuiparticle::Base*>& list);
// The render-system textures of the particle systems those objects hold, each once.
harray<lumen::Texture*> collectParticleTextures(lumenui::Object* object);
// Appends every engine video object ("tarn.VideoObject") of the object's tree, depth first, the object itself
// first.
void collectVideoObjects(lumenui::Object* object, harray<lumenui::Object*>& list);
// Switches the UI framework's localization, then tells "ui.OnLocalizationChanged" (when the script defines it)
// the previous one, whether or not it changed.
void setLocalization(const stratum::String& name);
// The text before the last "/" (else the last "\"); the whole path when it has neither.
stratum::String getDirectoryOf(const stratum::String& path);

} // namespace tarn
