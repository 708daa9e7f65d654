// docs/match3.md kept true: every value the board reads and every object it finds has its row there, and every
// value the page names is one the board reads. The lists come from the board's own tables.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/VariableDictionary.h"
#include "game/Match3Scene.h"
#include "tests/TestPaths.h"

namespace tarnplayer
{
namespace
{

std::string readPage()
{
    std::ifstream file(testpaths::match3Reference);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The table rows of the page: lines starting with "| `".
std::vector<std::string> tableRows(const std::string& page)
{
    std::vector<std::string> rows;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("| `", 0) == 0)
        {
            rows.push_back(line);
        }
    }
    return rows;
}

bool hasRow(const std::vector<std::string>& rows, const std::string& start)
{
    for (const std::string& row : rows)
    {
        if (row.rfind(start, 0) == 0)
        {
            return true;
        }
    }
    return false;
}

// Every "_match3_<lower case and underscores>" the text names.
std::set<std::string> namedValues(const std::string& text)
{
    std::set<std::string> names;
    const std::string prefix = "_match3_";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
    {
        size_t end = at + prefix.size();
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '_'))
        {
            ++end;
        }
        names.insert(text.substr(at, end - at));
    }
    return names;
}

std::set<std::string> boardValues()
{
    std::set<std::string> keys;
    for (int i = 0; i < static_cast<int>(Match3Scene::Setting::Count); ++i)
    {
        keys.insert(Match3Scene::settingKey(static_cast<Match3Scene::Setting>(i)));
    }
    return keys;
}

TEST(Match3Reference, EveryValueTheBoardReadsHasItsRow)
{
    const std::vector<std::string> rows = tableRows(readPage());
    ASSERT_FALSE(rows.empty()) << testpaths::match3Reference;
    for (const std::string& key : boardValues())
    {
        EXPECT_TRUE(hasRow(rows, "| `" + key + "` |")) << key << " is read by the board but has no row";
    }
}

TEST(Match3Reference, EveryValueThePageNamesIsOneTheBoardReads)
{
    const std::set<std::string> keys = boardValues();
    for (const std::string& named : namedValues(readPage()))
    {
        EXPECT_EQ(keys.count(named), 1u) << named << " is named in the page but the board does not read it";
    }
}

TEST(Match3Reference, EveryObjectTheBoardFindsHasItsRow)
{
    const std::string page = readPage();
    const std::vector<std::string> rows = tableRows(page);
    for (int i = 0; i < static_cast<int>(Match3Scene::Part::Count); ++i)
    {
        const auto part = static_cast<Match3Scene::Part>(i);
        const std::string name = Match3Scene::partName(part);
        // Icons are named by a prefix and their index.
        const bool indexed = name.back() == '_';
        EXPECT_TRUE(hasRow(rows, "| `" + name + (indexed ? "<i>` |" : "` |"))) << name << " has no row";
    }
    for (const char* name : {Match3Scene::BOARD_COUNTER, Match3Scene::SOLVED_SOUND})
    {
        EXPECT_NE(page.find(std::string("`") + name + "`"), std::string::npos) << name;
    }
    std::string handler = Match3Scene::SOLVED_CALL;
    EXPECT_TRUE(hasRow(rows, "| `" + handler + "` |")) << handler;
}

// The page says a game need not declare the board counter: the engine's start makes it unless the game did.
TEST(Match3Reference, TheBoardCounterIsMadeUnlessTheGameMadeIt)
{
    const std::string page = readPage();
    EXPECT_NE(page.find("the engine makes it at start when\nthe game's own variables do not"), std::string::npos);
    tarn::variables = VariableDictionary();
    Match3Scene::createStateVariables();
    ASSERT_TRUE(tarn::variables.variables.hasKey(Match3Scene::BOARD_COUNTER));
    EXPECT_EQ(tarn::variables.get(Match3Scene::BOARD_COUNTER).getValue(), "0");
    tarn::variables = VariableDictionary();
    tarn::variables.create(Match3Scene::BOARD_COUNTER, "7", true);
    Match3Scene::createStateVariables();
    EXPECT_EQ(tarn::variables.get(Match3Scene::BOARD_COUNTER).getValue(), "7");
    tarn::variables = VariableDictionary();
}

// The matchers the checks above rely on.
TEST(Match3Reference, ValuesAreReadWholeFromText)
{
    EXPECT_EQ(namedValues("`_match3_x` and _match3_image_width, then _match3_Time"),
              (std::set<std::string>{"_match3_x", "_match3_image_width", "_match3_"}));
    EXPECT_TRUE(hasRow(tableRows("text\n| `_match3_x` | a |\n|---|\n"), "| `_match3_x` |"));
    EXPECT_FALSE(hasRow(tableRows("see `_match3_x` |\n"), "| `_match3_x` |"));
}

} // namespace
} // namespace tarnplayer
