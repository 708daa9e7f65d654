// docs/lua-api.md against the running engine: every function the engine registers for scripts, every dataset
// object and animator class and every property of each has its entry, and the reference names nothing else.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/Config.h"
#include "engine/DialogManager.h"
#include "engine/Session.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/TransitionManager.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tarn.h"
#include "engine/tarnUtil.h"
#include "engine/ui/CameraState.h"
#include "game/MoreGamesScreen.h"
#include "game/NimbraLua.h"
#include "game/TarnPlayerVostraNimbraUI.h"
#include "game/nimbra.h"
#include "platform/lumen.h"
#include "tests/DocPage.h"
#include "tests/TestPaths.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/EngineFolders.h"
#include "tests/engine/HeadlessEngine.h"
#include "text/FormatTag.h"
#include "text/RenderLine.h"
#include "ui/Animator.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

using Names = std::set<std::string>;
// Class name -> its own properties (those its base class does not have) -> default value.
using Classes = std::map<std::string, std::map<std::string, std::string>>;

// What docs/lua-api.md lists, by the section its headings stand in.
struct Reference
{
    Names functions;
    Classes objects;
    Classes animators;
};

// "### `name(arguments)`" or "### `Name`": the name runs to the first '(' or '`', and the span closes with a '`'.
bool headingName(const std::string& line, std::string& name)
{
    constexpr std::string_view open = "### `";
    if (line.compare(0, open.size(), open) != 0 || line.find('`', open.size()) == std::string::npos)
    {
        return false;
    }
    const size_t end = line.find_first_of("`(", open.size());
    if (end == open.size())
    {
        return false;
    }
    name = line.substr(open.size(), end - open.size());
    return true;
}

// "| `property` | ...": a property table's row.
bool rowName(const std::string& line, std::string& name)
{
    constexpr std::string_view open = "| `";
    if (line.compare(0, open.size(), open) != 0)
    {
        return false;
    }
    const size_t close = line.find('`', open.size());
    if (close == std::string::npos || close == open.size() || line.compare(close, 3, "` |") != 0)
    {
        return false;
    }
    name = line.substr(open.size(), close - open.size());
    return true;
}

// Functions are "### `name(arguments)`" under "## Script functions"; classes are "### `Name`" under
// "## Object classes" or "## Animator classes", each followed by a table whose rows start "| `property` |".
Reference readReference(const std::string& path)
{
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    Reference reference;
    std::string section;
    Classes* classes = nullptr;
    std::string currentClass;
    std::string line;
    std::string name;
    while (std::getline(file, line))
    {
        if (line.rfind("## ", 0) == 0)
        {
            section = line.substr(3);
            classes = section == "Object classes"     ? &reference.objects
                      : section == "Animator classes" ? &reference.animators
                                                      : nullptr;
            currentClass.clear();
        }
        else if (headingName(line, name))
        {
            if (section == "Script functions")
            {
                reference.functions.insert(name);
            }
            else if (classes != nullptr)
            {
                currentClass = name;
                (*classes)[currentClass];
            }
        }
        else if (classes != nullptr && !currentClass.empty() && rowName(line, name))
        {
            (*classes)[currentClass][name] = "";
        }
    }
    return reference;
}

// Every engine function reachable from the globals and from the metatables of the tables on the way. A function
// in a metatable is named "<table>.<metamethod>" (as "cfg.__index"); one in the registry's class metatables
// "<class>:<metamethod>".
class Walker
{
public:
    explicit Walker(lua_State* L) : L(L) {}

    Names walkGlobals()
    {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        visit("");
        lua_pop(L, 1);
        // The metatables userdata of each class carry, registered under the class name.
        lua_pushnil(L);
        while (lua_next(L, LUA_REGISTRYINDEX) != 0)
        {
            if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1))
            {
                const std::string name = lua_tostring(L, -2);
                if (name != "_LOADED")
                {
                    collectFunctions(name + ":", false);
                }
            }
            lua_pop(L, 1);
        }
        return found;
    }

private:
    // Walks the table on top, named by prefix ("" for the globals).
    void visit(const std::string& prefix)
    {
        if (!seen.insert(lua_topointer(L, -1)).second)
        {
            return;
        }
        collectFunctions(prefix.empty() ? "" : prefix + ".", true);
        // Object tables share one metatable, named by the first path that reaches it.
        if (lua_getmetatable(L, -1) != 0)
        {
            if (seen.insert(lua_topointer(L, -1)).second)
            {
                collectFunctions(prefix + ".", false);
            }
            lua_pop(L, 1);
        }
    }

    // Records the engine functions of the table on top and descends into its tables (keys in byte order, so a
    // table reached twice is named by its first path).
    void collectFunctions(const std::string& prefix, bool descend)
    {
        std::vector<std::string> keys;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0)
        {
            if (lua_type(L, -2) == LUA_TSTRING)
            {
                keys.push_back(lua_tostring(L, -2));
            }
            lua_pop(L, 1);
        }
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys)
        {
            // The standard library's own bookkeeping holds nothing the engine registers under a new name.
            if (prefix.empty() && (key == "_G" || key == "package"))
            {
                continue;
            }
            lua_getfield(L, -1, key.c_str());
            if (LuaInterface::isBoundFunction(L, -1))
            {
                found.insert(prefix + key);
            }
            else if (descend && lua_istable(L, -1))
            {
                visit(prefix + key);
            }
            lua_pop(L, 1);
        }
    }

    lua_State* L;
    Names found;
    std::set<const void*> seen;
};

// The type column of the reference's property tables.
std::string typeName(lumenui::PropertyDescription::Type type)
{
    using Type = lumenui::PropertyDescription::Type;
    switch (type)
    {
    case Type::INT:
        return "int";
    case Type::FLOAT:
        return "float";
    case Type::CHAR:
        return "char";
    case Type::UCHAR:
        return "byte";
    case Type::BOOL:
        return "bool";
    case Type::STRING:
        return "string";
    case Type::ENUM:
        return "enum";
    case Type::RECT:
        return "rect";
    case Type::VECTOR2:
        return "vector";
    case Type::COLOR:
        return "colour";
    case Type::PARTICLE_COLOR:
        return "colour";
    case Type::RANGE_FLOAT:
        return "float range";
    case Type::RANGE_VECTOR2:
        return "vector range";
    case Type::RANGE_VECTOR3:
        return "vector3 range";
    case Type::TIMED_COLOR:
        return "timed colours";
    case Type::TIMED_FLOAT:
        return "timed floats";
    case Type::TIMED_VECTOR2:
        return "timed vectors";
    }
    return "?";
}

// Each property as the row the reference gives it: "type | default".
template <class Made>
std::map<std::string, std::string> propertiesOf(Made* made, const std::map<std::string, std::string>& base)
{
    std::map<std::string, std::string> properties;
    for (const lumenui::PropertyDescription& description : made->getPropertyDescriptions())
    {
        if (base.count(description.name) == 0)
        {
            const stratum::String value = made->getProperty(description.name);
            properties[description.name] = typeName(description.type) + " | " + (value.empty() ? "\"\"" : value);
        }
    }
    return properties;
}

// An animator of no kind, for the properties every animator has.
class PlainAnimator : public lumenui::Animator
{
public:
    PlainAnimator() : lumenui::Animator("made") {}
    PlainAnimator* clone() const override { return new PlainAnimator(); }

protected:
    float _getObjectValue() override { return 0.0f; }
    void _setObjectValue(float) override {}
};

// Each class made by its factory with the properties its base class does not have; the base class's own are
// listed once, under its own name.
template <class Base, class Factories, class Create>
Classes classesOf(Base* base, const std::string& baseName, const Factories& factories, Create create)
{
    Classes classes;
    classes[baseName] = propertiesOf(base, {});
    for (const auto& entry : factories)
    {
        const auto made = create(entry.first);
        classes[entry.first] = propertiesOf(made.get(), classes[baseName]);
    }
    return classes;
}

std::string listed(const Names& names, const std::string& indent = "  ")
{
    std::string text;
    for (const std::string& name : names)
    {
        text += indent + name + "\n";
    }
    return text;
}

Names missingFrom(const Names& names, const Names& from)
{
    Names missing;
    std::set_difference(names.begin(), names.end(), from.begin(), from.end(), std::inserter(missing, missing.end()));
    return missing;
}

Names keysOf(const Classes& classes)
{
    Names names;
    for (const auto& entry : classes)
    {
        names.insert(entry.first);
    }
    return names;
}

// The differences between the engine's classes and the reference's, as the message a failing test shows.
std::string compareClasses(const Classes& engine, const Classes& reference, const std::string& section)
{
    std::string text;
    const Names missing = missingFrom(keysOf(engine), keysOf(reference));
    if (!missing.empty())
    {
        text +=
            "Classes missing from docs/lua-api.md (add a \"### `Name`\" entry with its properties' table under \"## " +
            section + "\"):\n" + listed(missing);
    }
    const Names extra = missingFrom(keysOf(reference), keysOf(engine));
    if (!extra.empty())
    {
        text += "Classes under \"## " + section + "\" in docs/lua-api.md that no dataset can make (remove them):\n" +
                listed(extra);
    }
    for (const auto& entry : engine)
    {
        const auto documented = reference.find(entry.first);
        if (documented == reference.end())
        {
            continue;
        }
        for (const auto& property : entry.second)
        {
            if (documented->second.count(property.first) == 0)
            {
                text += "Property missing from class `" + entry.first + "` in docs/lua-api.md (add the row \"| `" +
                        property.first + "` | " + property.second + " |\" to its table under \"## " + section + "\")\n";
            }
        }
        for (const auto& property : documented->second)
        {
            if (entry.second.count(property.first) == 0)
            {
                text += "Property `" + property.first + "` of class `" + entry.first +
                        "` in docs/lua-api.md does not exist (remove its row)\n";
            }
        }
    }
    return text;
}

TEST(LuaReferenceLines, HeadingsAndRowsNameWhatTheirBackquotesHold)
{
    struct Case
    {
        const char* line;
        const char* heading; // nullptr: not a heading
        const char* row;     // nullptr: not a row
    };
    const Case cases[] = {
        {"### `tarn.log(...)`", "tarn.log", nullptr},
        {"### `ImageBox`", "ImageBox", nullptr},
        {"### `a(`b`", "a", nullptr},
        {"### tarn", nullptr, nullptr},
        {"### `unclosed(", nullptr, nullptr},
        {"### `(nameless)`", nullptr, nullptr},
        {"### ``", nullptr, nullptr},
        {" ### `indented`", nullptr, nullptr},
        {"| `alpha` | 1 |", nullptr, "alpha"},
        {"| `a b` |", nullptr, "a b"},
        {"| `alpha`| 1 |", nullptr, nullptr},
        {"| `` | 1 |", nullptr, nullptr},
        {"| `alpha` ", nullptr, nullptr},
        {"| alpha | 1 |", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::string name = "untouched";
        EXPECT_EQ(headingName(c.line, name), c.heading != nullptr);
        EXPECT_EQ(name, c.heading != nullptr ? c.heading : "untouched");
        name = "untouched";
        EXPECT_EQ(rowName(c.line, name), c.row != nullptr);
        EXPECT_EQ(name, c.row != nullptr ? c.row : "untouched");
    }
}

class LuaReference : public ::testing::Test
{
protected:
    LuaReference()
    {
        folders.writeMinimalGame("Reference", "shore.beach", "[cfg]\nlocale: \n");
        // The texts the authoring guide's examples of formatted keys name.
        folders.writeGame("data/ui/texts/ui.txt", "gate_title\n{\nThe garden gate\n}\nwelcome\n{\nWelcome\n}\n");
        // Include files: one whose root element is named Object (a wrapper all the same), one without an object.
        folders.writeGame("data/ui/wrapped.inc", "<Object type=\"ImageBox\" name=\"outer\">"
                                                 "<Object type=\"ImageBox\" name=\"inner\"/></Object>");
        folders.writeGame("data/ui/empty.inc", "<Dataset/>");
        // A variable of the game's progress, for the saves.
        folders.writeGame("data/lib/progress.lua", "vars.create('reached', 0)\n");
    }

    void SetUp() override
    {
        ASSERT_TRUE(tarn::loadConfig(false));
        tarn::init();
        // The game's table, which the game registers when it has a cross-promotion catalogue.
        nimbra::registerLuaTable();
    }

    void TearDown() override
    {
        tarn::destroy();
    }

    EngineFolders folders;
    // The start locks the game's variables: it makes them again for the next start (another test, or a repeat).
    HeadlessEngine engine;
};

TEST_F(LuaReference, NamesEveryRegisteredFunctionAndClassAndNothingElse)
{
    const Reference reference = readReference(testpaths::luaReference);
    const Names registered = Walker(LuaInterface::mainState).walkGlobals();
    // The walk itself must see the engine's tables, or an empty reference would pass.
    ASSERT_EQ(registered.count("cfg.save"), 1u);
    ASSERT_EQ(registered.count("nimbra.rateApp"), 1u);

    std::string text;
    const Names missing = missingFrom(registered, reference.functions);
    if (!missing.empty())
    {
        text += "Functions missing from docs/lua-api.md (add a \"### `name(arguments)`\" entry under \"## Script "
                "functions\", in its table's section):\n" +
                listed(missing);
    }
    const Names extra = missingFrom(reference.functions, registered);
    if (!extra.empty())
    {
        text += "Functions in docs/lua-api.md that the engine does not register (remove them):\n" + listed(extra);
    }

    lumenui::Object plainObject("made");
    const Classes objects = classesOf(&plainObject, "Object", lumenui::objectFactories,
                                      [](const stratum::String& type) {
                                          return std::unique_ptr<lumenui::Object>(lumenui::createObject(type, "made"));
                                      });
    PlainAnimator plainAnimator;
    const Classes animators =
        classesOf(&plainAnimator, "Animator", lumenui::animatorFactories,
                  [](const stratum::String& type)
                  { return std::unique_ptr<lumenui::Animator>(lumenui::createAnimator(type, "made")); });
    ASSERT_EQ(objects.count("ImageBox"), 1u);
    text += compareClasses(objects, reference.objects, "Object classes");
    text += compareClasses(animators, reference.animators, "Animator classes");
    EXPECT_EQ(text, "");
}

// What the code returns, as text; the error's message when it raises one.
std::string answerOrError(const std::string& code)
{
    try
    {
        LuaInterface::execute(LuaInterface::mainState, "reference_answer = tostring((function() " + code + " end)())");
    }
    catch (const stratum::_Exception& e)
    {
        return e.getMessage();
    }
    return LuaInterface::getGlobalString("reference_answer");
}

// What the reference states beyond the names, each statement beside the engine's answer that makes it true.
TEST_F(LuaReference, StatementsOfThePageAreWhatTheEngineDoes)
{
    const std::string page = flatPage(testpaths::luaReference);
    ASSERT_FALSE(page.empty());
    auto lua = [](const std::string& code) {
        LuaInterface::execute(LuaInterface::mainState, "reference_answer = tostring((function() " + code + " end)())");
        return std::string(LuaInterface::getGlobalString("reference_answer"));
    };
    lumenui::Object sized("sized");
    sized.setSize(40.0f, 20.0f);
    lumenui::Object turned("turned");
    turned.setRect(0.0f, 0.0f, 40.0f, 20.0f);
    turned.setPivot(planar::Vector2(0.0f, 0.0f));
    turned.setAngle(90.0f);
    const planar::Vector2 right = turned.transformToAncestorSpace(planar::Vector2(10.0f, 0.0f));
    lumenui::Object scaled("scaled");
    scaled.setRect(100.0f, 100.0f, 40.0f, 20.0f);
    scaled.setScale(planar::Vector2(0.5f, 0.5f));
    const planar::Vector2 corner = scaled.transformToAncestorSpace(planar::Vector2(0.0f, 0.0f));
    lumenui::Object through("through");
    through.setProperty("click_through", "1");
    // The transitions by name, each marked "fade" when it is the fade.
    std::string transitionNames;
    for (const auto& [name, transition] : tarn::transitions)
    {
        transitionNames += "[" + std::string(name) +
                           (dynamic_cast<Transitions::Fade*>(transition) != nullptr ? " fade" : "") + "]";
    }
    // The player's settings file holds the settings declared under [cfg], and no other that a script changed.
    EXPECT_EQ(lua("local ok, e = pcall(function() cfg.locale = 'de' cfg.width = 640 cfg.save() end) "
                  "return tostring(e)"),
              "nil");
    std::ifstream userSettings(std::string(tarn::getUserFolder()) + "tarn.cfg");
    std::stringstream saved;
    saved << userSettings.rdbuf();
    struct Case
    {
        const char* statement;
        std::string engine;
        const char* expected;
    };
    const Case cases[] = {
        {"one line `<name>: <value>` for each setting the game's `cfg/tarn.cfg` declares in its `[cfg]` section, and "
         "no other",
         saved.str(), "locale: de\n"},
        {"`dialog.sequence` and `dialog.reply` work only inside a dialog begun by `dialog.start`",
         lua("local sequenced, sequenceError = pcall(dialog.sequence, {'a:b'}) "
             "local replied, replyError = pcall(dialog.reply, 'a', 'b') "
             "return sequenceError .. '|' .. replyError"),
         "[DialogManager:317] DialogManager::sequence: can't execute sequence, dialog manager isn't active!|"
         "[DialogManager:307] DialogManager::addReply: unable to add reply, dialog manager isn't active!"},
        {"the landing scene, `menu.NimbraStart`", tarnplayer::LANDING_SCENE_FULL_NAME, "menu.NimbraStart"},
        {"or `\"\"` until a locale is set", lua("return tarn.getLocalization()"), ""},
        {"the engine's transitions are `fade` and `none`; `crossfade` and `zoom` are other names of `fade`",
         transitionNames, "[][crossfade fade][fade fade][none][zoom fade]"},
        {"`__maxZoomScale`, the largest zoom the player reaches with the wheel (`pc` idiom) or a pinch (1 when the "
         "scene sets none",
         std::to_string(static_cast<int>(tarn::getMaxZoomScale())), "1"},
        {"whether a drag pans the zoomed scene (on when the scene sets none",
         tarn::isZoomPanningEnabled() ? "on" : "off", "on"},
        {"Scripts run with Lua's standard libraries open: `io`, `os`, `package` (`require`), `debug`",
         lua("return type(io.open) .. type(os.remove) .. type(require) .. type(debug.getinfo)"),
         "functionfunctionfunctionfunction"},
        {"gets its pivot at its centre, (`w` / 2, `h` / 2)", sized.getProperty("pivot"), "20.000000,10.000000"},
        // With y growing downwards, a point right of the pivot turned by 90 degrees is above it.
        {"positive angles turn counter-clockwise on the screen",
         std::to_string(static_cast<int>(std::lround(right.x))) + "," +
             std::to_string(static_cast<int>(std::lround(right.y))),
         "0,-10"},
        // Scaled to a half about the centre (120, 110): the top-left corner comes halfway in.
        {"an object scaled down shrinks towards its pivot",
         std::to_string(static_cast<int>(std::lround(corner.x))) + "," +
             std::to_string(static_cast<int>(std::lround(corner.y))),
         "110,105"},
        {"setting `1` is `hit_test=\"disabled_recursive\"`", through.getProperty("hit_test"), "disabled_recursive"},
        {"registers the font `nimbra` from the catalogue's fonts folder, "
         "`data/nimbra/system/fonts/SourceSansPro-Regular.ttf`, 60 pixels tall",
         std::string(nimbra::FONT_NAME) + " " + nimbra::DEFAULT_FONT.file + " " +
             std::to_string(static_cast<int>(nimbra::DEFAULT_FONT.height)),
         "nimbra SourceSansPro-Regular.ttf 60"},
        {"it returns `ERROR: Text '<key>' not found!`", lua("return text.getText('ui.no_such_key')"),
         "ERROR: Text 'no_such_key' not found!"},
        {"Any name is taken (`\"zh.Hans\"`, `\"sr@latin\"`)",
         lua("tarn.setLocalization('zh.Hans') local first = tarn.getLocalization() "
             "tarn.setLocalization('sr@latin') local second = tarn.getLocalization() "
             "tarn.setLocalization('') return first .. ' ' .. second"),
         "zh.Hans sr@latin"},
        {"or longer than a file name (255 bytes), is a script error `'<name>' (<n> bytes) is no locale name: a locale "
         "names a folder, at most 255 bytes, without '/', '\\', '..' or a NUL byte`",
         lua("local ok, e = pcall(tarn.setLocalization, 'a/b') return string.sub(e, (string.find(e, \"'a/b'\", 1, "
             "true)))"),
         "'a/b' (3 bytes) is no locale name: a locale names a folder, at most 255 bytes, without '/', '\\', '..' or a "
         "NUL byte"},
        {"The file's root element, of any name (`<Dataset>`; an `<Object>` root is only a wrapper too), holds one "
         "`<Object>` (or `<Animator>`) element",
         lua("local root, prefix = object.attachFromFile('ui.root', 'wrapped.inc', 'w_') "
             "return root.__name .. ' ' .. tostring(object.exists('ui.w_outer'))"),
         "ui.w_inner false"},
        {"`object.attachFromFile(): '<file>' holds no object: the root element of an include file, of any name, holds "
         "one <Object> (or <Animator>) element.`",
         lua("local ok, e = pcall(object.attachFromFile, 'ui.root', 'empty.inc') return e"),
         "object.attachFromFile(): 'empty.inc' holds no object: the root element of an include file, of any name, "
         "holds one <Object> (or <Animator>) element."},
        {"`nil` (like a userdata or a thread) passes the type check of every argument, a `table` one too",
         lua("return tostring(pcall(object.create, 'Container', 'reference_without_properties', 'ui.root', nil))"),
         "true"},
        {"`ui.messageBox(nil)` raises the wrong-type message above",
         lua("local ok, e = pcall(ui.messageBox, nil) return tostring(string.find(e, "
             "'Error calling ui.messageBox(table), passed argument 1 as a nil, expected table', 1, true) ~= nil)"),
         "true"},
        {"`Unable to set variable 'profile_dir', the engine keeps it for the current profile; ...`",
         lua("local ok, e = pcall(function() vars.profile_dir = 'elsewhere' end) return tostring(string.find(e, "
             "\"Unable to set variable 'profile_dir', the engine keeps it for the current profile;\", 1, true) ~= "
             "nil)"),
         "true"},
        {"setting it renames the player", lua("return tostring(pcall(function() vars.profile_name = '5a6f65' end))"),
         "true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.statement);
        EXPECT_NE(page.find(c.statement), std::string::npos) << "the page no longer says this";
        EXPECT_EQ(c.engine, c.expected);
    }
    // The design document says the same of the letters, `t` among them (the nil case above).
    EXPECT_NE(docsPage("design.md").find("nil, light userdata, userdata and threads pass every letter, `t` too"),
              std::string::npos);
    // The limits table gives a dialog sequence's bound as the engine has it, in the refusal it quotes too.
    const std::string items = std::to_string(DialogManager::MAX_SEQUENCE_ITEMS);
    EXPECT_NE(page.find("| Items of one `dialog.sequence` | " + items +
                        " | the script error `dialog.sequence(): a sequence holds at most " + items +
                        " items; this one holds more.`"),
              std::string::npos)
        << items;
    // Every place quoting the refusal (the function's own errors too) gives the same bound.
    const std::string refusal = "dialog.sequence(): a sequence holds at most ";
    for (std::size_t at = page.find(refusal); at != std::string::npos; at = page.find(refusal, at + 1))
    {
        EXPECT_EQ(page.substr(at + refusal.size(), items.size() + 7), items + " items;") << page.substr(at, 80);
    }
    // The other languages' fonts of the catalogue, each with its height.
    for (const nimbra::FontChoice& choice : nimbra::FONT_CHOICES)
    {
        const std::string stated = "`" + std::string(choice.prefix) + "`";
        EXPECT_NE(page.find(stated), std::string::npos) << stated;
        const std::string file =
            "`" + std::string(choice.file) + "` (" + std::to_string(static_cast<int>(choice.height));
        EXPECT_NE(page.find(file), std::string::npos) << file;
    }
    // The objects the more-games layout must hold, listed one a bullet, and no other.
    Names bullets;
    for (std::size_t at = page.find("- `nimbra_mgs_"); at != std::string::npos;
         at = page.find("- `nimbra_mgs_", at + 1))
    {
        bullets.insert(page.substr(at + 3, page.find('`', at + 3) - at - 3));
    }
    EXPECT_EQ(bullets, Names(std::begin(nimbra::REQUIRED_OBJECTS), std::end(nimbra::REQUIRED_OBJECTS)));
    // Every alignment word a label takes, and no other, in the label's two sentences about them.
    auto quotedWords = [&page](const std::string& from, const std::string& to)
    {
        Names words;
        const std::size_t begin = page.find(from);
        const std::size_t end = begin == std::string::npos ? begin : page.find(to, begin);
        for (std::size_t at = page.find('`', begin + from.size()); at < end; at = page.find('`', at + 1))
        {
            const std::size_t close = page.find('`', at + 1);
            words.insert(page.substr(at + 1, close - at - 1));
            at = close;
        }
        return words;
    };
    Names horizontal;
    Names vertical;
    for (int value = 0; value < 16; ++value)
    {
        const stratum::String h = scrib::horizontalName(static_cast<scrib::Horizontal>(value));
        const stratum::String v = scrib::verticalName(static_cast<scrib::Vertical>(value));
        if (h != "")
        {
            horizontal.insert(h);
        }
        if (v != "")
        {
            vertical.insert(v);
        }
    }
    ASSERT_EQ(horizontal.size(), 7u);
    EXPECT_EQ(quotedWords("`horz_formatting` is one of", "`vert_formatting` is"), horizontal);
    EXPECT_EQ(quotedWords("`vert_formatting` is", ": where the lines sit"), vertical);
    // The progress circle's directions: each word the page gives is one the class takes and gives back.
    const Names directions = quotedWords("`direction` gives the start", "Another word is refused");
    EXPECT_EQ(directions.size(), 8u);
    const std::unique_ptr<lumenui::Object> circle(lumenui::createObject("ProgressCircle", "circle"));
    for (const std::string& word : directions)
    {
        EXPECT_TRUE(circle->setProperty("direction", word)) << word;
        EXPECT_EQ(circle->getProperty("direction"), word);
    }
    for (const char* word : {"enabled", "disabled", "disabled_recursive"})
    {
        lumenui::Object object("hit");
        object.setProperty("hit_test", word);
        EXPECT_EQ(object.getProperty("hit_test"), word);
        EXPECT_NE(page.find(std::string("`") + word + "` ("), std::string::npos) << word;
    }
}

// object.clone copies the object alone, and a refused enumeration word fails object.setProperty and object.create
// as the reference says.
TEST_F(LuaReference, CloneAndRefusedWordsAreAsThePageSays)
{
    const std::string page = flatPage(testpaths::luaReference);
    const auto lua = answerOrError;
    EXPECT_NE(page.find("Copies the object alone, with its properties,"), std::string::npos);
    EXPECT_EQ(lua("local box = object.create('Container', 'box', 'ui.root', {x = 7}) "
                  "object.create('Container', 'inner', box, {}) "
                  "local copy = object.clone(box, nil, 'box2') "
                  "return #object.children(copy) .. ' ' .. object.getProperty(copy, 'x') .. ' ' .. "
                  "#object.children(box)"),
              "0 7 1");
    struct Case
    {
        const char* type;
        const char* property;
    };
    for (const Case& c : {Case{"Label", "horz_formatting"}, Case{"Label", "vert_formatting"},
                          Case{"ProgressCircle", "direction"}, Case{"Label", "effect"}, Case{"Container", "hit_test"}})
    {
        SCOPED_TRACE(c.property);
        const std::string name = std::string("probe_") + c.property;
        EXPECT_EQ(lua(std::string("local o = object.create('") + c.type + "', '" + name + "', 'ui.root', {}) " +
                      "local ok, e = pcall(object.setProperty, o, '" + c.property +
                      "', 'sideways') return tostring(ok) .. ' ' .. e"),
                  std::string("false setObjectProperty failed, property '") + c.property +
                      "' doesn't exist in object ui." + name);
        EXPECT_EQ(lua(std::string("local before = #object.children('ui.root') local ok, e = pcall(object.create, '") +
                      c.type + "', 'refused', 'ui.root', {" + c.property +
                      " = 'sideways'}) return tostring(ok) .. ' ' .. tostring(string.find(e, 'Invalid object "
                      "property: " + c.property + "( sideways )', 1, true) ~= nil) .. ' ' .. "
                      "tostring(object.exists('ui.refused')) .. ' ' .. (#object.children('ui.root') - before)"),
                  "false true false 0");
    }
    EXPECT_NE(page.find("and the call raises the first error below as for a property the object does not have; "
                        "`object.create` given such a word fails with `Invalid object property: <name>( <word> )` and "
                        "makes nothing"),
              std::string::npos);
}

// The window a game gets on leaving fullscreen is, as both guides say, the display's size times the factor whose
// default the settings table gives.
TEST_F(LuaReference, TheDocumentedWindowFactorIsTheEngines)
{
    const std::string guide = docsPage("authoring.md");
    const std::string reference = flatPage(testpaths::luaReference);
    const auto settings = tarn::config;
    tarn::config.removeKey("windowModeResolutionFactor");
    tarn::config["width"] = "0";
    tarn::config["fullscreen"] = "0";
    lumen::SystemInfo info;
    info.displayResolution.set(1000.0f, 800.0f);
    const tarn::WindowSetup setup = tarn::windowSetupFor(info);
    tarn::config = settings;
    EXPECT_FLOAT_EQ(setup.factor, 0.85f);
    EXPECT_FLOAT_EQ(setup.width, 850.0f);
    EXPECT_NE(guide.find("| `windowModeResolutionFactor` |"), std::string::npos);
    EXPECT_NE(guide.find("| `0.85` |"), std::string::npos);
    EXPECT_NE(guide.find("Leaving fullscreen gives a window of the display's size times `windowModeResolutionFactor` "
                         "(0.85)"),
              std::string::npos);
    EXPECT_NE(reference.find("Leaving fullscreen gives a window of the display's size times "
                             "`windowModeResolutionFactor` (0.85 unless the settings say otherwise)"),
              std::string::npos);
}

// Saving around a message box, as the authoring guide tells it: while a box shows no sync takes place, so a save
// writes what was synced before and says why; a save made before the box keeps the change, and one after the box
// has closed takes it in.
TEST_F(LuaReference, ASaveWhileAMessageBoxShowsWritesWhatWasSyncedBefore)
{
    const std::string page = docsPage("authoring.md");
    const auto lua = answerOrError;
    auto frames = [](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            tarn::eventDelegate.onUpdate(0.05f);
        }
    };
    // The first scene's entry ends.
    frames(30);
    const std::string folder = lua("local folder = profile.create('Saver') profile.change(folder) return folder");
    auto saved = [&]() { return folders.readUser("Reference", folder + "/vars.diff"); };
    EXPECT_EQ(lua("vars.reached = 5 profile.save() return vars.reached"), "5");
    EXPECT_NE(saved().find("reached: 5\n"), std::string::npos) << saved();
    lua("ui.messageBox({ text = 'ui.welcome', ok_button = 'ui.__dismissMessageBox()' })");
    frames(3);
    ASSERT_EQ(lua("return ui.isMessageBoxActive()"), "true");
    LogCapture log;
    lua("vars.reached = 6 profile.save()");
    const std::string refused = "Profile 'Saver' wasn't saved: the game was paused or busy (a message box, a dialog, a "
                                "transition, a loading screen or a locked scene), so the live state was not synced; "
                                "a later save takes the change.";
    EXPECT_TRUE(log.contains(refused.c_str())) << log.all();
    const std::string quoted = "otherwise logs `" + refused.substr(0, 9) + "<name>" + refused.substr(14) + "`";
    EXPECT_NE(page.find(quoted), std::string::npos);
    EXPECT_NE(flatPage(testpaths::luaReference).find(quoted), std::string::npos);
    EXPECT_NE(saved().find("reached: 5\n"), std::string::npos) << "the state synced before the box";
    // Saved before the box shows, the change is kept.
    lua("ui.__dismissMessageBox()");
    frames(30);
    ASSERT_EQ(lua("return ui.isMessageBoxActive()"), "false");
    lua("vars.reached = 7 profile.save() ui.messageBox({ text = 'ui.welcome' })");
    frames(3);
    EXPECT_EQ(lua("return ui.isMessageBoxActive()"), "true");
    EXPECT_NE(saved().find("reached: 7\n"), std::string::npos) << saved();
    // The box goes, and with it the pause, which would outlive the engine into the next test.
    lua("ui.__dismissMessageBox()");
    frames(30);
    EXPECT_EQ(lua("return tarn.isPaused()"), "false");
    EXPECT_NE(page.find("change the variable, call `profile.save()`, then `ui.messageBox(...)`"), std::string::npos);
}

// The authoring guide's examples of formatted text keys and of text tags give what the engine makes of them.
TEST_F(LuaReference, TheAuthoringGuidesTextExamplesAreWhatTheEngineMakes)
{
    const std::string page = docsPage("authoring.md");
    ASSERT_FALSE(page.empty());
    auto getText = [](const std::string& key)
    {
        LuaInterface::execute(LuaInterface::mainState, "reference_answer = text.getText([==[" + key + "]==])");
        return std::string(LuaInterface::getGlobalString("reference_answer"));
    };
    struct Case
    {
        const char* key;
        const char* text;
    };
    const Case keys[] = {
        {"{%s!}gate_title", "The garden gate!"},
        {"{%s: %s}gate_title {open}", "The garden gate: open"},
        {"{%s, %s}ui.welcome gate_title", "Welcome, The garden gate"},
        {"{100%% %s}{sure}", "100% sure"},
        {"{%f and %s}{<%s>} gate_title {more}", "<The garden gate> and more"},
        // Shown as written, with the error in the log.
        {"{%s %s}gate_title", "{%s %s}gate_title"},
        {"{%d}gate_title", "{%d}gate_title"},
        {"{%s}no_such_key", "ERROR: Text 'no_such_key' not found!"},
        {"a{b", "Malformed formatted text key 'a{b'!"},
    };
    for (const Case& c : keys)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(getText(c.key), c.text);
    }
    for (const Case& c : std::span(keys, 5))
    {
        const std::string row = std::string("| `") + c.key + "` | `" + c.text + "` |";
        EXPECT_NE(page.find(row), std::string::npos) << row;
    }
    // Each tag example's letters as drawn: the tags taken out, the rest as written.
    const Case tags[] = {
        {"a [c:FF0000]red[/c] word", "a red word"},
        {"[c:light_blue]sky[/c]", "sky"},
        {"[b:FF0000]Key[/b]", "Key"},
        {"[b]a [n]plain[/n] b[/b]", "a plain b"},
        {"[f:DejaVu Sans]name[/f]", "name"},
        {"[x:1.5]big[/x]", "big"},
        {"[-][b] as written[/-]", "[b] as written"},
        {"[]b]", "[b]"},
        {"[i]x[/i]", "[i]x[/i]"},
        {"[b][c:red]x[/b][/c]", "x[/b]"},
    };
    for (const Case& c : tags)
    {
        SCOPED_TRACE(c.key);
        harray<scrib::FormatTag> found;
        EXPECT_EQ(std::string(scrib::parseFormatTags(c.key, found)), c.text);
    }
    EXPECT_NE(page.find("`[]b]` shows `[b]`"), std::string::npos);
    for (const Case& c : std::span(tags, 8))
    {
        EXPECT_NE(page.find(std::string("`") + c.key + "`"), std::string::npos) << c.key;
    }
}

} // namespace
} // namespace tarn::test
