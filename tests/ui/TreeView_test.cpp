// Tree view: nodes made by path with their expander, image and label, the indented layout, expanding by a click on
// the expander, the selection climbing on collapse, refused paths and parts, and nodes destroyed on their own.
#include <gtest/gtest.h>

#include "../base/LogCapture.h"
#include "StringPrinter.h"
#include "tests/ui/WidgetScene.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/TreeView.h"

using lumenui::TreeView;
using lumenui::TreeViewNode;

namespace
{

// A tree view 300 wide at the origin with the default sizes.
class TreeViews : public tarn::test::WidgetScene
{
protected:
    void SetUp() override
    {
        WidgetScene::SetUp();
        tree = new TreeView("tree");
        tree->setRect(0, 0, 300, 300);
        // The inner scroll area that holds the nodes exists only once the tree is registered; a
        // tree that is not registered refuses createNode.
        add(tree);
    }

    // The last index of the path is the position among the siblings and the ones before it lead to
    // the parent: {0, 1} makes the second child of the first root node. A failed creation is
    // reported but does not stop the test, so null can be returned.
    TreeViewNode* node(const harray<int>& path, const stratum::String& name)
    {
        TreeViewNode* made = tree->createNode(path, name);
        EXPECT_NE(made, nullptr) << name;
        return made;
    }
    // A click in the middle of the object, with the events it queues run.
    void click(lumenui::Object* object)
    {
        const planar::Vector2 point = object->getDerivedPosition() + object->getSize() / 2;
        frame(point);
        press(point);
        release(point);
        dataset->processEvents();
        // The second round runs events that were queued while the first was being processed.
        dataset->processEvents();
    }

    // Owned by the dataset once added; a test that destroys the tree itself resets this pointer.
    TreeView* tree = nullptr;
};

TEST_F(TreeViews, ARootNodeAndItsPartsAreLaidOutInTheirColumns)
{
    // An empty name makes the tree generate one that begins with the class name.
    TreeViewNode* root = node({0}, "");
    EXPECT_TRUE(root->getName().startsWith("lumenui::TreeViewNode")) << root->getName();
    EXPECT_EQ(root->getParent(), tree->getScrollArea());
    EXPECT_EQ(root->getDepth(), 0);
    EXPECT_FLOAT_EQ(root->getX(), 32.0f);
    EXPECT_FLOAT_EQ(root->getY(), 0.0f);
    // The expander column takes 32 of the tree's 300, which leaves 268 for the node. The image
    // takes another 32 of that, hence the label width of 236 below.
    EXPECT_FLOAT_EQ(root->getWidth(), 268.0f);
    EXPECT_FLOAT_EQ(root->getHeight(), 32.0f);
    ASSERT_NE(root->getExpander(), nullptr);
    // Part positions are relative to the node: -32 from the node's x of 32 puts the expander at
    // the left edge of the scroll area.
    EXPECT_FLOAT_EQ(root->getExpander()->getX(), -32.0f);
    EXPECT_FALSE(root->getExpander()->isVisible()) << "no children yet";
    ASSERT_NE(root->getImage(), nullptr);
    EXPECT_FLOAT_EQ(root->getImage()->getX(), 0.0f);
    EXPECT_FLOAT_EQ(root->getImage()->getWidth(), 32.0f);
    EXPECT_FLOAT_EQ(root->getImage()->getHeight(), 32.0f);
    ASSERT_NE(root->getLabel(), nullptr);
    EXPECT_FLOAT_EQ(root->getLabel()->getX(), 32.0f);
    EXPECT_FLOAT_EQ(root->getLabel()->getWidth(), 236.0f);
    EXPECT_EQ(root->getLabel()->getText(), "Label: " + root->getLabel()->getName());
    EXPECT_FLOAT_EQ(tree->getScrollArea()->getHeight(), 32.0f);
    EXPECT_TRUE(tree->getScrollArea()->isVisible());
}

TEST_F(TreeViews, AChildShowsOneRowBelowOnceTheExpanderIsClickedOn)
{
    TreeViewNode* root = node({0}, "trunk");
    TreeViewNode* child = node({0, 0}, "child");
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(child->getDepth(), 1);
    EXPECT_FALSE(child->isVisible());
    EXPECT_TRUE(root->getExpander()->isVisible());
    listen(root->getExpander(), lumenui::Event::NodeExpanded);
    listen(root->getExpander(), lumenui::Event::NodeCollapsed);
    click(root->getExpander());
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(child->isVisible());
    // One row of 32 plus a gap of 4. Both coordinates are relative to the parent node, so each
    // level indents by another 32.
    EXPECT_FLOAT_EQ(child->getY(), 36.0f);
    EXPECT_FLOAT_EQ(child->getX(), 32.0f);
    // Two rows and the gap between them: 32 + 4 + 32.
    EXPECT_FLOAT_EQ(tree->getScrollArea()->getHeight(), 68.0f);
    click(root->getExpander());
    EXPECT_FALSE(child->isVisible());
    // The expander is the receiver of both events, and the text they carry is the name of its
    // node.
    const harray<stratum::String> expander = {root->getExpander()->getName() + " NodeExpanded trunk",
                                              root->getExpander()->getName() + " NodeCollapsed trunk"};
    EXPECT_EQ(journal, expander);
}

TEST_F(TreeViews, PathsInsertAmongSiblingsAndVisibleRowsCount)
{
    TreeViewNode* root = node({0}, "trunk");
    TreeViewNode* b = node({0, 0}, "b");
    // Using position 0 again inserts a before b and shifts b to position 1. That is why {0, 1, 0}
    // below lands under b.
    TreeViewNode* a = node({0, 0}, "a");
    TreeViewNode* c = node({0, 2}, "c");
    TreeViewNode* deep = node({0, 1, 0}, "deep");
    EXPECT_EQ(root->getNodes(), harray<TreeViewNode*>({a, b, c}));
    // The item list keeps the order of creation, whereas getNodes gives the order among siblings,
    // so an item index says nothing about the row.
    EXPECT_EQ(tree->getItems(), harray<TreeViewNode*>({root, b, a, c, deep}));
    TreeViewNode* found = nullptr;
    EXPECT_TRUE(tree->_findNode({0, 1, 0}, found));
    EXPECT_EQ(found, deep);
    // The empty path counts as found but yields null, so a caller must check the node as well as
    // the result.
    EXPECT_TRUE(tree->_findNode({}, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(tree->_findNode({0, 3}, found));
    root->getExpander()->turnOn();
    b->getExpander()->turnOn();
    tree->_updateDisplay();
    tree->_updateDisplay();
    // The count includes the node itself: trunk, a, b, deep and c.
    EXPECT_EQ(root->_getVisibleRowCount(), 5);
    EXPECT_FLOAT_EQ(c->getY(), 4 * 36.0f) << "below a, b and b's child";
    EXPECT_FLOAT_EQ(tree->getScrollArea()->getHeight(), 5 * 32.0f + 4 * 4.0f);
}

TEST_F(TreeViews, CollapsingAGrandparentMovesTheSelectionUpToIt)
{
    TreeViewNode* top = node({0}, "top");
    node({0, 0}, "middle");
    TreeViewNode* low = node({0, 0, 0}, "low");
    click(top->getExpander());
    // The order matters: middle and its expander are hidden until top is expanded, and a click
    // could not reach them before.
    click(top->getNodes()[0]->getExpander());
    ASSERT_TRUE(low->isVisible());
    click(low);
    EXPECT_EQ(tree->getSelectedNode(), low);
    // Listening starts only after low is selected, so the journal holds nothing but the change
    // caused by the collapse.
    listen(tree, lumenui::Event::SelectedChanged);
    click(top->getExpander());
    // The selection skips middle, which is hidden by the collapse too, and goes straight to the
    // node that was collapsed. One event is sent, carrying top's item index 0.
    EXPECT_EQ(tree->getSelectedNode(), top);
    EXPECT_EQ(journal, harray<stratum::String>({"tree SelectedChanged 0"}));
}

TEST_F(TreeViews, RefusedPathsChangeNothing)
{
    tarn::test::LogCapture log;
    node({0}, "only");
    struct Case
    {
        harray<int> path;
        const char* error;
    };
    // With one root node, index 1 would still append, but 2 would leave a gap. For {5, 0} the
    // message names just '5', the part of the path where the search for the parent fails.
    const Case cases[] = {
        {{5, 0}, "Cannot create node with indices '5' in TreeView 'tree', one or more indices are out of bounds!"},
        {{2}, "Cannot create node with indices '2' in TreeView 'tree', one or more indices are out of bounds!"},
        {{0, -1}, "Cannot create node with indices '0,-1' in TreeView 'tree', one or more indices are out of bounds!"},
        {{}, "Cannot create node in TreeView 'tree', no indices specified!"},
    };
    for (const Case& c : cases)
    {
        log.clear();
        EXPECT_EQ(tree->createNode(c.path, "extra"), nullptr);
        EXPECT_TRUE(log.lines().contains(stratum::String("[lumenui] ERROR: ") + c.error)) << log.lines().joined("\n");
        EXPECT_EQ(tree->getItems().size(), 1);
        // A refused node must not stay behind in the dataset under its name either.
        EXPECT_EQ(dataset->tryGetObject("extra"), nullptr);
    }
    TreeView unregistered("loose");
    EXPECT_EQ(unregistered.createNode({0}, ""), nullptr);
    EXPECT_TRUE(log.lines().contains("[lumenui] ERROR: Cannot create node with indices '0' in TreeView 'loose', no "
                                     "internal ScrollArea is present!"));
}

TEST_F(TreeViews, WithoutExpanderWidthNodesNeverShowTheirChildren)
{
    // Set before any node is made, since the parts are created along with the node. A width of 0
    // means no expander at all, so nothing can open the node, and the column no longer indents it.
    tree->setProperty("expander_width", "0");
    TreeViewNode* root = node({0}, "trunk");
    TreeViewNode* child = node({0, 0}, "child");
    EXPECT_EQ(root->getExpander(), nullptr);
    EXPECT_FALSE(root->isExpanded());
    EXPECT_FALSE(child->isVisible());
    EXPECT_FLOAT_EQ(root->getX(), 0.0f);
}

TEST_F(TreeViews, MisplacedOrSecondPartsStayUnlinked)
{
    tarn::test::LogCapture log;
    TreeViewNode* root = node({0}, "trunk");
    // createNode has already given the node its label, so this one is a second. It does become a
    // child object of the node, but it is not linked as its label.
    lumenui::TreeViewLabel* extra = add(new lumenui::TreeViewLabel("extra"), root);
    EXPECT_EQ(extra->getNode(), nullptr);
    EXPECT_NE(root->getLabel(), extra);
    lumenui::Object* box = add(new lumenui::Object("box"));
    lumenui::TreeViewExpander* stray = add(new lumenui::TreeViewExpander("stray"), box);
    EXPECT_EQ(stray->getNode(), nullptr);
    TreeViewNode* loose = add(new TreeViewNode("loose"), box);
    EXPECT_EQ(loose->getTreeView(), nullptr);
    for (const char* line :
         {"[lumenui] ERROR: TreeViewLabel 'extra' cannot be assigned to TreeViewNode 'trunk', it already exist!",
          "[lumenui] ERROR: TreeViewExpander 'stray' not attached to object of class TreeViewNode!",
          "[lumenui] ERROR: TreeViewNode 'loose' not attached to object of class TreeView or TreeViewNode!"})
    {
        EXPECT_TRUE(log.lines().contains(line)) << line << "\n" << log.lines().joined("\n");
    }
}

TEST_F(TreeViews, DestroyedNodesLeaveTheListsAndTheSelectionFollows)
{
    TreeViewNode* first = node({0}, "first");
    TreeViewNode* second = node({1}, "second");
    TreeViewNode* kid = node({1, 0}, "kid");
    second->getExpander()->turnOn();
    tree->_updateDisplay();
    // Items are first, second and kid, so index 2 selects kid. Destroying first moves kid to index
    // 1, and the selection has to stay with the node, not with the number.
    tree->setSelectedIndex(2);
    dataset->destroyObjects(first);
    EXPECT_EQ(tree->getItems(), harray<TreeViewNode*>({second, kid}));
    EXPECT_EQ(tree->getNodes(), harray<TreeViewNode*>({second}));
    EXPECT_EQ(tree->getSelectedNode(), kid);
    // The remaining root node moves up into the row that first had taken.
    EXPECT_FLOAT_EQ(second->getY(), 0.0f);
    // Takes the child kid along, and with it the selected node, so the index drops to -1.
    dataset->destroyObjects(second);
    EXPECT_TRUE(tree->getItems().empty());
    EXPECT_EQ(tree->getSelectedIndex(), -1);
    EXPECT_FALSE(tree->getScrollArea()->isVisible());
    // The emptied tree only hides its scroll area; it still accepts new nodes.
    EXPECT_NE(tree->createNode({0}, "again"), nullptr);
}

// A copy of an expander (a script's object.clone) does not toggle the node it was copied from, while the tree
// lives or once it is gone.
TEST_F(TreeViews, ACopiedExpanderDoesNotReachTheTreeItCameFrom)
{
    TreeViewNode* root = node({0}, "trunk");
    node({0, 0}, "child");
    lumenui::TreeViewExpander* copy = root->getExpander()->clone();
    copy->setName("copy");
    dataset->registerObjects(copy);
    // The journal listens to the original expander: an entry there would mean that the click on
    // the copy had toggled trunk.
    listen(root->getExpander(), lumenui::Event::NodeExpanded);
    listen(root->getExpander(), lumenui::Event::NodeCollapsed);
    // The trigger must succeed, or the empty journal below would prove nothing.
    ASSERT_TRUE(copy->triggerEvent(lumenui::Event::Click));
    dataset->processEvents();
    dataset->processEvents();
    EXPECT_TRUE(journal.empty()) << journal.joined("; ");

    dataset->destroyObjects(tree);
    tree = nullptr;
    // The copy outlives the tree, its nodes and the original expander, so its click handling must
    // not touch any of them.
    ASSERT_TRUE(copy->triggerEvent(lumenui::Event::Click));
    dataset->processEvents();
    EXPECT_EQ(dataset->tryGetObject("copy"), copy);
}

TEST_F(TreeViews, SizeAndColourProperties)
{
    EXPECT_EQ(tree->getProperty("connector_color"), "FFFFFFC0");
    EXPECT_TRUE(tree->setProperty("connector_color", "ff000080"));
    EXPECT_EQ(tree->getProperty("connector_color"), "FF000080");
    EXPECT_THROW(tree->setProperty("connector_color", "reddish"), stratum::_Exception);
    // The failed assignment has thrown before changing anything, so the former colour is kept.
    EXPECT_EQ(tree->getProperty("connector_color"), "FF000080");
    tree->setProperty("spacing_width", "4");
    TreeViewNode* root = node({0}, "trunk");
    // The spacing is added after each column: 32 for the expander plus 4 places the node, and 32
    // for the image plus 4 places the label inside it.
    EXPECT_FLOAT_EQ(root->getX(), 36.0f);
    EXPECT_FLOAT_EQ(root->getLabel()->getX(), 36.0f);
    EXPECT_EQ(tree->getProperty("image_width"), "32.000000");
    std::unique_ptr<TreeView> copy(tree->clone());
    EXPECT_EQ(copy->getProperty("spacing_width"), "4.000000");
    // A clone takes over the settings but none of the nodes.
    EXPECT_TRUE(copy->getItems().empty());
}

} // namespace
