// lumenui::TreeView and its parts: an expandable tree of selectable nodes shown one per row.
#include "ui/widgets/TreeView.h"

#include <memory>

#include "base/hlog.h"
#include "platform/RenderSystem.h"
#include "platform/lumenUtil.h"
#include "ui/BaseImage.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/lumenui.h"
#include "ui/widgets/ScrollArea.h"

namespace lumenui
{

namespace
{

// Builds a tree of nodes in which an expanded node pushes the rows below it down. A tree keeps two
// views of its nodes: items, a flat list in order of attaching that the selection indexes into,
// and nodes, the roots, whose own nodes lists give the shape. Attaching drives the linking:
// notifyEvent of a node or part sets the pointers both ways, sizes it and calls _updateDisplay,
// which lays out the rows recursively and refits the scroll area. _onRetired cuts the links from
// whichever side goes first.
stratum::String joined(const harray<int>& indices)
{
    harray<stratum::String> texts;
    for (int index : indices)
    {
        texts += stratum::String(index);
    }
    return texts.joined(",");
}

// The order must match the fields array in _findSize, which pairs name and member by position.
const char* const sizeProperties[] = {"expander_width", "image_width", "spacing_width", "spacing_height"};

} // namespace

TreeView::TreeView(const stratum::String& name) : SelectionContainer(name)
{
}

// Only the sizes and the connector colour are taken over here. The node lists are not, since a
// node points back to a single tree and the copied pointers would belong to the original.
TreeView::TreeView(const TreeView& other)
    : SelectionContainer(other), expanderWidth(other.expanderWidth), imageWidth(other.imageWidth),
      spacingWidth(other.spacingWidth), spacingHeight(other.spacingHeight), connectorColor(other.connectorColor)
{
}

TreeView::~TreeView()
{
    TreeView::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void TreeView::_onRetired()
{
    // Nodes and parts outliving the tree (a dataset deletes in any order) must not reach back into it.
    for (TreeViewNode* node : items)
    {
        // items holds nested nodes as well as roots, so one flat pass reaches the whole tree.
        node->treeView = nullptr;
        if (node->expander != nullptr)
        {
            node->expander->treeView = nullptr;
        }
        if (node->image != nullptr)
        {
            node->image->treeView = nullptr;
        }
        if (node->label != nullptr)
        {
            node->label->treeView = nullptr;
        }
    }
}

TreeView* TreeView::clone() const
{
    return new TreeView(*this);
}

stratum::String TreeView::getClassName() const
{
    return "TreeView";
}

Object* TreeView::createInstance(const stratum::String& name)
{
    return new TreeView(name);
}

float* TreeView::_findSize(const stratum::String& name)
{
    float* fields[] = {&expanderWidth, &imageWidth, &spacingWidth, &spacingHeight};
    for (int i = 0; i < 4; ++i)
    {
        if (name == sizeProperties[i])
        {
            return fields[i];
        }
    }
    return nullptr;
}

harray<PropertyDescription> TreeView::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        for (const char* name : sizeProperties)
        {
            own += PropertyDescription(name, PropertyDescription::FLOAT);
        }
        own += PropertyDescription("connector_color", PropertyDescription::COLOR);
    }
    return SelectionContainer::getPropertyDescriptions() + own;
}

stratum::String TreeView::getProperty(const stratum::String& name)
{
    if (float* size = _findSize(name))
    {
        return imageProperty::fromFloat(*size);
    }
    if (name == "connector_color")
    {
        return connectorColor.hex();
    }
    return SelectionContainer::getProperty(name);
}

bool TreeView::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (float* size = _findSize(name))
    {
        const float parsed = imageProperty::toFloat(value);
        if (parsed != *size)
        {
            *size = parsed;
            _updateDisplay();
        }
        return true;
    }
    if (name == "connector_color")
    {
        lumen::Color parsed;
        parsed.set(value);
        setConnectorColor(parsed);
        return true;
    }
    return SelectionContainer::setProperty(name, value);
}

void TreeView::setConnectorColor(const lumen::Color& value)
{
    if (!(connectorColor == value))
    {
        connectorColor = value;
        _updateDisplay();
    }
}

int TreeView::getItemCount() const
{
    return items.size();
}

// Nothing to do for a single item: a node's row depends on what is expanded above it, so
// _updateDisplay lays out the tree as a whole.
void TreeView::_updateItem(int)
{
}

TreeViewNode* TreeView::getSelectedNode() const
{
    // selectedIndex counts in items, not in visible rows; -1 and an index past the end both give
    // null.
    return selectedIndex >= 0 && selectedIndex < items.size() ? items[selectedIndex] : nullptr;
}

// Walks one level per index: {1, 0} is the first child of the second root. The empty path succeeds
// with a null node, which stands for the tree itself, so callers need the return value to tell it
// from a failure.
bool TreeView::_findNode(const harray<int>& path, TreeViewNode*& node) const
{
    node = nullptr;
    const harray<TreeViewNode*>* level = &nodes;
    for (int index : path)
    {
        if (index < 0 || index >= level->size())
        {
            node = nullptr;
            return false;
        }
        node = (*level)[index];
        level = &node->nodes;
    }
    return true;
}

void TreeView::_updateDisplay()
{
    int row = 0;
    for (TreeViewNode* root : nodes)
    {
        // Each root reports the rows it took: an expanded root with two plain children takes 3, so
        // the next root starts at row 3.
        row += root->_updateLayout(row);
    }
    TreeViewNode* selected = getSelectedNode();
    // A collapse may have hidden the selected node. The selection then moves to the nearest
    // visible ancestor; when none is visible, it stays.
    if (selected != nullptr && !selected->isDerivedVisible())
    {
        for (TreeViewNode* ancestor = selected->parentNode; ancestor != nullptr; ancestor = ancestor->parentNode)
        {
            if (ancestor->isDerivedVisible())
            {
                setSelectedIndex(items.indexOf(ancestor));
                break;
            }
        }
    }
    // Spacing lies between rows only: 3 rows of height 20 with spacing 2 give 64. An empty tree
    // gives minus one spacing, with false as the second argument.
    _refitScrollArea(row * itemHeight + (row - 1) * spacingHeight, !items.empty());
}

TreeViewNode* TreeView::createNode(const harray<int>& indices, const stratum::String& name)
{
    if (indices.empty())
    {
        stratum::Log::errorFormatted(logTag, "Cannot create node in TreeView '%s', no indices specified!",
                                     this->name.c_str());
        return nullptr;
    }
    if (scrollArea == nullptr)
    {
        stratum::Log::errorFormatted(logTag,
                                     "Cannot create node with indices '%s' in TreeView '%s', no internal ScrollArea "
                                     "is present!",
                                     joined(indices).c_str(), this->name.c_str());
        return nullptr;
    }
    // {2, 0, 1} splits into the parent path {2, 0} and position 1 among that parent's children. A
    // single index leaves an empty path, so the node becomes a root.
    const harray<int> parentPath = indices.sub(0, indices.size() - 1);
    const int position = indices[indices.size() - 1];
    TreeViewNode* parentNode = nullptr;
    const bool found = _findNode(parentPath, parentNode);
    const int siblings = parentNode != nullptr ? parentNode->nodes.size() : nodes.size();
    // A position beyond the siblings is refused here, before the node is attached anywhere.
    if (!found || position < 0 || position > siblings)
    {
        stratum::Log::errorFormatted(logTag,
                                     "Cannot create node with indices '%s' in TreeView '%s', one or more indices are "
                                     "out of bounds!",
                                     joined(found ? indices : parentPath).c_str(), this->name.c_str());
        return nullptr;
    }
    TreeViewNode* selected = getSelectedNode();
    // The selection is remembered by pointer and cleared, so the layouts that run while the node
    // and its parts attach do not move it.
    setSelectedIndex(-1);
    TreeViewNode* node = (parentNode != nullptr ? static_cast<Object*>(parentNode) : this)
                             ->adoptChild(std::make_unique<TreeViewNode>(
                                 name != "" ? name : lumen::generateName("lumenui::TreeViewNode")));
    // The attach handling appended the node; it belongs at the asked place among its siblings.
    harray<TreeViewNode*>& level = parentNode != nullptr ? parentNode->nodes : nodes;
    // With siblings A and B and position 1, attaching gave A, B, N and this makes it A, N, B.
    // items keeps the order of attaching.
    level.remove(node);
    level.insertAt(position, node);
    // A tree with no expander width gives its nodes no expander, and isExpanded is false without
    // one, so the children of such nodes stay hidden.
    if (expanderWidth > 0.0f)
    {
        node->adoptChild(std::make_unique<TreeViewExpander>(lumen::generateName("lumenui::TreeViewExpander")));
    }
    if (imageWidth > 0.0f)
    {
        node->adoptChild(std::make_unique<TreeViewImage>(lumen::generateName("lumenui::TreeViewImage")));
    }
    node->adoptChild(std::make_unique<TreeViewLabel>(lumen::generateName("lumenui::TreeViewLabel")));
    if (selected != nullptr)
    {
        setSelectedIndex(items.indexOf(selected));
    }
    // The restored selection was not there for the earlier layouts; this one moves it to a visible
    // ancestor if needed.
    _updateDisplay();
    return node;
}

TreeViewNode::TreeViewNode(const stratum::String& name) : SelectionItem<Container>(name)
{
}

TreeViewNode::TreeViewNode(const TreeViewNode& other) : SelectionItem<Container>(other)
{
}

TreeViewNode::~TreeViewNode()
{
    TreeViewNode::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void TreeViewNode::_onRetired()
{
    // Whatever way this returns, the node keeps no pointer to an owner that may go before it is freed.
    struct Forget
    {
        TreeViewNode* self;
        ~Forget() { self->treeView = nullptr; self->parentNode = nullptr; }
    } forget{this};
    for (TreeViewNode* child : nodes)
    {
        child->parentNode = nullptr;
    }
    if (expander != nullptr)
    {
        expander->node = nullptr;
        expander->treeView = nullptr;
    }
    if (image != nullptr)
    {
        image->node = nullptr;
        image->treeView = nullptr;
    }
    if (label != nullptr)
    {
        label->node = nullptr;
        label->treeView = nullptr;
    }
    if (parentNode != nullptr && parentNode->nodes.contains(this))
    {
        parentNode->nodes.remove(this);
    }
    if (treeView == nullptr || !treeView->items.contains(this))
    {
        return;
    }
    // Taken before the removal, which shifts the indices behind it: with A, B, C in items and C
    // selected, removing A turns index 2 into 1.
    TreeViewNode* selected = treeView->getSelectedNode();
    treeView->items.remove(this);
    if (treeView->nodes.contains(this))
    {
        treeView->nodes.remove(this);
    }
    treeView->selectedIndex = selected != nullptr ? treeView->items.indexOf(selected) : treeView->selectedIndex;
    treeView->_updateDisplay();
}

TreeViewNode* TreeViewNode::clone() const
{
    return new TreeViewNode(*this);
}

stratum::String TreeViewNode::getClassName() const
{
    return "TreeViewNode";
}

Object* TreeViewNode::createInstance(const stratum::String& name)
{
    return new TreeViewNode(name);
}

// Resets the node's own links when an attach is refused. Clearing nodes drops the pointers only;
// the child objects are not destroyed.
void TreeViewNode::_unlink()
{
    treeView = nullptr;
    parentNode = nullptr;
    nodes.clear();
}

void TreeViewNode::notifyEvent(const stratum::String& type, EventArgs* args)
{
    SelectionItem<Container>::notifyEvent(type, args);
    // A root node is moved into the scroll area further down, and that attaches it a second time;
    // the ScrollArea test lets this second event pass without linking again.
    if (type != Event::AttachedToObject || parent == nullptr || dynamic_cast<ScrollArea*>(parent) != nullptr)
    {
        return;
    }
    TreeView* tree = dynamic_cast<TreeView*>(parent);
    TreeViewNode* parentAsNode = dynamic_cast<TreeViewNode*>(parent);
    if (tree == nullptr && parentAsNode == nullptr)
    {
        _unlink();
        stratum::Log::errorFormatted(logTag,
                                     "TreeViewNode '%s' not attached to object of class TreeView or TreeViewNode!",
                                     name.c_str());
        return;
    }
    if (parentAsNode != nullptr)
    {
        // A nested node takes the tree from its parent node, so a parent must be attached before
        // its children.
        tree = parentAsNode->treeView;
        // Its layout needs the tree's sizes, which a node outside any tree does not have.
        if (tree == nullptr)
        {
            _unlink();
            stratum::Log::errorFormatted(logTag, "TreeViewNode '%s' cannot be attached to TreeViewNode '%s', it "
                                         "belongs to no TreeView!",
                                         name.c_str(), parentAsNode->getName().c_str());
            return;
        }
    }
    ScrollArea* area = tree->getScrollArea();
    if (area == nullptr)
    {
        _unlink();
        stratum::Log::errorFormatted(logTag,
                                     "TreeViewNode '%s' cannot be reattached to ScrollArea of TreeView '%s', "
                                     "ScrollArea does not exist!",
                                     name.c_str(), parent->getName().c_str());
        return;
    }
    treeView = tree;
    parentNode = parentAsNode;
    tree->items.add(this);
    if (parentNode != nullptr)
    {
        parentNode->nodes.add(this);
        depth = parentNode->depth + 1;
    }
    else
    {
        tree->nodes.add(this);
        // The scroll area becomes the object parent of a root, so that the root scrolls with it;
        // parentNode stays null and the tree is reached through treeView alone.
        tree->removeChild(this);
        area->addChild(this);
        depth = 0;
    }
    setHeight(tree->getItemHeight());
    // Leaves room on the left for the expander column: tree width 200, expander 20 and spacing 4
    // give 176, and _updateLayout sets x to 24.
    setWidth(tree->getWidth() - tree->expanderWidth - tree->spacingWidth);
    anchorLeft = true;
    anchorRight = true;
    anchorTop = true;
    anchorBottom = false;
    tree->_updateDisplay();
}

bool TreeViewNode::isSelected() const
{
    return treeView != nullptr && treeView->getSelectedNode() == this;
}

bool TreeViewNode::isExpanded() const
{
    // The expander must be visible as well as toggled, so a node without children, without an
    // expander or inside a hidden branch counts as collapsed.
    return !nodes.empty() && expander != nullptr && expander->isDerivedVisible() && expander->isToggled();
}

// Counts the node itself plus the visible rows beneath it: two children, the first of them
// expanded with one child, give 1 + 2 + 1 = 4.
int TreeViewNode::_getVisibleRowCount() const
{
    if (!isExpanded())
    {
        return 1;
    }
    int rows = 1;
    for (const TreeViewNode* child : nodes)
    {
        rows += child->_getVisibleRowCount();
    }
    return rows;
}

// rowOffset is relative to the parent, as the position set from it is. The result is the rows
// taken, this node's own included.
int TreeViewNode::_updateLayout(int rowOffset)
{
    if (treeView == nullptr)
    {
        return 1;
    }
    const float ew = treeView->expanderWidth;
    const float sw = treeView->spacingWidth;
    setPosition(sw + ew, (treeView->spacingHeight + treeView->itemHeight) * rowOffset);
    // Row 0 is the node itself, so children start at 1; if the first takes 3 rows, the second is
    // placed at offset 4.
    int used = 1;
    if (isExpanded())
    {
        for (TreeViewNode* child : nodes)
        {
            // Must come before the child's own layout: its isExpanded asks whether its expander is
            // visible, which it cannot be while the child is hidden.
            child->setVisible(true);
            used += child->_updateLayout(used);
        }
    }
    else
    {
        for (TreeViewNode* child : nodes)
        {
            // Only direct children are hidden here; deeper nodes disappear with them and keep
            // their toggled state for the next opening.
            child->setVisible(false);
        }
    }
    if (expander != nullptr)
    {
        // The negative x undoes the node's own offset, which puts the expander at the left edge of
        // the parent.
        expander->setX(-ew - sw);
        expander->setVisible(!nodes.empty());
    }
    if (image != nullptr)
    {
        image->setX(0.0f);
        // The image and the label do not take the mouse, leaving the click to the node, which is
        // what gets selected.
        image->setHitTest(Disabled);
    }
    if (label != nullptr)
    {
        // The image width is kept free even when the node has no image, so labels line up.
        label->setX(sw + treeView->imageWidth);
        label->setHitTest(Disabled);
    }
    return used;
}

SelectionContainer* TreeViewNode::_getSelectionContainer() const
{
    return treeView;
}

void TreeViewNode::_select()
{
    // The node must be in a tree here. Selection is by index, so it looks up its own place in
    // items.
    treeView->setSelectedIndex(treeView->items.indexOf(this));
}

void TreeViewNode::_draw()
{
    SelectionItem<Container>::_draw();
    if (treeView == nullptr || !isExpanded())
    {
        return;
    }
    const lumen::Color line = treeView->connectorColor * getDrawColor();
    if (line.a == 0)
    {
        return;
    }
    const planar::Rectangle area = getDrawRect();
    const float ew = treeView->expanderWidth;
    const float sw = treeView->spacingWidth;
    const float ih = treeView->itemHeight;
    const float step = treeView->spacingHeight + ih;
    int rowsBefore = 0;
    for (const TreeViewNode* child : nodes)
    {
        // A short horizontal line from the middle of the expander column towards each child, 2
        // high around the middle of its row. With height 20 and spacing 2 the first lies at y 31;
        // if that child takes 3 rows, the next lies at 31 + 3 * 22 = 97.
        lumen::RenderSystem::drawFilledRect(planar::Rectangle(area.x - sw - ew / 2 + 1,
                                                              area.y + step + ih / 2 - 1 + rowsBefore * step,
                                                              ew / 2 - 1, 2),
                                            line);
        rowsBefore += child->_getVisibleRowCount();
    }
    // The vertical line ends at the last child's own row, so the rows below that child are taken
    // off. In the same example, with the last child taking 1 row, 3 rows remain and the line runs
    // from 22 to 99, the lower edge of the last horizontal one.
    const int rowsAboveLast = rowsBefore - nodes[nodes.size() - 1]->_getVisibleRowCount();
    lumen::RenderSystem::drawFilledRect(
        planar::Rectangle(area.x - sw - ew / 2 - 1, area.y + step, 2, ih / 2 + 1 + rowsAboveLast * step), line);
}

// One body for the three part kinds: slot is a pointer to the member of TreeViewNode that holds
// this kind. It links both ways and returns the owner only when the part can also be sized, so a
// null result is not always a refusal.
template <typename Part>
TreeViewNode* TreeViewNode::_linkPart(Part* part, Part* TreeViewNode::*slot, const char* kind)
{
    Object* parent = part->getParent();
    if (parent == nullptr)
    {
        return nullptr;
    }
    TreeViewNode* owner = dynamic_cast<TreeViewNode*>(parent);
    if (owner == nullptr)
    {
        part->node = nullptr;
        part->treeView = nullptr;
        stratum::Log::errorFormatted(logTag, "%s '%s' not attached to object of class TreeViewNode!", kind,
                                     part->getName().c_str());
        return nullptr;
    }
    if (part->node != nullptr || owner->*slot != nullptr)
    {
        part->node = nullptr;
        part->treeView = nullptr;
        stratum::Log::errorFormatted(logTag, "%s '%s' cannot be assigned to TreeViewNode '%s', it already exist!", kind,
                                     part->getName().c_str(), owner->getName().c_str());
        return nullptr;
    }
    part->node = owner;
    owner->*slot = part;
    part->treeView = owner->treeView;
    // Its size needs the tree's, which a node outside any tree does not have: it waits unsized.
    return owner->treeView != nullptr ? owner : nullptr;
}

TreeViewExpander::TreeViewExpander(const stratum::String& name) : ToggleButton(name)
{
}

TreeViewExpander::TreeViewExpander(const TreeViewExpander& other) : ToggleButton(other)
{
}

TreeViewExpander::~TreeViewExpander()
{
    TreeViewExpander::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void TreeViewExpander::_onRetired()
{
    // Whatever way this returns, the node keeps no pointer to an owner that may go before it is freed.
    struct Forget
    {
        TreeViewExpander* self;
        ~Forget() { self->node = nullptr; self->treeView = nullptr; }
    } forget{this};
    if (node != nullptr && node->expander == this)
    {
        node->expander = nullptr;
    }
}

TreeViewExpander* TreeViewExpander::clone() const
{
    return new TreeViewExpander(*this);
}

stratum::String TreeViewExpander::getClassName() const
{
    return "TreeViewExpander";
}

Object* TreeViewExpander::createInstance(const stratum::String& name)
{
    return new TreeViewExpander(name);
}

void TreeViewExpander::notifyEvent(const stratum::String& type, EventArgs* args)
{
    ToggleButton::notifyEvent(type, args);
    if (type != Event::AttachedToObject)
    {
        return;
    }
    TreeViewNode* owner = TreeViewNode::_linkPart(this, &TreeViewNode::expander, "TreeViewExpander");
    if (owner == nullptr)
    {
        return;
    }
    setSize(treeView->getExpanderWidth(), treeView->getItemHeight());
    anchorLeft = true;
    anchorTop = true;
    anchorRight = false;
    anchorBottom = false;
    // Registered only after linking, because _onClick needs both the node and the tree; it tests
    // them again since retirement clears them.
    registerEvent(Event::Click, new MemberCallbackEvent<TreeViewExpander>(this, &TreeViewExpander::_onClick));
    treeView->_updateDisplay();
}

void TreeViewExpander::_onClick(EventArgs*)
{
    if (treeView == nullptr || node == nullptr)
    {
        return;
    }
    triggerEvent(toggled ? Event::NodeExpanded : Event::NodeCollapsed, node->getName(), nullptr);
    treeView->_updateDisplay();
}

TreeViewImage::TreeViewImage(const stratum::String& name) : ImageBox(name)
{
}

TreeViewImage::TreeViewImage(const TreeViewImage& other) : ImageBox(other)
{
}

TreeViewImage::~TreeViewImage()
{
    TreeViewImage::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void TreeViewImage::_onRetired()
{
    // Whatever way this returns, the node keeps no pointer to an owner that may go before it is freed.
    struct Forget
    {
        TreeViewImage* self;
        ~Forget() { self->node = nullptr; self->treeView = nullptr; }
    } forget{this};
    if (node != nullptr && node->image == this)
    {
        node->image = nullptr;
    }
}

TreeViewImage* TreeViewImage::clone() const
{
    return new TreeViewImage(*this);
}

stratum::String TreeViewImage::getClassName() const
{
    return "TreeViewImage";
}

Object* TreeViewImage::createInstance(const stratum::String& name)
{
    return new TreeViewImage(name);
}

void TreeViewImage::notifyEvent(const stratum::String& type, EventArgs* args)
{
    ImageBox::notifyEvent(type, args);
    if (type != Event::AttachedToObject)
    {
        return;
    }
    if (TreeViewNode::_linkPart(this, &TreeViewNode::image, "TreeViewImage") == nullptr)
    {
        return;
    }
    // The size comes from the tree at the time of attaching; _updateLayout later sets the position
    // but not the size.
    setSize(treeView->getImageWidth(), treeView->getItemHeight());
    anchorLeft = true;
    anchorTop = true;
    anchorRight = false;
    anchorBottom = false;
    treeView->_updateDisplay();
}

TreeViewLabel::TreeViewLabel(const stratum::String& name) : Label(name)
{
}

TreeViewLabel::TreeViewLabel(const TreeViewLabel& other) : Label(other)
{
}

TreeViewLabel::~TreeViewLabel()
{
    TreeViewLabel::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void TreeViewLabel::_onRetired()
{
    // Whatever way this returns, the node keeps no pointer to an owner that may go before it is freed.
    struct Forget
    {
        TreeViewLabel* self;
        ~Forget() { self->node = nullptr; self->treeView = nullptr; }
    } forget{this};
    if (node != nullptr && node->label == this)
    {
        node->label = nullptr;
    }
}

TreeViewLabel* TreeViewLabel::clone() const
{
    return new TreeViewLabel(*this);
}

stratum::String TreeViewLabel::getClassName() const
{
    return "TreeViewLabel";
}

Object* TreeViewLabel::createInstance(const stratum::String& name)
{
    return new TreeViewLabel(name);
}

void TreeViewLabel::notifyEvent(const stratum::String& type, EventArgs* args)
{
    Label::notifyEvent(type, args);
    if (type != Event::AttachedToObject)
    {
        return;
    }
    if (TreeViewNode::_linkPart(this, &TreeViewNode::label, "TreeViewLabel") == nullptr)
    {
        return;
    }
    setHeight(treeView->getItemHeight());
    // The label ends at the node's right edge: with tree width 200, image 16, expander 20 and
    // spacing 4 it is 156 wide and starts at x 20, inside a node 176 wide.
    setWidth(treeView->getWidth() -
             (treeView->getImageWidth() + treeView->getExpanderWidth() + 2 * treeView->getSpacingWidth()));
    // Anchored on both sides, unlike the expander and the image, so the label's width follows the
    // node's.
    anchorLeft = true;
    anchorRight = true;
    anchorTop = true;
    anchorBottom = false;
    treeView->_updateDisplay();
}

} // namespace lumenui
