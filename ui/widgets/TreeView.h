// lumenui::TreeView and its parts: an expandable tree of selectable nodes shown one per row, children indented
// under their parent and visible only while it is expanded, with connector lines from each expanded node.
#pragma once

#include "base/hcontainer.h"
#include "platform/Color.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/SelectionContainer.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/SelectionItem.h"
#include "ui/widgets/ToggleButton.h"

namespace lumenui
{

class TreeViewExpander;
class TreeViewImage;
class TreeViewLabel;
class TreeViewNode;

// Root nodes live in the internal scroll area, child nodes under their parent node; all belong to the dataset and
// the lists only order them. The selection index counts nodes in the order they were attached. A node destroyed on
// its own leaves the lists, and the selection follows the node it named.
class TreeView : public SelectionContainer
{
public:
    explicit TreeView(const stratum::String& name);
    // Copies the selection part, the sizes and the connector colour; the copy has no nodes.
    TreeView(const TreeView& other);
    ~TreeView() override;
    void _onRetired() override;

    TreeView* clone() const override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    // A malformed "connector_color" throws and stores nothing.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    int getItemCount() const override;
    // Lays out every visible row, moves a selection hidden by a collapse up to its nearest visible ancestor, and
    // refits the scroll area.
    void _updateDisplay() override;
    // The nodes read their colours from the tree when they draw: nothing to refresh.
    void _updateItem(int index) override;
    // A node with its expander, image and label at the path: the first index picks a root, each further one a
    // child of the node before. Null, with an error and nothing changed, for no indices, no internal scroll area,
    // a parent path that leaves the tree or a position outside 0 to the number of siblings.
    virtual TreeViewNode* createNode(const harray<int>& indices, const stratum::String& name);

    TreeViewNode* getSelectedNode() const;
    // An empty path is the top level: true and no node. False as soon as an index leaves its level.
    bool _findNode(const harray<int>& path, TreeViewNode*& node) const;
    lumen::Color getConnectorColor() const { return connectorColor; }
    void setConnectorColor(const lumen::Color& value);
    float getExpanderWidth() const { return expanderWidth; }
    float getImageWidth() const { return imageWidth; }
    float getSpacingWidth() const { return spacingWidth; }
    float getSpacingHeight() const { return spacingHeight; }
    const harray<TreeViewNode*>& getNodes() const { return nodes; }
    const harray<TreeViewNode*>& getItems() const { return items; }

    static Object* createInstance(const stratum::String& name);

protected:
    float expanderWidth = 32.0f;
    float imageWidth = 32.0f;
    float spacingWidth = 0.0f;
    float spacingHeight = 4.0f;
    lumen::Color connectorColor = lumen::Color(255, 255, 255, 192);
    harray<TreeViewNode*> nodes;
    harray<TreeViewNode*> items;

private:
    float* _findSize(const stratum::String& name);

    friend class TreeViewNode;
};

// A container that is also a button, with up to three parts as children: an expander in the column to its left,
// an image and a label.
class TreeViewNode : public SelectionItem<Container>
{
public:
    explicit TreeViewNode(const stratum::String& name);
    // Copies the object part and the hover and push flags; the copy belongs to no tree.
    TreeViewNode(const TreeViewNode& other);
    // Leaves its tree's lists and its parent's child nodes.
    ~TreeViewNode() override;
    void _onRetired() override;

    TreeViewNode* clone() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;
    bool isSelected() const override;

    // Has child nodes and a visible expander that is toggled on.
    bool isExpanded() const;
    // 1 when collapsed, else 1 + the rows of the children.
    int _getVisibleRowCount() const;
    // Places the node rowOffset rows below the top of its parent's rows and its children below it; returns the
    // rows used.
    int _updateLayout(int rowOffset);

    int getDepth() const { return depth; }
    const harray<TreeViewNode*>& getNodes() const { return nodes; }
    TreeViewExpander* getExpander() const { return expander; }
    TreeViewImage* getImage() const { return image; }
    TreeViewLabel* getLabel() const { return label; }
    TreeView* getTreeView() const { return treeView; }
    TreeViewNode* getParentNode() const { return parentNode; }

    static Object* createInstance(const stratum::String& name);

protected:
    SelectionContainer* _getSelectionContainer() const override;
    void _select() override;
    // The state background, then the connectors to the children while expanded.
    void _draw() override;
    void _unlink();
    // Links a part attached to this node's parent chain: the node it was attached to, or null after logging
    // why it takes no part in the tree.
    template <typename Part> static TreeViewNode* _linkPart(Part* part, Part* TreeViewNode::*slot, const char* kind);

    int depth = -1;
    harray<TreeViewNode*> nodes;
    TreeViewExpander* expander = nullptr;
    TreeViewImage* image = nullptr;
    TreeViewLabel* label = nullptr;
    TreeView* treeView = nullptr;
    TreeViewNode* parentNode = nullptr;

    friend class TreeView;
    friend class TreeViewExpander;
    friend class TreeViewImage;
    friend class TreeViewLabel;
};

// A click fires NodeExpanded or NodeCollapsed with the node's name and re-lays out the tree.
class TreeViewExpander : public ToggleButton
{
public:
    explicit TreeViewExpander(const stratum::String& name);
    // Copies the toggle button part; the copy is unlinked.
    TreeViewExpander(const TreeViewExpander& other);
    ~TreeViewExpander() override;
    void _onRetired() override;

    TreeViewExpander* clone() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;

    TreeView* getTreeView() const { return treeView; }
    TreeViewNode* getNode() const { return node; }

    static Object* createInstance(const stratum::String& name);

protected:
    void _onClick(EventArgs* args);

    TreeView* treeView = nullptr;
    TreeViewNode* node = nullptr;

    friend class TreeView;
    friend class TreeViewNode;
};

class TreeViewImage : public ImageBox
{
public:
    explicit TreeViewImage(const stratum::String& name);
    TreeViewImage(const TreeViewImage& other);
    ~TreeViewImage() override;
    void _onRetired() override;

    TreeViewImage* clone() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;

    TreeView* getTreeView() const { return treeView; }
    TreeViewNode* getNode() const { return node; }

    static Object* createInstance(const stratum::String& name);

protected:
    TreeView* treeView = nullptr;
    TreeViewNode* node = nullptr;

    friend class TreeView;
    friend class TreeViewNode;
};

class TreeViewLabel : public Label
{
public:
    explicit TreeViewLabel(const stratum::String& name);
    TreeViewLabel(const TreeViewLabel& other);
    ~TreeViewLabel() override;
    void _onRetired() override;

    TreeViewLabel* clone() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;

    TreeView* getTreeView() const { return treeView; }
    TreeViewNode* getNode() const { return node; }

    static Object* createInstance(const stratum::String& name);

protected:
    TreeView* treeView = nullptr;
    TreeViewNode* node = nullptr;

    friend class TreeView;
    friend class TreeViewNode;
};

} // namespace lumenui
