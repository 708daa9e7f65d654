// lumenui::GridView and its parts: a table of selectable cells in rows of one shape.
#include "ui/widgets/GridView.h"

#include <algorithm>

#include "base/hexception.h"
#include "base/hlog.h"
#include "platform/lumenUtil.h"
#include "ui/BaseImage.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/widgets/ScrollArea.h"

namespace lumenui
{

GridView::GridView(const stratum::String& name) : SelectionContainer(name)
{
}

GridView::GridView(const GridView& other)
    : SelectionContainer(other), spacingWidth(other.spacingWidth), spacingHeight(other.spacingHeight)
{
}

GridView::~GridView()
{
    GridView::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void GridView::_onRetired()
{
    // Parts outliving the grid view (a dataset deletes in any order) must not reach back into it.
    if (rowTemplate != nullptr)
    {
        rowTemplate->gridView = nullptr;
    }
    for (GridViewRow* row : rows)
    {
        row->gridView = nullptr;
    }
    for (GridViewCell* cell : cells)
    {
        cell->gridView = nullptr;
    }
}

GridView* GridView::clone() const
{
    return new GridView(*this);
}

stratum::String GridView::getClassName() const
{
    return "GridView";
}

Object* GridView::createInstance(const stratum::String& name)
{
    return new GridView(name);
}

harray<PropertyDescription> GridView::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("spacing_width", PropertyDescription::FLOAT);
        own += PropertyDescription("spacing_height", PropertyDescription::FLOAT);
    }
    return SelectionContainer::getPropertyDescriptions() + own;
}

stratum::String GridView::getProperty(const stratum::String& name)
{
    if (name == "spacing_width")
    {
        return imageProperty::fromFloat(spacingWidth);
    }
    if (name == "spacing_height")
    {
        return imageProperty::fromFloat(spacingHeight);
    }
    return SelectionContainer::getProperty(name);
}

bool GridView::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "spacing_width" || name == "spacing_height")
    {
        float& field = name == "spacing_width" ? spacingWidth : spacingHeight;
        const float spacing = imageProperty::toFloat(value);
        if (spacing != field)
        {
            field = spacing;
            _updateDisplay();
        }
        return true;
    }
    return SelectionContainer::setProperty(name, value);
}

int GridView::getItemCount() const
{
    return cells.size();
}

int GridView::getColumnCount() const
{
    return rowTemplate != nullptr ? rowTemplate->cells.size() : 0;
}

void GridView::_updateItem(int)
{
}

void GridView::_updateRow(int r)
{
    if (r < 0 || r >= rows.size())
    {
        return;
    }
    GridViewRow* row = rows[r];
    row->setY((spacingHeight + itemHeight) * r);
    row->setHeight(itemHeight);
    const int columns = getColumnCount();
    for (int j = 0; j < row->cells.size(); ++j)
    {
        _updateItem(r * columns + j);
    }
}

void GridView::_updateDisplay()
{
    for (int r = 0; r < rows.size(); ++r)
    {
        _updateRow(r);
    }
    const int n = rows.size();
    _refitScrollArea(n * itemHeight + (n - 1) * spacingHeight, n > 0);
}

void GridView::_removeCells(const harray<GridViewCell*>& removed)
{
    GridViewCell* selected = selectedIndex >= 0 && selectedIndex < cells.size() ? cells[selectedIndex] : nullptr;
    for (GridViewCell* cell : removed)
    {
        if (cells.contains(cell))
        {
            cells.remove(cell);
        }
    }
    if (selected != nullptr)
    {
        selectedIndex = cells.indexOf(selected);
    }
}

GridViewRow* GridView::createRow(int index, const stratum::String& name)
{
    if (scrollArea == nullptr)
    {
        stratum::Log::errorFormatted(logTag,
                                     "Cannot create row at index '%d' in GridView '%s', no internal ScrollArea is "
                                     "present!",
                                     index, this->name.c_str());
        return nullptr;
    }
    if (rowTemplate == nullptr)
    {
        stratum::Log::errorFormatted(logTag, "Cannot create row at index '%d' in GridView '%s', no RowTemplate defined!",
                                     index, this->name.c_str());
        return nullptr;
    }
    // Before anything changes: the row's cloneChildren would refuse only once the row is attached.
    refuseUncopyable(rowTemplate->getChildObjects());
    GridViewCell* selected = selectedIndex >= 0 && selectedIndex < cells.size() ? cells[selectedIndex] : nullptr;
    setSelectedIndex(-1);
    const int position = index < 0 ? 0 : std::min(index, rows.size());
    GridViewRow* row = nullptr;
    try
    {
        row = rowTemplate->_createRow(name != "" ? name : lumen::generateName("lumenui::GridViewRow"));
    }
    catch (const stratum::_Exception&)
    {
        // The refused row left the lists through its dataset; the selection goes back to its cell, if it stayed.
        if (selected != nullptr)
        {
            setSelectedIndex(cells.indexOf(selected));
        }
        throw;
    }
    // The attach handling appended the row and its cells; they belong at the asked place.
    rows.remove(row);
    rows.insertAt(position, row);
    const int k = getColumnCount();
    // The cells of the rows above, then the new row's (appended at the end), then the rest.
    harray<GridViewCell*> reordered = cells.sub(0, std::min(position * k, cells.size())) + row->cells;
    for (GridViewCell* cell : cells)
    {
        if (!reordered.contains(cell))
        {
            reordered += cell;
        }
    }
    cells = reordered;
    if (selected != nullptr)
    {
        setSelectedIndex(cells.indexOf(selected));
    }
    _updateDisplay();
    return row;
}

GridViewRow::GridViewRow(const stratum::String& name) : Container(name)
{
}

GridViewRow::GridViewRow(const GridViewRow& other) : Container(other)
{
}

GridViewRow::~GridViewRow()
{
    GridViewRow::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void GridViewRow::_onRetired()
{
    // Whatever way this returns, the node keeps no pointer to an owner that may go before it is freed.
    struct Forget
    {
        GridViewRow* self;
        ~Forget() { self->gridView = nullptr; }
    } forget{this};
    for (GridViewCell* cell : cells)
    {
        cell->gridViewRow = nullptr;
    }
    if (gridView == nullptr)
    {
        return;
    }
    if (gridView->rowTemplate == this)
    {
        gridView->rowTemplate = nullptr;
    }
    if (gridView->rows.contains(this))
    {
        gridView->rows.remove(this);
        gridView->_removeCells(cells);
        gridView->_updateDisplay();
    }
}

GridViewRow* GridViewRow::clone() const
{
    return new GridViewRow(*this);
}

stratum::String GridViewRow::getClassName() const
{
    return "GridViewRow";
}

Object* GridViewRow::createInstance(const stratum::String& name)
{
    return new GridViewRow(name);
}

void GridViewRow::notifyEvent(const stratum::String& type, EventArgs* args)
{
    Container::notifyEvent(type, args);
    if (type != Event::AttachedToObject)
    {
        return;
    }
    if (GridView* owner = dynamic_cast<GridView*>(parent))
    {
        ScrollArea* area = owner->getScrollArea();
        if (area == nullptr)
        {
            gridView = owner;
            stratum::Log::errorFormatted(logTag,
                                         "GridViewRow '%s' cannot be reattached to ScrollArea of GridView '%s', "
                                         "ScrollArea does not exist!",
                                         name.c_str(), owner->getName().c_str());
            return;
        }
        // Cell indices count the template's cells per row: without a template a row has no place.
        if (owner->rowTemplate == nullptr)
        {
            gridView = nullptr;
            stratum::Log::errorFormatted(logTag, "GridViewRow '%s' cannot be laid out in GridView '%s', no RowTemplate "
                                         "defined!",
                                         name.c_str(), owner->getName().c_str());
            return;
        }
        gridView = owner;
        const int n = owner->rows.size();
        owner->removeChild(this);
        area->addChild(this);
        owner->rows.add(this);
        const float height = owner->getItemHeight();
        setWidth(owner->getWidth());
        setHeight(height);
        setPosition(0.0f, (owner->spacingHeight + height) * n);
        anchorLeft = true;
        anchorRight = true;
        anchorTop = true;
        anchorBottom = false;
        owner->_updateRow(n);
        const int rowCount = owner->rows.size();
        owner->_refitScrollArea(rowCount * height + (rowCount - 1) * owner->spacingHeight, true);
    }
    else if (parent != nullptr && dynamic_cast<ScrollArea*>(parent) == nullptr)
    {
        gridView = nullptr;
        stratum::Log::errorFormatted(logTag, "GridViewRow '%s' not attached to object of class GridView!", name.c_str());
    }
}

GridViewRowTemplate::GridViewRowTemplate(const stratum::String& name) : GridViewRow(name)
{
    visible = false;
    enabled = false;
}

GridViewRowTemplate::GridViewRowTemplate(const GridViewRowTemplate& other) : GridViewRow(other)
{
    visible = false;
    enabled = false;
}

GridViewRowTemplate::~GridViewRowTemplate() = default;

GridViewRowTemplate* GridViewRowTemplate::clone() const
{
    return new GridViewRowTemplate(*this);
}

stratum::String GridViewRowTemplate::getClassName() const
{
    return "GridViewRowTemplate";
}

Object* GridViewRowTemplate::createInstance(const stratum::String& name)
{
    return new GridViewRowTemplate(name);
}

void GridViewRowTemplate::update(float)
{
}

void GridViewRowTemplate::notifyEvent(const stratum::String& type, EventArgs* args)
{
    Container::notifyEvent(type, args);
    if (type != Event::AttachedToObject)
    {
        return;
    }
    if (GridView* owner = dynamic_cast<GridView*>(parent))
    {
        gridView = owner;
        owner->rowTemplate = this;
    }
    else if (parent != nullptr && dynamic_cast<ScrollArea*>(parent) == nullptr)
    {
        gridView = nullptr;
        stratum::Log::errorFormatted(logTag, "GridViewRowTemplate '%s' not attached to object of class GridView!",
                                     name.c_str());
    }
}

GridViewRow* GridViewRowTemplate::_createRow(const stratum::String& rowName)
{
    GridViewRow* row = new GridViewRow(*this);
    row->setName(rowName);
    gridView->addChild(row);
    row->setEnabled(true);
    row->setVisible(true);
    // The row and its copies go to the dataset even when the copy is refused half way: a script may already hold
    // them, so the refused row is destroyed through the dataset, as any object is.
    auto adopt = [&]
    {
        // A descendant already registered in a dataset keeps its name; setName logs the refusal.
        for (BaseObject* descendant : row->getDescendants())
        {
            descendant->setName(lumen::generateName(rowName + "_"));
        }
        if (Dataset* owner = getDataset())
        {
            owner->registerObjects(row);
        }
    };
    try
    {
        row->cloneChildren(childObjects, childAnimators);
    }
    catch (const stratum::_Exception&)
    {
        adopt();
        if (Dataset* owner = getDataset())
        {
            owner->destroyObjects(row);
        }
        throw;
    }
    adopt();
    return row;
}

GridViewCell::GridViewCell(const stratum::String& name) : SelectionItem<Container>(name)
{
}

GridViewCell::GridViewCell(const GridViewCell& other) : SelectionItem<Container>(other), selectable(other.selectable)
{
}

GridViewCell::~GridViewCell()
{
    GridViewCell::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void GridViewCell::_onRetired()
{
    // Whatever way this returns, the node keeps no pointer to an owner that may go before it is freed.
    struct Forget
    {
        GridViewCell* self;
        ~Forget() { self->gridViewRow = nullptr; self->gridView = nullptr; }
    } forget{this};
    if (gridViewRow != nullptr && gridViewRow->cells.contains(this))
    {
        gridViewRow->cells.remove(this);
    }
    if (gridView != nullptr && gridView->cells.contains(this))
    {
        gridView->_removeCells(harray<GridViewCell*>({this}));
    }
}

GridViewCell* GridViewCell::clone() const
{
    return new GridViewCell(*this);
}

stratum::String GridViewCell::getClassName() const
{
    return "GridViewCell";
}

Object* GridViewCell::createInstance(const stratum::String& name)
{
    return new GridViewCell(name);
}

harray<PropertyDescription> GridViewCell::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("selectable", PropertyDescription::BOOL);
    }
    return SelectionItem<Container>::getPropertyDescriptions() + own;
}

stratum::String GridViewCell::getProperty(const stratum::String& name)
{
    if (name == "selectable")
    {
        return selectable ? "1" : "0";
    }
    return SelectionItem<Container>::getProperty(name);
}

bool GridViewCell::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "selectable")
    {
        selectable = value.toBool();
        return true;
    }
    return SelectionItem<Container>::setProperty(name, value);
}

void GridViewCell::notifyEvent(const stratum::String& type, EventArgs* args)
{
    SelectionItem<Container>::notifyEvent(type, args);
    if (type != Event::AttachedToObject)
    {
        return;
    }
    if (GridViewRow* row = dynamic_cast<GridViewRow*>(parent))
    {
        gridViewRow = row;
        gridView = row->gridView;
        row->cells.add(this);
        // Outside a grid view there is no spacing or item height to lay out by: the cell stays where it is until
        // it is cloned into a row of one.
        if (gridView == nullptr)
        {
            return;
        }
        const int count = row->cells.size();
        if (count >= 2)
        {
            const GridViewCell* previous = row->cells[count - 2];
            setX(previous->getX() + previous->getWidth() + gridView->spacingWidth);
        }
        else
        {
            setX(0.0f);
        }
        setY(0.0f);
        setHeight(gridView->getItemHeight());
        anchorLeft = true;
        anchorRight = true;
        anchorTop = true;
        anchorBottom = false;
        if (dynamic_cast<GridViewRowTemplate*>(row) == nullptr)
        {
            gridView->cells.add(this);
            gridView->_updateItem(gridView->cells.size() - 1);
        }
    }
    else if (parent != nullptr && dynamic_cast<ScrollArea*>(parent) == nullptr)
    {
        gridView = nullptr;
        gridViewRow = nullptr;
        stratum::Log::errorFormatted(logTag, "GridViewCell '%s' not attached to object of class GridViewRow!",
                                     name.c_str());
    }
}

Object* GridViewCell::getHoverObject()
{
    if (!selectable)
    {
        return ButtonBase::getHoverObject();
    }
    return isPointInside(getCursorPosition()) ? this : nullptr;
}

bool GridViewCell::isSelected() const
{
    if (gridView == nullptr)
    {
        return false;
    }
    const int index = gridView->getSelectedIndex();
    return index >= 0 && index < gridView->cells.size() && gridView->cells[index] == this;
}

SelectionContainer* GridViewCell::_getSelectionContainer() const
{
    return gridView;
}

void GridViewCell::_select()
{
    if (gridView == nullptr || gridViewRow == nullptr)
    {
        return;
    }
    gridView->setSelectedIndex(gridView->rows.indexOf(gridViewRow) * gridView->getColumnCount() +
                               gridViewRow->cells.indexOf(this));
}

} // namespace lumenui
