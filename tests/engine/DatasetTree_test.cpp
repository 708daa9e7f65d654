// A dataset of every loader path (geometry forms, nesting, animators, entities and quoting, dataset includes by
// pattern, object includes with name wrapping, offsets and property elements) loads to the tree recorded in
// fixtures/dataset-tree.dump: every node's name, class, parent, children in order and every described property.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "base/hresource.h"
#include "tests/TestPaths.h"
#include "tests/base/LogCapture.h"
#include "tests/ui/UiFramework.h"
#include "ui/Animator.h"
#include "ui/Dataset.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

// Loads a dataset from the fixtures, flattens it to text and compares that text with a recorded
// dump. The helper gathers objects and animators into one list and writes a root line, then a
// block for each node, with "-" standing for a null root or parent. The test builds the text while
// the dataset is alive, tears the UI down, and only then reads the recording and compares.
std::string dump(lumenui::Dataset& dataset)
{
    harray<lumenui::BaseObject*> nodes;
    for (const auto& [name, object] : dataset.getObjects())
    {
        nodes.add(object);
    }
    for (const auto& [name, animator] : dataset.getAnimators())
    {
        nodes.add(animator);
    }
    // Sorting by name keeps the text independent of the order in which the two containers are
    // walked.
    std::sort(nodes.begin(), nodes.end(),
              [](const lumenui::BaseObject* a, const lumenui::BaseObject* b) { return a->getName() < b->getName(); });
    std::string text = "root " + (dataset.getRoot() != nullptr ? dataset.getRoot()->getName() : "-") + "\n";
    for (lumenui::BaseObject* node : nodes)
    {
        text += node->getName() + " " + node->getClassName() + " parent " +
                (node->getParent() != nullptr ? node->getParent()->getName() : "-") + " children";
        // Children are not sorted, so a change in their order shows up as a difference.
        for (const lumenui::BaseObject* child : node->getChildren())
        {
            text += " " + child->getName();
        }
        text += "\n";
        for (const lumenui::PropertyDescription& description : node->getPropertyDescriptions())
        {
            text += "  " + description.name + "=" + node->getProperty(description.name) + "\n";
        }
    }
    return text;
}

TEST(DatasetTree, LoadsToTheRecordedTree)
{
    LogCapture log;
    SizedWindow window{64, 48};
    const stratum::String previous = stratum::Resource::getWorkingDirectory();
    stratum::Resource::setWorkingDirectory(testpaths::fixtures() + "/dataset-tree");
    lumenui::init();
    // Declared outside the block so the text outlives the dataset, which is destroyed before
    // lumenui::destroy() runs.
    std::string loaded;
    {
        lumenui::Dataset dataset("main.dts", "tree");
        dataset.load();
        loaded = dump(dataset);
    }
    lumenui::destroy();
    // Restored ahead of the assertions, since a failing ASSERT returns from the test at once.
    stratum::Resource::setWorkingDirectory(previous);

    // Binary mode prevents newline translation, so the comparison is byte for byte.
    std::ifstream in(testpaths::fixtures() + "/dataset-tree.dump", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also reads as empty and stops here.
    ASSERT_FALSE(recorded.empty());
    // The first line that differs, for a readable failure.
    std::size_t line = 1, at = 0;
    while (at < loaded.size() && at < recorded.size() && loaded[at] == recorded[at])
    {
        line += loaded[at++] == '\n' ? 1 : 0;
    }
    const auto lineAt = [](const std::string& text, std::size_t position)
    {
        // The search starts before position, so a mismatch on a newline reports the line it ends:
        // in "ab\ncd", position 2 gives "ab" and position 3 gives "cd".
        const std::size_t start = text.rfind('\n', position == 0 ? 0 : position - 1);
        const std::size_t begin = start == std::string::npos || position == 0 ? 0 : start + 1;
        return text.substr(begin, text.find('\n', begin) - begin);
    };
    EXPECT_EQ(loaded, recorded) << "first difference on line " << line << ": loaded \"" << lineAt(loaded, at)
                                << "\", recorded \"" << lineAt(recorded, at) << "\"";
}

} // namespace
} // namespace tarn::test
