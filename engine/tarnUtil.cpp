// Engine utilities: user folder, fatal error report and exit, relative time texts, path parts.
#include "engine/tarnUtil.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/Config.h"
#include "engine/EngineLog.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/vask.h"
#include "particles/System.h"
#include "particles/lumenparticle.h"
#include "particles/ui/ParticleObjects.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/CompositeImage.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tarn
{

// Resolves the user data folder, ends the process after a fatal error, and walks UI trees to
// gather textures, particle objects and video objects. An exception goes from reportFatalException
// to showFatalErrorBox, which waits until onFatalErrorBoxClosed clears fatalBoxShown; both of
// these end in exitWithError. The tree walks visit an object before its children and append to a
// list the caller owns. The three globals here are the state that outlives a call.
stratum::String userFolder;
bool fatalBoxShown = false;
void (*exitHook)() = nullptr;

namespace
{

using tarn::LOG_TAG;
const char* const companyName = "Vostra Games";

stratum::String fatalBoxText(const stratum::String& message)
{
    return "An error has ocurred!\n\nDetails:\n" + message +
           "\n---------------\nPlease check if you're running the latest version of the game, it's possible this "
           "issue has previously been reported and fixed.\nIf not, please contact Tech Support responsible for your "
           "copy of the game.\n\nSorry for the inconvenience!";
}

} // namespace

// An empty userFolder means not resolved yet, so the settings read here must be loaded before the
// first call: a non-empty result is kept for good.
stratum::String getUserFolder()
{
    if (!userFolder.empty())
    {
        return userFolder;
    }
    int method = 0;
    // The no-unicode setting wins when both are present; with neither matching, the method stays
    // 0.
    if (getConfigValue("user_folder_no_unicode") == "1")
    {
        method = 6;
    }
    else if (getConfigValue("user_folder_method") == "SPM_WIN32_LOCAL_USER")
    {
        method = 2;
    }
    userFolder = vask::getUserDataFolder(companyName, getConfigValue("title"), method);
    return userFolder;
}

void reportFatalException(const stratum::_Exception& e)
{
    try
    {
        stratum::Log::error(LOG_TAG,
                            "\n----------------------\nEXCEPTION: " + e.getMessage() + "\n----------------------\n");
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->setMouseDelegate(nullptr);
            lumen::mainWindow->setKeyboardDelegate(nullptr);
        }
    }
    catch (const stratum::_Exception&)
    {
        // The box below still tells the player what happened.
    }
    showFatalErrorBox("TARN ERROR!", fatalBoxText(e.getMessage()));
}

void showFatalErrorBox(const stratum::String& title, const stratum::String& text)
{
    if (fatalBoxShown)
    {
        return;
    }
    // Raised before the box opens, so that another fatal error arriving while it is being opened
    // returns above instead of opening a second one.
    fatalBoxShown = true;
    lumen::showMessageBox(title, text, lumen::MessageBoxButton::OK, lumen::MessageBoxStyle::CRITICAL,
                          onFatalErrorBoxClosed);
    // Holds the failing thread here, so its caller does not run on after the error; the flag is
    // polled every 100 ms.
    while (fatalBoxShown)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    exitWithError();
}

void exitWithError()
{
    if (lumen::mainWindow != nullptr)
    {
        lumen::mainWindow->terminateMainLoop();
    }
    // The hook runs before the segments are merged, so whatever it logs can still reach the
    // complete log.
    if (exitHook != nullptr)
    {
        exitHook();
    }
    // The log's segments become the complete game.log, as on a normal end.
    try
    {
        stratum::Log::mergeSegments();
    }
    catch (const stratum::_Exception& e)
    {
        std::fprintf(stderr, "The log could not be completed: %s\n", e.getMessage().c_str());
    }
    // Static destructors could still meet running worker threads; skip them so the exit code stays 1.
    std::fflush(nullptr);
    // _Exit runs no atexit handlers and need not flush stdio, hence the fflush of all output
    // streams just before it.
    std::_Exit(1);
}

void onFatalErrorBoxClosed(int)
{
    fatalBoxShown = false;
    exitWithError();
}

// Units are rounded down, and a negative time also reads "Just now". 90 s gives 1 minute, "a
// minute ago"; 290 s gives 4, "a few minutes ago"; 7199 s is still "an hour ago".
stratum::String formatTimeAgo(float seconds)
{
    if (seconds < 60.0f)
    {
        return "Just now";
    }
    if (seconds < 3600.0f)
    {
        const int minutes = static_cast<int>(std::floor(seconds / 60.0f));
        if (minutes == 1)
        {
            return "a minute ago";
        }
        return minutes < 5 ? stratum::String("a few minutes ago") : stratum::format("%d minutes ago", minutes);
    }
    if (seconds < 86400.0f)
    {
        const int hours = static_cast<int>(std::floor(seconds / 3600.0f));
        return hours == 1 ? stratum::String("an hour ago") : stratum::format("%d hours ago", hours);
    }
    // Kept as a double and printed with %.0f, so a huge time cannot overflow an int. 200000 s is
    // 2.3 days, "2 days ago".
    const double days = std::floor(static_cast<double>(seconds) / 86400.0);
    return days == 1.0 ? stratum::String("a day ago") : stratum::format("%.0f days ago", days);
}

// Duplicates are filtered in collectObjectTextures against the whole list, so textures the caller
// had already put there are not added again either.
void collectTextures(lumenui::Object* object, harray<lumenui::Texture*>& list)
{
    if (object == nullptr)
    {
        return;
    }
    for (lumenui::BaseImage* image : object->getUsedImages())
    {
        collectObjectTextures(image, list);
    }
    const harray<lumenui::Object*> children = object->getChildObjects();
    for (lumenui::Object* child : children)
    {
        collectTextures(child, list);
    }
}

void collectParticleObjects(lumenui::Object* object, harray<lumenuiparticle::Base*>& list)
{
    if (object == nullptr)
    {
        return;
    }
    if (lumenuiparticle::Base* particleObject = dynamic_cast<lumenuiparticle::Base*>(object))
    {
        list.add(particleObject);
    }
    const harray<lumenui::Object*> children = object->getChildObjects();
    for (lumenui::Object* child : children)
    {
        collectParticleObjects(child, list);
    }
}

harray<lumen::Texture*> collectParticleTextures(lumenui::Object* object)
{
    harray<lumenuiparticle::Base*> objects;
    collectParticleObjects(object, objects);
    harray<lumen::Texture*> textures;
    for (lumenuiparticle::Base* particleObject : objects)
    {
        if (particleObject->getSystem() == nullptr)
        {
            continue;
        }
        for (const auto& [name, record] : particleObject->getSystem()->getTextures())
        {
            // Compares the texture rather than the name, so two names that share one texture give
            // one entry.
            if (record != nullptr && !textures.contains(record->getTexture()))
            {
                textures.add(record->getTexture());
            }
        }
    }
    return textures;
}

void collectVideoObjects(lumenui::Object* object, harray<lumenui::Object*>& list)
{
    if (object == nullptr)
    {
        return;
    }
    // Matches the reported class name exactly, unlike the dynamic_cast for particle objects: a
    // subclass reporting another name is passed over.
    if (object->getClassName() == "tarn.VideoObject")
    {
        list.add(object);
    }
    const harray<lumenui::Object*> children = object->getChildObjects();
    for (lumenui::Object* child : children)
    {
        collectVideoObjects(child, list);
    }
}

// A null image, or one that is neither kind, fails both casts and adds nothing.
void collectObjectTextures(lumenui::BaseImage* image, harray<lumenui::Texture*>& list)
{
    if (auto* plain = dynamic_cast<lumenui::Image*>(image))
    {
        lumenui::Texture* texture = plain->getTexture();
        if (texture == nullptr)
        {
            return;
        }
        if (!list.contains(texture))
        {
            list.add(texture);
        }
        // Links are looked at even when the texture itself was already listed, but only one level
        // deep: links of a link are not followed. With A listed, a texture B linking to A and C
        // leaves A, B, C.
        for (lumenui::Texture* link : texture->getLinks())
        {
            if (link != nullptr && !list.contains(link))
            {
                list.add(link);
            }
        }
    }
    else if (auto* composite = dynamic_cast<lumenui::CompositeImage*>(image))
    {
        for (const lumenui::CompositeImage::ImageRef& part : composite->getImageRefs())
        {
            // Recursion lets a composite contain further composites.
            collectObjectTextures(part.image, list);
        }
    }
}

void setLocalization(const stratum::String& name)
{
    // Read before the switch, which replaces it; the script function then runs with the new
    // localization already set.
    const stratum::String previous = lumenui::getLocalization();
    lumenui::setLocalization(name);
    if (LuaInterface::isFunction("ui.OnLocalizationChanged"))
    {
        // The name goes in as a literal: a quote in it must not change the code.
        LuaInterface::execute(LuaInterface::mainState,
                              "ui.OnLocalizationChanged(" + LuaInterface::toStringLiteral(previous) + ")");
    }
}

stratum::String getDirectoryOf(const stratum::String& path)
{
    std::size_t separator = path.rfind('/');
    if (separator == std::string::npos)
    {
        // Backslashes count only when there is no slash at all: "a/b\c" gives "a", "a\b" gives
        // "a", and "/x" gives an empty string.
        separator = path.rfind('\\');
    }
    return separator == std::string::npos ? path : stratum::String(path.substr(0, separator));
}

} // namespace tarn
