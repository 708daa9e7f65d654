// The sample's languages as a player reaches them: chosen in the options and kept for the next start.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/DocPage.h"
#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"
#include "ui/TextEntryReader.h"

using namespace tarn::test;

namespace
{

std::size_t findInOrder(const std::string& log, const std::initializer_list<const char*>& lines)
{
    std::size_t from = 0;
    for (const char* line : lines)
    {
        from = log.find(line, from);
        if (from == std::string::npos)
        {
            ADD_FAILURE() << "missing in order: " << line << "\n" << log;
            return from;
        }
    }
    return from;
}

// The button at the top left of the options panel names the language and switches to the next: German, back to
// English, German again. The player's settings keep the last choice, so the second run starts in German, its switch
// caption too, with no warning about the player's settings.
TEST(EndToEnd, TheSamplesLanguageIsChosenInTheOptionsAndKeptForTheNextStart)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "4 key 27\n"
                              "16 click 745 30\n"
                              "22 screenshot " +
                                  at +
                                  "english.png\n"
                                  "23 click 268 170\n"
                                  "27 click 268 170\n"
                                  "31 click 268 170\n"
                                  "36 screenshot " +
                                  at +
                                  "german.png\n"
                                  "37 quit\n");
    folder.write("second.txt", "4 key 27\n"
                               "16 click 745 30\n"
                               "22 screenshot " +
                                   at +
                                   "again.png\n"
                                   "23 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::sampleGame));

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    findInOrder(first, {"[scripting] Welcome to the lake.", "[scripting] Language: Deutsch",
                        "[scripting] Language: English", "[scripting] Language: Deutsch"});
    // The player's settings, in the user folder (named after $USER, when set).
    std::string settings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path("home/data/Vostra Games")))
    {
        if (entry.path().filename() == "tarn.cfg")
        {
            settings = entry.path().string();
        }
    }
    // The language's line, beside whatever else the options keep (the fullscreen switch).
    std::ifstream settingsFile(settings);
    const std::string kept{std::istreambuf_iterator<char>(settingsFile), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(kept.rfind("locale: de\n", 0) == 0 || kept.find("\nlocale: de\n") != std::string::npos)
        << settings << ":\n" << kept;

    EXPECT_EQ(second.find("Welcome to the lake."), std::string::npos) << second;
    EXPECT_NE(second.find("[scripting] Willkommen am See."), std::string::npos) << second;
    EXPECT_EQ(second.find("WARNING"), std::string::npos) << second;

    // The button lies on the panel, in the switches' rows the captions read "On" and "Off" in English and "An" and
    // "Aus" in German: the second run's panel looks as the first one's after the switch, not as before it.
    const Picture button(std::string(testpaths::sampleGame) + "/data/ui/button.png");
    EXPECT_GT(pixelsLike(Picture(at + "english.png"), button, 214, 154, 110, 34, -212, -152), 110 * 34 * 3 / 4);
    const Picture english(at + "english.png"), german(at + "german.png"), again(at + "again.png");
    // The rows of the music switch and of the fullscreen switch: "On" and "Off" become "An" and "Aus".
    for (const int y : {216, 426})
    {
        SCOPED_TRACE(y);
        const auto sameCaption = [y](const Picture& a, const Picture& b)
        { return pixelsLike(a, b, 446, y, 100, 32) == 100 * 32; };
        EXPECT_FALSE(sameCaption(english, german));
        EXPECT_TRUE(sameCaption(german, again));
    }
    EXPECT_FALSE(pixelsLike(english, german, 214, 154, 110, 34) == 110 * 34) << "the button's own caption";
}

// A Japanese translation of the sample, made as docs/authoring.md says: texts/ja beside texts, and in ui.init the
// font file chosen by the language under the names the labels use. With the sample's own font the options' title
// (two kanji) is drawn as nothing, and the log's debug lines (TARN_LOG_DEBUG=1) name each character the font lacks,
// once; with a CJK font for Japanese the title is drawn.
TEST(EndToEnd, AJapaneseSampleDrawsItsTextsInTheFontChosenForTheLanguage)
{
    for (const bool ownFont : {false, true})
    {
        SCOPED_TRACE(ownFont ? "a font for Japanese" : "the sample's font");
        GameFolder folder;
        const std::string& at = folder.at;
        folder.write("steps.txt", "4 key 27\n"
                                  "16 click 745 30\n"
                                  "22 screenshot " +
                                      at +
                                      "options.png\n"
                                      "23 quit\n");
        const std::string cjk = std::string(testpaths::data) + "/cjk-font/DroidSansFallback-subset.ttf";
        const std::string translate =
            "mkdir game/data/ui/texts/ja && sed 's/^Options$/\xE8\xA8\xAD\xE5\xAE\x9A/; "
            "s/^Welcome to the lake.$/\xE6\xB9\x96\xE3\x81\xB8\xE3\x82\x88\xE3\x81\x86\xE3\x81\x93\xE3\x81\x9D"
            "\xE3\x80\x82/' game/data/ui/texts/ui.txt >game/data/ui/texts/ja/ui.txt && "
            "printf 'locale: ja\\n' >game/cfg/tarn.cfg.local && cp " +
            quoted(cjk) + " game/data/ui/fonts/" +
            (ownFont ? " && sed -i 's/font.create(\"DejaVuSans.ttf\"/font.create(tarn.getLocalization() == \"ja\" and "
                       "\"DroidSansFallback-subset.ttf\" or \"DejaVuSans.ttf\"/' game/data/lib/ui.lua"
                     : "");
        ASSERT_TRUE(runShell(copiedSampleGame(folder, translate) + "TARN_LOG_DEBUG=1 TARN_TEST_SCRIPT=steps.txt " +
                             leakChecked() + quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n"));
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
        EXPECT_NE(log.find("[scripting] \xE6\xB9\x96\xE3\x81\xB8"), std::string::npos) << log;

        const std::string lacking = "DEBUG: Character '0x8A2D' does not exist in: ";
        std::size_t told = 0;
        for (std::size_t found = log.find(lacking); found != std::string::npos; found = log.find(lacking, found + 1))
        {
            ++told;
        }
        EXPECT_EQ(told, ownFont ? 0u : 1u) << log;
        // The line the guide quotes, and the landing page's lacking font file for Japanese.
        const std::string guideLine = "[scribttf] " + lacking + "data/ui/fonts/DejaVuSans.ttf";
        EXPECT_EQ(log.find(guideLine) != std::string::npos, !ownFont) << log;
        EXPECT_NE(log.find("ERROR: Could not find: data/nimbra/system/fonts/ume-tgs5.ttf"), std::string::npos) << log;
        const std::string guide = docsPage("authoring.md");
        EXPECT_NE(guide.find("`" + guideLine + "`"), std::string::npos);
        EXPECT_NE(guide.find("`TARN_LOG_DEBUG=1 build/game/tarn <game folder>`"), std::string::npos);
        EXPECT_NE(guide.find("`Could not find: data/nimbra/system/fonts/<file>`"), std::string::npos);
        EXPECT_NE(guide.find("local face = tarn.getLocalization() == \"ja\" and \"DroidSansFallback.ttf\" or "
                             "\"DejaVuSans.ttf\" font.create(face, \"DejaVu Sans\", 28, 1)"),
                  std::string::npos);

        // The title's place on the panel: bare wood without a font for the language.
        const Picture panel(std::string(testpaths::sampleGame) + "/data/ui/options_panel.png");
        const int bare = pixelsLike(Picture(at + "options.png"), panel, 340, 150, 120, 40, -200, -140);
        if (ownFont)
        {
            EXPECT_LT(bare, 120 * 40 - 200);
        }
        else
        {
            EXPECT_EQ(bare, 120 * 40);
        }
    }
}

// The lines of each text file of a folder (not its sub-folders).
std::vector<std::vector<std::string>> textFiles(const std::filesystem::path& folder)
{
    std::vector<std::vector<std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
        {
            std::ifstream file(entry.path());
            files.emplace_back();
            for (std::string line; std::getline(file, line);)
            {
                files.back().push_back(line);
            }
        }
    }
    return files;
}

// The texts the game reads from a folder, by key.
std::map<std::string, std::string> textsIn(const std::filesystem::path& folder)
{
    stratum::Map<stratum::String, stratum::String> texts;
    lumenui::TextEntryReader reader(texts);
    for (const std::vector<std::string>& file : textFiles(folder))
    {
        reader.readLines(harray<stratum::String>(file.begin(), file.end()));
    }
    std::map<std::string, std::string> result;
    for (const auto& [key, text] : texts)
    {
        result[key] = text;
    }
    return result;
}

std::set<std::string> keysIn(const std::filesystem::path& folder)
{
    std::set<std::string> keys;
    for (const auto& [key, text] : textsIn(folder))
    {
        keys.insert(key);
    }
    return keys;
}

// The conversions string.format fills in, in order ("%%" is none).
std::vector<std::string> placeholders(const std::string& text)
{
    static const std::regex conversion("%(%|[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z])");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it)
    {
        if (it->str() != "%%")
        {
            found.push_back(it->str());
        }
    }
    return found;
}

// Each locale of the sample's language list has, as the guide says a translator adds one, a folder in every texts/
// of the game holding every key of the default texts, the language's own name among them.
TEST(SampleLanguages, EveryListedLocaleHasEveryKeyOfEveryTextsFolder)
{
    const std::filesystem::path sample = testpaths::sampleGame;
    std::ifstream script(sample / "data/lib/language.lua");
    const std::string source{std::istreambuf_iterator<char>(script), std::istreambuf_iterator<char>()};
    std::smatch list;
    ASSERT_TRUE(std::regex_search(source, list, std::regex("local LOCALES = \\{([^}]*)\\}")));
    std::vector<std::string> locales;
    const std::string names = list[1];
    const std::regex quotedName("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(names.begin(), names.end(), quotedName); it != std::sregex_iterator(); ++it)
    {
        locales.push_back((*it)[1]);
    }
    ASSERT_GE(locales.size(), 2u) << names;
    EXPECT_EQ(locales[0], "") << "the default texts first";

    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sample / "data"))
    {
        if (entry.is_directory() && entry.path().filename() == "texts")
        {
            folders.push_back(entry.path());
        }
    }
    ASSERT_FALSE(folders.empty());
    for (const std::filesystem::path& folder : folders)
    {
        const std::set<std::string> defaults = keysIn(folder);
        EXPECT_FALSE(defaults.empty()) << folder;
        for (const std::string& locale : locales)
        {
            if (!locale.empty())
            {
                EXPECT_EQ(keysIn(folder / locale), defaults) << folder << " " << locale;
                const std::map<std::string, std::string> texts = textsIn(folder / locale);
                for (const auto& [key, text] : textsIn(folder))
                {
                    const auto translated = texts.find(key);
                    EXPECT_TRUE(translated == texts.end() || placeholders(translated->second) == placeholders(text))
                        << folder << " " << locale << " " << key;
                }
            }
        }
    }
    for (const std::string& locale : locales)
    {
        EXPECT_EQ(keysIn(sample / "data/ui/texts" / locale).count("language_name"), 1u) << locale;
    }
    const std::string guide = docsPage("authoring.md");
    EXPECT_NE(guide.find("the list `LOCALES` in `games/sample/data/lib/language.lua`"), std::string::npos);
    EXPECT_NE(guide.find("(the key `language_name` of each `data/ui/texts/<locale>/`)"), std::string::npos);
}

// A text that takes values says so on its key line, for the translator: "find_count # two %d: ...".
TEST(SampleLanguages, EveryTextWithPlaceholdersSaysWhatGoesInOnItsKeyLine)
{
    int marked = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(testpaths::sampleGame)))
    {
        if (!entry.is_directory() || entry.path().parent_path().filename() == "texts" ||
            entry.path().filename() != "texts")
        {
            continue;
        }
        std::vector<std::filesystem::path> folders = {entry.path()};
        for (const auto& locale : std::filesystem::directory_iterator(entry.path()))
        {
            if (locale.is_directory())
            {
                folders.push_back(locale.path());
            }
        }
        for (const std::filesystem::path& folder : folders)
        {
            for (const std::vector<std::string>& lines : textFiles(folder))
            {
                for (std::size_t i = 0; i + 2 < lines.size(); ++i)
                {
                    if (lines[i + 1] == "{" && !placeholders(lines[i + 2]).empty())
                    {
                        EXPECT_NE(lines[i].find(" # "), std::string::npos) << folder << ": " << lines[i];
                        ++marked;
                    }
                }
            }
        }
    }
    EXPECT_GT(marked, 0);
}

} // namespace
