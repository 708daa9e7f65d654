// The cross-promotion catalogue: folder scan, "game.cfg" records, library dataset, font and rate link.
#include "game/nimbra.h"

#include <memory>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/hresource.h"
#include "engine/Chapter.h"
#include "engine/vask.h"
#include "game/MoreGamesScreen.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"

namespace nimbra
{

// Log lines of this module are filed under this tag.
stratum::String logTag = "nimbra";
// Owned here from init until destroy, which retires it instead of deleting it.
lumenui::Dataset* dataset = nullptr;
harray<Game> games;
Game currentGame;

namespace
{

// Both paths are empty before init and again after destroy. An empty system path means that no
// catalogue is set up: loadFonts then does nothing, and the game shell skips destroy.
stratum::String systemPath;
stratum::String gamesPath;

const char* const CONFIG_FILE = "game.cfg";

// Releases a parsed CFG list on every way out of the scan of one game.
struct CategoriesHolder
{
    // Null until the parse succeeds, which is how readGame recognises a failed one.
    harray<vask::CfgCategory*>* list = nullptr;
    ~CategoriesHolder() { vask::destroyCfgCategories(list); }
};

// The record of one game folder, or false when its "game.cfg" is missing or unusable (logged).
bool readGame(const stratum::String& folder, Game& game)
{
    const stratum::String file = stratum::Path::join(stratum::Path::join(gamesPath, folder), CONFIG_FILE);
    if (!stratum::Resource::exists(file))
    {
        stratum::Log::warning(logTag, "Could not find 'game.cfg' in: " + folder);
        return false;
    }
    CategoriesHolder parsed;
    // A parse error costs only this game. The exception is logged and execution falls through to
    // the null test below, so such a file leaves two error lines and the scan goes on with the
    // next folder.
    try
    {
        parsed.list = vask::parseCfgResource(file);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(logTag, e.getMessage());
    }
    if (parsed.list == nullptr)
    {
        stratum::Log::errorFormatted(logTag, "CFG file '%s' could not be loaded!", file.c_str());
        return false;
    }
    // Guards the at(0) below, as an empty file can parse into an empty list.
    if (parsed.list->size() == 0)
    {
        stratum::Log::errorFormatted(logTag, "CFG file '%s' in '%s' is malformed!", CONFIG_FILE, folder.c_str());
        return false;
    }
    // The record is replaced only once the file has proved usable, so a caller's record is
    // untouched when false is returned. Addresses that the file does not give stay empty.
    game = Game(folder);
    // Only the first category counts. Keys must match exactly, and unknown ones are passed over
    // without a message.
    for (const auto& entry : parsed.list->at(0)->values)
    {
        if (entry.first == "UrlVostra")
        {
            game.siteUrl = entry.second;
        }
        else if (entry.first == "UrlStore")
        {
            game.storeUrl = entry.second;
        }
        else if (entry.first == "UrlRateMe")
        {
            game.rateMeUrl = entry.second;
        }
        else if (entry.first == "UrlFacebookShare")
        {
            game.facebookShareUrl = entry.second;
        }
    }
    return true;
}

void scanGames(const stratum::String& gameId, const stratum::String& givenGamesPath)
{
    // A missing folder only warns and returns before the game id is checked, so init succeeds with
    // an unnamed currentGame and no games.
    if (!stratum::ResourceDirectory::exists(gamesPath, true))
    {
        stratum::Log::warning(logTag, "Games path could not be found: " + gamesPath);
        return;
    }
    for (const stratum::String& folder : stratum::ResourceDirectory::directories(gamesPath, false))
    {
        Game game;
        if (!readGame(folder, game))
        {
            continue;
        }
        games.add(game);
        if (game.name == gameId)
        {
            // A copy, not a reference into games, so shuffling or clearing that list does not
            // change the running game's record.
            currentGame = game;
        }
    }
    // An empty name means that no record matched. That includes a folder with the right name whose
    // "game.cfg" was skipped by readGame. The test relies on currentGame being unnamed before the
    // scan, as destroy leaves it.
    if (currentGame.name == "")
    {
        throw stratum::_Exception(stratum::format("Game ID '%s' does not match any directory in '%s'!", gameId.c_str(),
                                                  givenGamesPath.c_str()),
                                  "nimbra", 141);
    }
}

} // namespace

// The paths are stored before anything can throw, so destroy can still clean up after a failed
// init. The two halves are independent: an empty path skips its own half, and a missing system
// folder or dataset is logged without stopping the games scan.
void init(const stratum::String& gameId, const stratum::String& newSystemPath, const stratum::String& newGamesPath)
{
    stratum::Log::writePlain(logTag, "Initializing Nimbra.");
    systemPath = stratum::Path::normalise(newSystemPath);
    gamesPath = stratum::Path::normalise(newGamesPath);
    if (systemPath != "")
    {
        if (stratum::ResourceDirectory::exists(systemPath, true))
        {
            const stratum::String file = stratum::Path::join(systemPath, "nimbra.dts");
            if (stratum::Resource::exists(file))
            {
                dataset = createDataset(file, "nimbra");
            }
            else
            {
                stratum::Log::error(logTag, "Dataset could not be found in system path: " + file);
            }
        }
        else
        {
            stratum::Log::warning(logTag, "System path could not be found: " + systemPath);
        }
    }
    if (gamesPath != "")
    {
        // The path as given goes along for the exception's text, while the scan itself uses the
        // normalised one.
        scanGames(gameId, newGamesPath);
    }
}

void destroy()
{
    stratum::Log::writePlain(logTag, "Destroying Nimbra.");
    // The renderer may not exist, and the font is there only if loadFonts got as far as
    // registering it.
    if (scrib::mainRenderer != nullptr && scrib::mainRenderer->hasFont(FONT_NAME))
    {
        scrib::mainRenderer->destroyFont(scrib::mainRenderer->getFont(FONT_NAME));
    }
    // Retired, as every dataset a script can reach: objects of other datasets let go of its images now, and its memory
    // goes at the frame's end or with the framework's own stop.
    if (dataset != nullptr)
    {
        lumenui::retireDataset(dataset);
        releaseResourcesUsedElsewhere(dataset);
        dataset = nullptr;
    }
    systemPath = "";
    gamesPath = "";
    games.clear();
    // Back to an unnamed record, which the check at the end of scanGames needs if init runs again.
    currentGame = Game();
}

stratum::String getSystemPath()
{
    return systemPath;
}

stratum::String getGamesPath()
{
    return gamesPath;
}

stratum::String getFontsPath()
{
    return systemPath == "" ? stratum::String("fonts") : systemPath + "/fonts";
}

lumenui::Dataset* createDataset(const stratum::String& filename, const stratum::String& name)
{
    // The unique_ptr frees the dataset when load throws; ownership passes to the caller only after
    // a successful load.
    auto created = std::make_unique<lumenui::Dataset>(filename, name);
    created->setTextsPath("texts");
    created->load();
    return created.release();
}

void loadFonts()
{
    if (systemPath == "")
    {
        return;
    }
    const stratum::String fontsPath = getFontsPath();
    if (!stratum::ResourceDirectory::exists(fontsPath, true))
    {
        stratum::Log::warning(logTag, "Fonts Path could not be found: " + fontsPath);
        return;
    }
    // A font that is already registered is kept even if the localisation has changed since. Only
    // after destroy has removed it can another call choose a different file.
    if (scrib::mainRenderer == nullptr || scrib::mainRenderer->hasFont(FONT_NAME) || moreGamesScreen == nullptr)
    {
        return;
    }
    const stratum::String localization = lumenui::getLocalization();
    const FontChoice* choice = &DEFAULT_FONT;
    // The first row whose prefix starts the localisation wins. For example "ja-JP" matches "ja"
    // and takes ume-tgs5.ttf at height 44, while "de" matches no row and keeps DEFAULT_FONT at
    // height 60.
    for (const FontChoice& candidate : FONT_CHOICES)
    {
        if (localization.startsWith(candidate.prefix))
        {
            choice = &candidate;
            break;
        }
    }
    const stratum::String file = stratum::Path::join(fontsPath, choice->file);
    // A descender of 0 or more is passed on, as the 4 of the "ru" row is. The -1 of "ja" and "zh"
    // selects the shorter constructor, which leaves the descender to the font.
    std::unique_ptr<scribttf::FontTtf> font =
        choice->descender >= 0.0f
            ? std::make_unique<scribttf::FontTtf>(file, FONT_NAME, choice->height, 1.0f, choice->height,
                                                  choice->descender)
            : std::make_unique<scribttf::FontTtf>(file, FONT_NAME, choice->height, 1.0f, choice->height);
    // Released only after registerFont has returned, so the font is freed if that call throws.
    // From then on the renderer holds it, and destroy removes it through the renderer.
    scrib::mainRenderer->registerFont(font.get(), false);
    font.release();
}

stratum::String getRateLink()
{
    return currentGame.rateMeUrl;
}

void openRateLink()
{
    if (currentGame.rateMeUrl == "")
    {
        stratum::Log::errorFormatted(logTag, "The current game '%s' does not have a Rate-Me URL defined!",
                                     currentGame.name.c_str());
        return;
    }
    openAddress(currentGame.rateMeUrl);
}

bool openAddress(const stratum::String& url)
{
    // The addresses come from data files: other schemes (file, mailto, a bare path) could start a local program.
    const stratum::String scheme = url.split(":", 1)[0].lowerCase();
    // The scheme is lowered first, so "HTTPS:" passes as "https:". The test for a colon is needed
    // as well: the bare word "http" has no separator, so its first piece is the whole text and
    // would pass the scheme test alone.
    if ((scheme != "http" && scheme != "https") || !url.contains(":"))
    {
        stratum::String shown = url;
        for (size_t i = 0; i < shown.size(); ++i)
        {
            // Control characters become '?' so that a line break in a data file cannot split the
            // log line. Without the cast, bytes from 0x80 up would be negative where char is
            // signed and every UTF-8 letter would be replaced too.
            if (static_cast<unsigned char>(shown[i]) < 0x20 || shown[i] == 0x7f)
            {
                shown[i] = '?';
            }
        }
        stratum::Log::error(logTag, "Refusing to open '" + shown + "': only http and https addresses are opened.");
        return false;
    }
    return vask::openUrl(url);
}

} // namespace nimbra
