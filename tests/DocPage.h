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

} // namespace tarn::test
