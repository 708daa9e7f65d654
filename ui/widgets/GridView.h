// lumenui::GridView and its parts: a table of selectable cells in rows of one shape, defined once by a row
// template whose copies are made by createRow; the selection index counts cells row by row.
#pragma once

#include "base/hcontainer.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/SelectionContainer.h"
#include "ui/widgets/SelectionItem.h"

namespace lumenui
{

class GridViewCell;
class GridViewRow;
class GridViewRowTemplate;

// Rows live in the internal scroll area and belong to the dataset; the lists only order them. A row or cell
// destroyed on its own leaves the lists, and the selection follows the cell it named.
class GridView : public SelectionContainer
{
public:
    explicit GridView(const stratum::String& name);
    // Copies the selection part and both spacings; the copy has no template, rows or cells.
    GridView(const GridView& other);
    ~GridView() override;
    void _onRetired() override;

    GridView* clone() const override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    int getItemCount() const override;
    void _updateDisplay() override;
    // The cells read their colours from the grid view when they draw: nothing to refresh.
    void _updateItem(int index) override;
    // A copy of the template at index (clamped into 0 to the row count), named name or a generated name, keeping
    // the selected cell selected. Null, with an error, without the internal scroll area or the template.
    virtual GridViewRow* createRow(int index, const stratum::String& name);

    float getSpacingWidth() const { return spacingWidth; }
    float getSpacingHeight() const { return spacingHeight; }
    GridViewRowTemplate* getRowTemplate() const { return rowTemplate; }
    const harray<GridViewRow*>& getRows() const { return rows; }
    const harray<GridViewCell*>& getCells() const { return cells; }
    // The number of cells of the template, which every row has.
    int getColumnCount() const;

    static Object* createInstance(const stratum::String& name);

protected:
    // Places row r and sizes it to the item height.
    void _updateRow(int r);
    // Takes cells out of the cell list; the selection keeps naming the cell it named, or none when it is gone.
    void _removeCells(const harray<GridViewCell*>& removed);

    float spacingWidth = 4.0f;
    float spacingHeight = 4.0f;
    GridViewRowTemplate* rowTemplate = nullptr;
    harray<GridViewRow*> rows;
    harray<GridViewCell*> cells;

    friend class GridViewRow;
    friend class GridViewRowTemplate;
    friend class GridViewCell;
};

// Attached to a grid view that has a template it moves into the grid view's scroll area and joins its rows.
class GridViewRow : public Container
{
public:
    explicit GridViewRow(const stratum::String& name);
    // Copies the object part only: no grid view, no cells.
    GridViewRow(const GridViewRow& other);
    // Leaves its grid view's rows and takes its cells out of the grid view's cells.
    ~GridViewRow() override;
    void _onRetired() override;

    GridViewRow* clone() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;

    GridView* getGridView() const { return gridView; }
    const harray<GridViewCell*>& getCells() const { return cells; }

    static Object* createInstance(const stratum::String& name);

protected:
    GridView* gridView = nullptr;
    harray<GridViewCell*> cells;

    friend class GridView;
    friend class GridViewRowTemplate;
    friend class GridViewCell;
};

// The invisible, disabled, never updated row whose cells are cloned into every new row.
class GridViewRowTemplate : public GridViewRow
{
public:
    explicit GridViewRowTemplate(const stratum::String& name);
    GridViewRowTemplate(const GridViewRowTemplate& other);
    ~GridViewRowTemplate() override;

    GridViewRowTemplate* clone() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;
    void update(float timeDelta) override;

    // A new row copied from the template with copies of its children, added to the grid view and registered in
    // the template's dataset; its descendants are named after the row, "_" and a running number.
    GridViewRow* _createRow(const stratum::String& name);

    static Object* createInstance(const stratum::String& name);
};

// A container that is also a button, painted in the grid view's state colours and selected by a click.
class GridViewCell : public SelectionItem<Container>
{
public:
    explicit GridViewCell(const stratum::String& name);
    // Copies the object part and "selectable"; the copy belongs to no row.
    GridViewCell(const GridViewCell& other);
    // Leaves its row's and its grid view's cells.
    ~GridViewCell() override;
    void _onRetired() override;

    GridViewCell* clone() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Selectable: the cell itself while the cursor is inside it, also over its own children; otherwise the
    // button's rule (only as the topmost hit-testable object under the cursor).
    Object* getHoverObject() override;
    bool isSelected() const override;

    bool isSelectable() const { return selectable; }
    GridView* getGridView() const { return gridView; }
    GridViewRow* getGridViewRow() const { return gridViewRow; }

    static Object* createInstance(const stratum::String& name);

protected:
    SelectionContainer* _getSelectionContainer() const override;
    void _select() override;

    bool selectable = true;
    GridView* gridView = nullptr;
    GridViewRow* gridViewRow = nullptr;

    friend class GridView;
    friend class GridViewRow;
};

} // namespace lumenui
