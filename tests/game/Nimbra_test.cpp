// The cross-promotion catalogue: "game.cfg" records, the game id, the library dataset, the font, the rate link
// and the addresses that may reach the OS.
#include <gtest/gtest.h>

#include "base/hexception.h"
#include "game/nimbra.h"
#include "tests/DocPage.h"
#include "tests/game/NimbraFixture.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"
#include "ui/lumenui.h"

namespace
{

using tarn::test::NimbraFixture;

// The result points into nimbra::games, so it is valid only while that list is unchanged;
// nimbra::destroy() empties it. Gives null when no record has the name.
const nimbra::Game* findGame(const stratum::String& name)
{
    for (const nimbra::Game& game : nimbra::games)
    {
        if (game.name == name)
        {
            return &game;
        }
    }
    return nullptr;
}

class NimbraCatalogue : public NimbraFixture
{
};

TEST_F(NimbraCatalogue, GameCfgEntriesAreReadAsWrittenFromTheFirstCategoryOnly)
{
    struct Case
    {
        const char* folder;
        const char* config;
        const char* store;
        const char* rate;
    };
    // A line is trimmed at both ends and split at its first colon, with nothing trimmed around
    // that colon. So "UrlStore: x" keeps the blank in its value, "UrlStore :x" has a key that
    // matches nothing, and a port or query keeps its colons. The first of two equal keys wins.
    // Entries of a second category are dropped even when the first lacks them, which is why
    // two_categories has no rate address.
    const Case cases[] = {
        {"blank_after", "[g]\nUrlStore: https://s.example/a\n", " https://s.example/a", ""},
        {"blank_before", "[g]\nUrlStore :https://s.example/b\nUrlRateMe:https://r.example/b\n", "",
         "https://r.example/b"},
        {"colons", "[g]\nUrlStore:https://s.example:8080/c?x=1:2\n", "https://s.example:8080/c?x=1:2", ""},
        {"two_categories",
         "[first]\nUrlStore:https://one.example\n[second]\nUrlStore:https://two.example\n"
         "UrlRateMe:https://two.example/rate\n",
         "https://one.example", ""},
        {"repeated", "[g]\nUrlStore:https://first.example\nUrlStore:https://second.example\n", "https://first.example",
         ""},
        {"padded_lines", "\n   # a comment\n  [g]  \n   UrlRateMe:https://r.example/p  \n\n", "",
         "https://r.example/p"},
        {"no_store", "[g]\nUrlVostra:https://site.example\nUrlFacebookShare:https://share.example\n", "", ""},
    };
    for (const Case& c : cases)
    {
        // Every folder must exist before startCatalogue(), which does the scan.
        addGame(c.folder, c.config);
    }
    startCatalogue();
    for (const Case& c : cases)
    {
        const nimbra::Game* record = findGame(c.folder);
        ASSERT_NE(record, nullptr) << c.folder;
        EXPECT_EQ(record->storeUrl, c.store) << c.folder;
        EXPECT_EQ(record->rateMeUrl, c.rate) << c.folder;
    }
    // The key UrlVostra fills siteUrl; a record without a store address is still kept.
    EXPECT_EQ(findGame("no_store")->siteUrl, "https://site.example");
    EXPECT_EQ(findGame("no_store")->facebookShareUrl, "https://share.example");
    // Listing order, the running game among them.
    harray<stratum::String> names;
    for (const nimbra::Game& record : nimbra::games)
    {
        names.add(record.name);
    }
    // Ten records: seven from the table and the fixture's P, Q and R. The order ignores case, so P
    // stands between no_store and padded_lines; by plain character codes the capitals would come
    // first.
    EXPECT_EQ(names, harray<stratum::String>({"blank_after", "blank_before", "colons", "no_store", "P", "padded_lines",
                                              "Q", "R", "repeated", "two_categories"}));
    // Being the current game does not take P out of the list checked above.
    EXPECT_EQ(nimbra::currentGame.name, "P");
    EXPECT_EQ(nimbra::getRateLink(), "https://rate.example/P");
}

TEST_F(NimbraCatalogue, FoldersWithoutAUsableGameCfgAreSkippedWithALineNamingThem)
{
    // Writing only images.tex creates the folder without a game.cfg, which is a warning; a file
    // that has no category is an error.
    game.write("data/nimbra/games/set/games/no_config/images.tex", "<Dataset/>\n");
    addGame("no_category", "UrlStore:https://s.example\n");
    addGame("empty", "");
    startCatalogue();
    EXPECT_EQ(findGame("no_config"), nullptr);
    EXPECT_EQ(findGame("no_category"), nullptr);
    EXPECT_EQ(findGame("empty"), nullptr);
    // Only P, Q and R remain: one unusable folder neither stops the scan nor leaves a half-filled
    // record.
    EXPECT_EQ(nimbra::games.size(), 3);
    EXPECT_TRUE(logged("[nimbra] WARNING: Could not find 'game.cfg' in: no_config"));
    EXPECT_TRUE(logged("[nimbra] ERROR: CFG file 'game.cfg' in 'no_category' is malformed!"));
    EXPECT_TRUE(logged("[nimbra] ERROR: CFG file 'game.cfg' in 'empty' is malformed!"));
}

TEST_F(NimbraCatalogue, AGameIdMatchingNoFolderThrowsAfterThePathsAndTheDatasetAreSet)
{
    struct Case
    {
        const char* id;
        const char* gamesPath;
    };
    // The folder has to exist and be empty. A missing one takes another path, which logs and does
    // not throw.
    game.makeFolder("data/nimbra/games/none/games");
    // Case differences do not match; a games folder without sub-folders matches nothing.
    for (const Case& c : {Case{"p", "data/nimbra/games/set/games"}, Case{"P", "data/nimbra/games/none/games/"}})
    {
        start();
        const stratum::String message =
            tarn::test::thrownMessage([&] { nimbra::init(c.id, "data/nimbra/system", c.gamesPath); });
        // The path is quoted as the caller passed it, so the second case keeps its closing slash
        // in the message.
        EXPECT_EQ(message, stratum::format("[nimbra:141] Game ID '%s' does not match any directory in '%s'!", c.id,
                                           c.gamesPath));
        // The exception leaves the catalogue partly set up, with path and dataset in place but no
        // current game. A caller that catches it still has to call nimbra::destroy().
        EXPECT_EQ(nimbra::getSystemPath(), "data/nimbra/system");
        EXPECT_NE(nimbra::dataset, nullptr);
        EXPECT_EQ(nimbra::currentGame.name, "");
        nimbra::destroy();
        // Each round gets a fresh engine. The two calls must stay paired and in this order: gtest
        // runs TearDown() once more after the body, and a second SetUp() without it would save the
        // fixture's own URL hook as the previous one.
        TearDown();
        SetUp();
    }
}

TEST_F(NimbraCatalogue, MissingFoldersAreLoggedAndThrowNothing)
{
    start();
    // 'P' matches nothing here either, but a games folder that is missing altogether is only
    // logged, unlike an existing one without a match.
    EXPECT_NO_THROW(nimbra::init("P", "data/nowhere", "data/nimbra/games/missing"));
    EXPECT_TRUE(logged("[nimbra] WARNING: System path could not be found: data/nowhere"));
    EXPECT_TRUE(logged("[nimbra] WARNING: Games path could not be found: data/nimbra/games/missing"));
    EXPECT_EQ(nimbra::dataset, nullptr);
    EXPECT_EQ(nimbra::games.size(), 0);
    nimbra::destroy();

    // Now the system folder exists but holds no nimbra.dts, which is reported as an error with the
    // full path that was tried.
    game.write("data/bare/readme.txt", "no dataset here\n");
    EXPECT_NO_THROW(nimbra::init("P", "data/bare", ""));
    EXPECT_TRUE(logged("[nimbra] ERROR: Dataset could not be found in system path: data/bare/nimbra.dts"));
    // Without a games path nothing is scanned and the running game stays unnamed.
    nimbra::openRateLink();
    EXPECT_TRUE(logged("[nimbra] ERROR: The current game '' does not have a Rate-Me URL defined!"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(NimbraCatalogue, DestroyReleasesTheDatasetThePathsAndTheGames)
{
    startCatalogue();
    // Makes sure the dataset was registered at all, so that its absence after destroy() means
    // something.
    ASSERT_NE(lumenui::findDataset("nimbra"), nullptr);
    nimbra::destroy();
    EXPECT_EQ(lumenui::findDataset("nimbra"), nullptr);
    EXPECT_EQ(nimbra::dataset, nullptr);
    EXPECT_EQ(nimbra::getSystemPath(), "");
    EXPECT_EQ(nimbra::getGamesPath(), "");
    EXPECT_EQ(nimbra::games.size(), 0);
    EXPECT_EQ(nimbra::getRateLink(), "");
    // With no system path the result is the bare folder name, without a leading slash.
    EXPECT_EQ(nimbra::getFontsPath(), "fonts");
}

TEST_F(NimbraCatalogue, OnlyHttpAndHttpsAddressesReachTheOs)
{
    struct Case
    {
        const char* url;
        bool opens;
    };
    // The scheme is compared without regard to case, and a permitted scheme is not enough: the
    // https address with a line break in it is refused as well. Neither the engine nor the
    // catalogue is started for this check.
    const Case cases[] = {
        {"https://store.example/q", true},       {"HTTP://store.example/q", true},
        {"file:///etc/passwd", false},           {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},          {"/usr/bin/xterm", false},
        {"https://store.example/\nline", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so the comparison below sees this address alone.
        opened.clear();
        EXPECT_EQ(nimbra::openAddress(c.url), c.opens) << c.url;
        // An accepted address arrives exactly as given, so "HTTP" keeps its capitals.
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    }
    EXPECT_TRUE(logged("[nimbra] ERROR: Refusing to open 'file:///etc/passwd': only http and https addresses are "
                       "opened."));
}

TEST_F(NimbraCatalogue, TheRateLinkOpensOnlyASafeAddress)
{
    // The record may hold such an address; the refusal comes when it is about to be opened.
    addGame("S", "[g]\nUrlRateMe:file:///home/player/.bashrc\n");
    startCatalogue();
    nimbra::openRateLink();
    EXPECT_EQ(opened, std::vector<std::string>{"https://rate.example/P"});
    nimbra::destroy();
    nimbra::init("S", "data/nimbra/system", "data/nimbra/games/set/games");
    nimbra::openRateLink();
    // The one entry is P's from before; opening the link of S added none.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(logged("Refusing to open 'file:///home/player/.bashrc'"));
}

TEST_F(NimbraCatalogue, TheFontFollowsTheLocalizationAndIsRegisteredOnceWhileAScreenExists)
{
    struct Case
    {
        const char* localization;
        const char* file;
        float height;
        float lineOffset;
    };
    // The text renderer comes up before its TrueType part and goes down after it. Both outlive the
    // rounds of the loop, so a font left registered in one round would still be there in the next.
    scrib::init();
    scribttf::init();
    // Writing the readme creates the fonts folder without any font file. The checks are therefore
    // about which file and sizes are chosen, not about loading glyphs.
    game.write("data/nimbra/system/fonts/readme.txt", "the fonts folder\n");
    // A negative line offset: the font's own descender, which a missing file leaves unknown.
    const Case cases[] = {
        {"ru", "ptsans.ttf", 60.0f, 4.0f},
        {"ja_JP", "ume-tgs5.ttf", 44.0f, -1.0f},
        {"ko", "UnDotum.ttf", 60.0f, 4.0f},
        {"zh-TW", "simhei.ttf", 50.0f, -1.0f},
        {"", "SourceSansPro-Regular.ttf", 60.0f, 4.0f},
        {"de", "SourceSansPro-Regular.ttf", 60.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        startCatalogue();
        lumenui::setLocalization(c.localization);
        // Without a screen this call registers nothing; creating the screen below is what brings
        // the font in.
        nimbra::loadFonts();
        EXPECT_FALSE(scrib::mainRenderer->hasFont("nimbra")) << "no screen yet: " << c.localization;
        ASSERT_NE(nimbra::createMoreGamesScreen(ui->getRootObject()), nullptr);
        auto* font = dynamic_cast<scribttf::FontTtf*>(scrib::mainRenderer->getFont("nimbra"));
        ASSERT_NE(font, nullptr) << c.localization;
        EXPECT_EQ(font->getFontFile(), stratum::String("data/nimbra/system/fonts/") + c.file) << c.localization;
        EXPECT_EQ(font->getHeight(), c.height) << c.localization;
        EXPECT_EQ(font->getLineHeight(), c.height) << c.localization;
        // Rows with -1 skip this check, since their offset would have to come from the font file.
        if (c.lineOffset >= 0.0f)
        {
            EXPECT_EQ(font->getLineOffset(), c.lineOffset) << c.localization;
        }
        // A second call and a new screen keep the first font.
        nimbra::destroyMoreGamesScreen();
        // Had the font been chosen again, the new localization would select ptsans.ttf. The same
        // pointer afterwards shows that the first registration was kept, although its screen is
        // gone.
        lumenui::setLocalization("ru");
        nimbra::createMoreGamesScreen(ui->getRootObject());
        EXPECT_EQ(scrib::mainRenderer->getFont("nimbra"), font);
        nimbra::destroyMoreGamesScreen();
        nimbra::destroy();
        // Destroying the screen keeps the font; destroying the catalogue removes it, and only then
        // can another localization choose anew.
        EXPECT_FALSE(scrib::mainRenderer->hasFont("nimbra"));
        lumenui::setLocalization("");
        TearDown();
        SetUp();
    }
    scribttf::destroy();
    scrib::destroy();
}

// The guide's table of the landing page's fonts, where languages are added, names the files and heights the
// catalogue loads.
TEST(NimbraFonts, TheGuideListsTheFontFileAndHeightOfEveryLocale)
{
    const std::string guide = tarn::test::docsPage("authoring.md");
    // Builds a table row exactly as the guide must contain it, spaces and backticks included. The
    // height is cut to an integer because to_string() on a float would give "60.000000" where the
    // guide has 60. The caller adds backticks to the locale, since the default row has none.
    const auto row = [](const std::string& locale, const nimbra::FontChoice& font)
    { return "| " + locale + " | `" + font.file + "` | " + std::to_string(static_cast<int>(font.height)) + " |"; };
    // The check runs one way: each entry in the code needs its row, but a surplus row in the guide
    // goes unnoticed.
    for (const nimbra::FontChoice& font : nimbra::FONT_CHOICES)
    {
        EXPECT_NE(guide.find(row(std::string("`") + font.prefix + "`", font)), std::string::npos) << font.prefix;
    }
    EXPECT_NE(guide.find(row("anything else", nimbra::DEFAULT_FONT)), std::string::npos);
}

} // namespace
