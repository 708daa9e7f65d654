// nimbra: the cross-promotion catalogue: the advertised games read from their "game.cfg" files, the record of
// the running game with its rate link, the library dataset and the per-language font "nimbra".
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lumenui
{
class Dataset;
}

namespace nimbra
{

// One advertised game: its folder name and the addresses of its "game.cfg".
struct Game
{
    Game() = default;
    explicit Game(const stratum::String& name) : name(name) {}

    stratum::String name;
    stratum::String siteUrl;
    stratum::String storeUrl;
    stratum::String rateMeUrl;
    stratum::String facebookShareUrl;
};

// The font "nimbra" of the catalogue's screens: a file of the fonts folder, chosen by the start of the locale, its
// height in pixels and descender (below 0: the font's own); any other locale takes DEFAULT_FONT.
struct FontChoice
{
    const char* prefix;
    const char* file;
    float height;
    float descender;
};

inline constexpr const char* FONT_NAME = "nimbra";
inline constexpr FontChoice FONT_CHOICES[] = {
    {"ru", "ptsans.ttf", 60.0f, 4.0f},
    {"ja", "ume-tgs5.ttf", 44.0f, -1.0f},
    {"ko", "UnDotum.ttf", 60.0f, 4.0f},
    {"zh", "simhei.ttf", 50.0f, -1.0f},
};
inline constexpr FontChoice DEFAULT_FONT = {"", "SourceSansPro-Regular.ttf", 60.0f, 4.0f};

extern stratum::String logTag;
// The library dataset "nimbra" ("nimbra.dts" of the system folder); null when it was not found.
extern lumenui::Dataset* dataset;
// One record per game folder with a usable "game.cfg", in folder listing order until a More-Games screen shuffles
// it.
extern harray<Game> games;
// The folder whose name equals the game id; unnamed until init finds it.
extern Game currentGame;

// Stores the normalised paths, loads the library dataset and scans the games folder. Throws stratum::_Exception
// when a scanned games folder has no sub-folder named like the game id (the paths and the dataset stay set).
void init(const stratum::String& gameId, const stratum::String& systemPath, const stratum::String& gamesPath);
// Releases the "nimbra" font, the library dataset, the paths and the games; a More-Games screen is left alone.
void destroy();

stratum::String getSystemPath();
stratum::String getGamesPath();
// The system path followed by "/fonts"; "fonts" without a system path.
stratum::String getFontsPath();
// A loaded dataset the caller owns, with its texts read from the "texts" folder beside the file; an empty name
// names it after the file. A failing load takes the dataset back and throws.
lumenui::Dataset* createDataset(const stratum::String& filename, const stratum::String& name);
// Registers the font "nimbra" for the current localisation, once, while a More-Games screen exists.
void loadFonts();

// The running game's rate-me address; "" when none.
stratum::String getRateLink();
// Opens the rate-me address, or logs why not.
void openRateLink();
// Opens an address read from the catalogue: only http and https addresses reach the OS; anything else is refused
// with an error line. False when the address was refused.
bool openAddress(const stratum::String& url);

} // namespace nimbra
