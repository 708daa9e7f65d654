// docs/particles.md against the loader: every element, attribute, emitter word and affector type that a particle
// file can hold has its heading or row in the page, and the page documents nothing else. What the loader reads
// comes from its own tables: the element names and the loader's own attributes (FileFormat.h), the property lists
// of the objects it makes, the emitter's word tables and the registered affector factories.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "particles/ActiveObject.h"
#include "particles/Affector.h"
#include "particles/Emitter.h"
#include "particles/FileFormat.h"
#include "particles/Space.h"
#include "particles/System.h"
#include "particles/lumenparticle.h"
#include "tests/TestPaths.h"
#include "tests/particles/ParticleFixture.h"

namespace
{

namespace fileFormat = lumenparticle::fileFormat;

using Names = std::set<std::string>;
// A section of the page ("Emitter", "Emitter/type", "Affector/Scaler", "root") -> the names of its table rows.
using Sections = std::map<std::string, Names>;

// The first `name` of a heading, or "" when it has none.
std::string quotedName(const std::string& line)
{
    const std::size_t open = line.find('`');
    const std::size_t close = open == std::string::npos ? std::string::npos : line.find('`', open + 1);
    return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// "## `Element`" opens an element's section (and "## The root element" the root's), "### `Name`" a part of it;
// "| `name` | ..." is a row of the open section. Other headings close the section; code blocks are skipped.
Sections readPage(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    Sections sections;
    std::string element;
    std::string section;
    bool code = false;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("    ", 0) == 0)
        {
            code = true;
            continue;
        }
        code = code && line.empty();
        if (code)
        {
            continue;
        }
        if (line.rfind("## ", 0) == 0)
        {
            element = line == "## The root element" ? "root" : quotedName(line);
            section = element;
            if (section != "")
            {
                sections[section];
            }
        }
        else if (line.rfind("### ", 0) == 0)
        {
            const std::string name = quotedName(line);
            section = element != "" && name != "" ? element + "/" + name : "";
            if (section != "")
            {
                sections[section];
            }
        }
        else if (line.rfind("| `", 0) == 0 && section != "")
        {
            const std::size_t close = line.find('`', 3);
            if (close != std::string::npos && line.compare(close, 3, "` |") == 0)
            {
                sections[section].insert(line.substr(3, close - 3));
            }
        }
    }
    return sections;
}

Names namesOf(const harray<lumenui::PropertyDescription>& descriptions)
{
    Names names;
    for (const lumenui::PropertyDescription& description : descriptions)
    {
        names.insert(description.name.c_str());
    }
    return names;
}

Names namesOf(const harray<stratum::String>& texts)
{
    Names names;
    for (const stratum::String& text : texts)
    {
        names.insert(text.c_str());
    }
    return names;
}

// What the loader reads, by the page's sections.
Sections readByLoader()
{
    Sections expected;
    expected["root"] = namesOf(lumenparticle::ActiveObject("").getPropertyDescriptions());
    expected[fileFormat::kSpace] = namesOf(lumenparticle::Space().getPropertyDescriptions());
    const lumenparticle::Emitter emitter;
    expected[fileFormat::kEmitter] = namesOf(emitter.getPropertyDescriptions());
    for (const lumenui::PropertyDescription& description : emitter.getPropertyDescriptions())
    {
        const harray<stratum::String> words = lumenparticle::Emitter::words(description.name);
        if (words.size() > 0)
        {
            expected[std::string(fileFormat::kEmitter) + "/" + description.name.c_str()] = namesOf(words);
        }
    }
    // Every affector has the base's properties: the page gives them once, with the Affector element.
    const Names common = namesOf(lumenparticle::Affector("").getPropertyDescriptions());
    Names affector = namesOf(fileFormat::ownAttributes(fileFormat::kAffector));
    affector.insert(common.begin(), common.end());
    expected[fileFormat::kAffector] = affector;
    for (const auto& [type, factory] : lumenparticle::affectorFactories)
    {
        std::unique_ptr<lumenparticle::Affector> made(factory(""));
        Names own;
        for (const std::string& name : namesOf(made->getPropertyDescriptions()))
        {
            if (common.count(name) == 0)
            {
                own.insert(name);
            }
        }
        expected[std::string(fileFormat::kAffector) + "/" + type.c_str()] = own;
    }
    for (const stratum::String& element : fileFormat::elements())
    {
        if (element != fileFormat::kAffector)
        {
            Names own = namesOf(fileFormat::ownAttributes(element));
            expected[element.c_str()].insert(own.begin(), own.end());
        }
    }
    return expected;
}

std::string listed(const Names& names)
{
    std::string text;
    for (const std::string& name : names)
    {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

TEST(ParticleFormatDoc, ThePageDocumentsWhatTheLoaderReadsAndNothingElse)
{
    lumenparticle::init();
    const Sections expected = readByLoader();
    lumenparticle::destroy();
    ASSERT_GT(expected.size(), 12u) << "the loader's tables were read";
    const Sections documented = readPage(testpaths::particleFormat);

    for (const auto& [section, names] : expected)
    {
        auto found = documented.find(section);
        if (found == documented.end())
        {
            const std::size_t slash = section.find('/');
            ADD_FAILURE() << "docs/particles.md has no section for " << section << ": add "
                          << (slash == std::string::npos ? "\"## `" + section + "`\""
                                                         : "\"### `" + section.substr(slash + 1) + "`\" under \"## `" +
                                                               section.substr(0, slash) + "`\"")
                          << " with a row for each of: " << listed(names);
            continue;
        }
        Names missing;
        Names extra;
        for (const std::string& name : names)
        {
            if (found->second.count(name) == 0)
            {
                missing.insert(name);
            }
        }
        for (const std::string& name : found->second)
        {
            if (names.count(name) == 0)
            {
                extra.insert(name);
            }
        }
        EXPECT_TRUE(missing.empty()) << "docs/particles.md, section " << section
                                     << ": add a row \"| `name` | ...\" for " << listed(missing);
        EXPECT_TRUE(extra.empty()) << "docs/particles.md, section " << section
                                   << ": the loader reads no such name (remove the row): " << listed(extra);
    }
    for (const auto& [section, names] : documented)
    {
        EXPECT_TRUE(expected.count(section) != 0)
            << "docs/particles.md has a section " << section << " that no particle file can hold (remove it)";
    }
}

// The code block that follows the heading, without its indent.
std::string codeAfter(const std::string& path, const std::string& heading)
{
    std::ifstream in(path);
    std::string code;
    bool found = false;
    for (std::string line; std::getline(in, line);)
    {
        if (!found)
        {
            found = line == heading;
            continue;
        }
        if (line.rfind("    ", 0) == 0)
        {
            code += line.substr(4) + "\n";
        }
        else if (!code.empty() && !line.empty())
        {
            break;
        }
    }
    return code;
}

TEST(ParticleFormatDoc, TheWorkedExampleIsTheTutorialsEffect)
{
    std::ifstream in(testpaths::tutorialFireflies);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(codeAfter(testpaths::particleFormat, "## A worked example"), file);
}

class ParticleMistakesDoc : public particles_test::ParticleFixture
{
};

// The rows of the page's mistakes table quote the loader's messages: each row's text, its placeholders filled in,
// is what a file with that mistake fails with.
TEST_F(ParticleMistakesDoc, TheRowsQuoteTheLoadersMessages)
{
    std::ifstream in(testpaths::particleFormat);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty());
    struct Case
    {
        const char* row; // the start of the row, up to its quoted message
        const char* xml;
        std::map<std::string, std::string> filled;
    };
    const Case cases[] = {
        {"| a reference to an affector or texture not defined | loading fails: `Affector reference '<name>' does not "
         "exist!` or `",
         "<S><Space><Emitter><Texture reference=\"spark\"/></Emitter></Space></S>", {{"<name>", "spark"}}},
        {"| a texture whose picture file is missing | loading fails: `",
         "<S><Space><Emitter><Texture filename=\"gone.png\"/></Emitter></Space></S>",
         {{"<name>", "gone.png"}, {"<path>", "./gone.png"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        const std::size_t at = page.find(c.row);
        ASSERT_NE(at, std::string::npos) << "the page no longer has the row";
        const std::size_t begin = at + std::string(c.row).size();
        std::string quoted = page.substr(begin, page.find('`', begin) - begin);
        for (const auto& [placeholder, value] : c.filled)
        {
            for (std::size_t hole = quoted.find(placeholder); hole != std::string::npos; hole = quoted.find(placeholder))
            {
                quoted.replace(hole, placeholder.size(), value);
            }
        }
        lumenparticle::System system(write("mistake.xml", c.xml));
        std::string message;
        try
        {
            system.load();
        }
        catch (const stratum::_Exception& error)
        {
            message = error.getMessage();
        }
        EXPECT_NE(message.find("] " + quoted), std::string::npos) << message;
    }
}

} // namespace
