// Tree view connectors drawn on the GL device in an offscreen window: the stubs to each child and the vertical
// line down the expander column of an expanded node.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Image.h"
#include "tests/ui/TestColors.h"
#include "tests/ui/UiGLWindow.h"
#include "tests/ui/WidgetScene.h"
#include "ui/widgets/TreeView.h"

namespace
{

using namespace lumenui_test::colors;

TEST(TreeViewGLTest, ExpandedNodeDrawsAStubPerChildAndOneVerticalLine)
{
    lumenui_test::UiGLWindow gl;
    ASSERT_NO_FATAL_FAILURE(gl.create(120, 120, "tree test"));
    auto* dataset = new tarn::test::SceneDataset("window");
    auto* root = new lumenui::Object("root");
    root->setRect(0, 0, 120, 120);
    dataset->registerObjects(root);
    dataset->setRoot(root);
    auto* tree = new lumenui::TreeView("tree");
    tree->setRect(0, 0, 120, 120);
    root->registerChild(tree);
    tree->setProperty("connector_color", "FF0000FF");
    lumenui::TreeViewNode* top = tree->createNode({0}, "top");
    tree->createNode({0, 0}, "one");
    tree->createNode({0, 1}, "two");
    for (lumenui::TreeViewNode* node : tree->getItems())
    {
        node->getLabel()->setText("");
    }
    top->getExpander()->turnOn();
    tree->_updateDisplay();
    ASSERT_TRUE(top->isExpanded());
    gl.rs->clear(false, planar::Rectangle(0, 0, 120, 120), Black);
    root->draw();
    std::unique_ptr<lumen::Image> screen(gl.rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
    ASSERT_NE(screen, nullptr);
    auto at = [&screen](int x, int y)
    {
        const unsigned char* p = screen->data + (y * screen->width + x) * 4;
        return lumen::Color(p[0], p[1], p[2]);
    };
    // The node's draw rectangle starts at (32, 0): stubs from x 17 to 32 at y 51 and 87, two high; the line at
    // x 15 from y 36, 53 high.
    struct Probe
    {
        int x, y;
        lumen::Color color;
    };
    const Probe probes[] = {{24, 52, Red},   {24, 88, Red},   {16, 40, Red},   {16, 80, Red},   {16, 88, Red},
                            {24, 60, Black}, {16, 95, Black}, {16, 30, Black}, {12, 60, Black}, {40, 52, Black}};
    for (const Probe& probe : probes)
    {
        EXPECT_EQ(at(probe.x, probe.y).hex(), probe.color.hex()) << probe.x << ", " << probe.y;
    }
}

} // namespace
