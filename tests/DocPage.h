// The pages of docs/ as the tests that hold them to the engine read them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "tests/TestPaths.h"

namespace tarn::test
{

// The page with its line breaks and runs of blanks as single blanks, so that a statement is found whatever its
// wrapping.
inline std::string flatPage(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string flat;
    for (char c : text.str())
    {
        const char blank = c == '\n' ? ' ' : c;
        if (blank != ' ' || flat.empty() || flat.back() != ' ')
        {
            flat += blank;
        }
    }
    return flat;
}

// A page of docs/ by its file name ("authoring.md"), flat.
inline std::string docsPage(const std::string& name)
{
    return flatPage(std::string(testpaths::tests) + "/../docs/" + name);
}

// The code block that follows the first line of a page of docs/ holding the marker: the lines indented by four
// blanks (and the blank lines between them), without the indent; "" when the marker or the block is missing. Tests
// run a page's examples as written, so that the page cannot drift from the engine.
inline std::string docsCodeAfter(const std::string& name, const std::string& marker)
{
    std::ifstream file(std::string(testpaths::tests) + "/../docs/" + name);
    std::string line;
    bool found = false;
    while (!found && std::getline(file, line))
    {
        found = line.find(marker) != std::string::npos;
    }
    std::string code;
    std::string blanks;
    while (found && std::getline(file, line))
    {
        if (line.empty())
        {
            blanks += code.empty() ? "" : "\n";
            continue;
        }
        if (line.compare(0, 4, "    ") != 0)
        {
            break;
        }
        code += blanks + line.substr(4) + "\n";
        blanks.clear();
    }
    return code;
}

} // namespace tarn::test
