// Grid view: the row template's cell layout, rows cloned from it and renamed, row-major cell indices that follow
// inserted rows, selection by click, the hover rule per "selectable", misplaced parts, and rows and cells destroyed
// on their own leaving the lists.
#include <gtest/gtest.h>

#include "../base/LogCapture.h"
#include "StandIn.h"
#include "StringPrinter.h"
#include "tests/ui/WidgetScene.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/ScrollArea.h"

using lumenui::GridView;
using lumenui::GridViewCell;
using lumenui::GridViewRow;
using lumenui::GridViewRowTemplate;

namespace
{

// A 300 x 300 grid view at the origin whose template has three cells 50 wide.
class GridViews : public tarn::test::WidgetScene
{
protected:
    // The grid joins the scene before its template, and the template before its cells, so each
    // part is attached to a parent that is already in place.
    void SetUp() override
    {
        WidgetScene::SetUp();
        grid = new GridView("grid");
        grid->setRect(0, 0, 300, 300);
        add(grid);
        rowTemplate = add(new GridViewRowTemplate("template"), grid);
        for (const char* name : {"a", "b", "c"})
        {
            GridViewCell* cell = new GridViewCell(name);
            cell->setWidth(50);
            add(cell, rowTemplate);
        }
    }

    // The cell's centre on the screen.
    static planar::Vector2 centre(const lumenui::Object* object)
    {
        // Half the size is added to the derived position: a 50 x 32 cell at (54, 72) gives (79,
        // 88).
        return object->getDerivedPosition() + object->getSize() / 2;
    }
    // The frame puts the pointer over the point before the press, and the closing processEvents
    // runs what is still queued, so selection events are in the journal on return.
    void click(const planar::Vector2& point)
    {
        frame(point);
        press(point);
        release(point);
        dataset->processEvents();
    }

    GridView* grid = nullptr;
    GridViewRowTemplate* rowTemplate = nullptr;
};

TEST_F(GridViews, TemplateCellsSitSideBySideAndTheTemplateStaysHidden)
{
    EXPECT_EQ(grid->getRowTemplate(), rowTemplate);
    ASSERT_EQ(rowTemplate->getCells().size(), 3);
    // A cell starts where the previous one started plus its width of 50 and the default spacing of
    // 4.
    const float xs[] = {0, 54, 108};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(rowTemplate->getCells()[i]->getX(), xs[i]) << i;
        // SetUp gives the cells a width only, so 32 is the height they get without asking for one.
        EXPECT_FLOAT_EQ(rowTemplate->getCells()[i]->getHeight(), 32.0f) << i;
    }
    // The template's three cells are not items of the grid; only cells of created rows are
    // counted.
    EXPECT_EQ(grid->getItemCount(), 0);
    EXPECT_FALSE(rowTemplate->isVisible());
    EXPECT_FALSE(rowTemplate->isEnabled());
    EXPECT_EQ(rowTemplate->getParent(), grid);
}

TEST_F(GridViews, CreatedRowsAreTemplateCopiesWithCellsNamedAfterTheRow)
{
    // With the grid still empty, index -1 yields the row at the top. The empty name makes the grid
    // generate one that begins with the class name.
    GridViewRow* row = grid->createRow(-1, "");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->getName().startsWith("lumenui::GridViewRow")) << row->getName();
    // Rows live in the grid's scroll area, whereas the template stays a direct child of the grid.
    EXPECT_EQ(row->getParent(), grid->getScrollArea());
    EXPECT_FLOAT_EQ(row->getY(), 0.0f);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(row->isEnabled());
    ASSERT_EQ(grid->getCells().size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // The suffix counts from 1, so the cell at index 0 ends in "_1". The template's names "a",
        // "b" and "c" do not carry over.
        EXPECT_EQ(grid->getCells()[i]->getName(), row->getName() + "_" + stratum::String(i + 1));
        EXPECT_EQ(grid->getCells()[i]->getGridViewRow(), row);
        // The dataset must know a cell by its new name, not only the grid's own list.
        EXPECT_EQ(dataset->getObject(grid->getCells()[i]->getName()), grid->getCells()[i]);
    }
    EXPECT_FLOAT_EQ(grid->getCells()[2]->getX(), 108.0f);
    // One row needs just its own 32; spacing is added between rows, not after the last one.
    EXPECT_FLOAT_EQ(grid->getScrollArea()->getHeight(), 32.0f);
    EXPECT_TRUE(grid->getScrollArea()->isVisible());
    // The property counts cells, not rows: one row of three cells reads 3.
    EXPECT_EQ(grid->getProperty("item_count"), "3");
}

// A template holding a class that cannot be copied refuses a new row, naming it, before anything changes.
TEST_F(GridViews, ATemplateHoldingAnUncopyableObjectRefusesRowsWithNothingMade)
{
    // An existing row with a selected cell gives the refused call something it could disturb.
    ASSERT_NE(grid->createRow(-1, "first"), nullptr);
    grid->setSelectedIndex(1);
    // The object sits inside a cell, two levels below the template, so looking only at the
    // template's direct children would miss it.
    add(new tarn::test::Uncopyable("badge"), rowTemplate->getCells()[1]);
    // Counted after the badge was added, so the refused call must leave exactly this number.
    const std::size_t objects = dataset->getObjects().size();
    try
    {
        grid->createRow(0, "second");
        ADD_FAILURE() << "made a row of a template holding an Uncopyable";
    }
    catch (const stratum::_Exception& e)
    {
        // find yields -1 when the text is absent, so the check is that the message contains it.
        EXPECT_NE(e.getMessage().find("'badge' is of class 'Uncopyable', which cannot be copied."), -1)
            << e.getMessage();
    }
    EXPECT_EQ(grid->getCells().size(), 3);
    EXPECT_EQ(grid->getSelectedIndex(), 1);
    EXPECT_EQ(grid->getScrollArea()->getChildObjects().size(), 1);
    EXPECT_EQ(dataset->getObjects().size(), objects);
}

// A node that cannot be copied may join the template while the row is copied (an attach runs a script): the row,
// refused half way, goes to the dataset and is destroyed through it, and the selection stays on its cell.
TEST_F(GridViews, ARowRefusedHalfWayIsDestroyedAndTheSelectionStays)
{
    // Adds the node to the parent when it is copied.
    struct AddsWhenCopied : lumenui::Object
    {
        using Object::Object;
        // The side effect strikes in the middle of the row's copying, after the template could
        // have been checked. The returned copy has no node to add, so cloning that copy changes
        // nothing.
        AddsWhenCopied* clone() const override
        {
            if (added != nullptr)
            {
                into->registerChild(added);
            }
            return new AddsWhenCopied(getName());
        }
        lumenui::Object* into = nullptr;
        mutable lumenui::Object* added = nullptr;
    };
    ASSERT_NE(grid->createRow(-1, "first"), nullptr);
    GridViewCell* chosen = grid->getCells()[1];
    grid->setSelectedIndex(1);
    AddsWhenCopied* adder = add(new AddsWhenCopied("adder"), rowTemplate->getCells()[0]);
    // The adder is in the first cell and its target is the third, so the node joins a part of the
    // template that is still to be copied.
    adder->into = rowTemplate->getCells()[2];
    adder->added = new tarn::test::Uncopyable("late");
    // The late node belongs to no parent yet and is not in this count, which is why one more
    // object is expected afterwards.
    const std::size_t objects = dataset->getObjects().size();
    try
    {
        grid->createRow(0, "second");
        ADD_FAILURE() << "made a row of a template that gained an Uncopyable";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_NE(e.getMessage().find("'late' is of class 'Uncopyable', which cannot be copied."), -1)
            << e.getMessage();
    }
    EXPECT_EQ(grid->getSelectedIndex(), 1);
    EXPECT_TRUE(chosen->isSelected());
    ASSERT_EQ(grid->getRows().size(), 1);
    EXPECT_EQ(grid->getRows()[0]->getName(), "first");
    EXPECT_EQ(grid->getCells().size(), 3);
    EXPECT_EQ(grid->getScrollArea()->getChildObjects().size(), 1);
    // The half-made row must also give up its name, or a later lookup would find a row that the
    // grid does not list.
    EXPECT_EQ(dataset->tryGetObject("second"), nullptr);
    EXPECT_EQ(dataset->getObjects().size(), objects + 1) << "only the node added to the template stays";
    // Retired objects are freed before the last check, so the cell list is read once more when
    // nothing of the refused row is left in memory.
    lumenui::freeRetiredObjects();
    EXPECT_EQ(grid->getCells()[1], chosen);
}

TEST_F(GridViews, ARowInsertedAboveMovesTheOthersAndTheSelectionFollowsItsCell)
{
    GridViewRow* first = grid->createRow(0, "first");
    listen(grid, lumenui::Event::SelectedChanged);
    // The first selection raises an event of its own; it is run and cleared from the journal so
    // that only the insertion's events are compared.
    grid->setSelectedIndex(1);
    GridViewCell* middle = grid->getCells()[1];
    dataset->processEvents();
    journal.clear();
    GridViewRow* second = grid->createRow(0, "second");
    dataset->processEvents();
    // Inserting above clears the selection and then sets it again. Three new cells come before the
    // selected one, so its index goes from 1 to 1 + 3 = 4.
    EXPECT_EQ(journal, harray<stratum::String>({"grid SelectedChanged -1", "grid SelectedChanged 4"}));
    EXPECT_EQ(grid->getSelectedIndex(), 4);
    EXPECT_EQ(grid->getCells()[4], middle);
    EXPECT_TRUE(middle->isSelected());
    // The older row moves down by one row height and one spacing: 32 + 4 = 36. The content is then
    // 32 + 4 + 32 = 68 high.
    EXPECT_FLOAT_EQ(first->getY(), 36.0f);
    EXPECT_FLOAT_EQ(second->getY(), 0.0f);
    EXPECT_EQ(grid->getRows(), harray<GridViewRow*>({second, first}));
    // Cell names count on per row name for the whole process: only the prefix is the row's.
    EXPECT_EQ(grid->getCells()[0]->getGridViewRow(), second);
    EXPECT_TRUE(grid->getCells()[0]->getName().startsWith("second_")) << grid->getCells()[0]->getName();
    EXPECT_EQ(grid->getCells()[5]->getGridViewRow(), first);
    EXPECT_TRUE(grid->getCells()[5]->getName().startsWith("first_")) << grid->getCells()[5]->getName();
    EXPECT_FLOAT_EQ(grid->getScrollArea()->getHeight(), 68.0f);
}

TEST_F(GridViews, ClickingACellSelectsItsRowMajorIndex)
{
    for (int i = 0; i < 3; ++i)
    {
        grid->createRow(i, "row" + stratum::String(i));
    }
    listen(grid, lumenui::Event::SelectedChanged);
    // Indices run through a row before going to the next: row 2, cell 1 of three-cell rows is 2 *
    // 3 + 1 = 7.
    click(centre(grid->getRows()[2]->getCells()[1]));
    EXPECT_EQ(grid->getSelectedIndex(), 7);
    EXPECT_EQ(journal, harray<stratum::String>({"grid SelectedChanged 7"}));
}

TEST_F(GridViews, SelectableDecidesWhetherACellIsHoveredOverItsChildren)
{
    GridViewRow* row = grid->createRow(0, "row");
    GridViewCell* cell = row->getCells()[0];
    lumenui::ImageBox* picture = add(new lumenui::ImageBox("picture"), cell);
    // The picture covers the whole 50 x 32 cell, so the pointer at the cell's centre is over the
    // child and not over bare cell.
    picture->setRect(0, 0, 50, 32);
    for (bool selectable : {false, true})
    {
        // "true" is accepted as input but reads back as "1".
        cell->setProperty("selectable", selectable ? "true" : "0");
        EXPECT_EQ(cell->getProperty("selectable"), selectable ? "1" : "0");
        // Both passes start without a selection, so an index of 0 can only come from this pass's
        // click.
        grid->setSelectedIndex(-1);
        click(centre(cell));
        EXPECT_EQ(cell->isHovered(), selectable);
        EXPECT_EQ(grid->getSelectedIndex(), selectable ? 0 : -1) << selectable;
    }
}

TEST_F(GridViews, MisplacedPartsAndRefusedRowsLogTheirErrors)
{
    // The capture must exist before the first misplaced part is added, because the errors are
    // logged on the way.
    tarn::test::LogCapture log;
    lumenui::Object* box = add(new lumenui::Object("box"));
    GridViewCell* stray = add(new GridViewCell("stray"), box);
    EXPECT_EQ(stray->getGridView(), nullptr);
    add(new GridViewRow("lost"), box);
    GridView* bare = add(new GridView("bare"));
    EXPECT_EQ(bare->createRow(0, "x"), nullptr);
    // This grid never joins a dataset and has no scroll area. It has no template either, but the
    // missing scroll area is the error reported.
    GridView unregistered("unregistered");
    EXPECT_EQ(unregistered.createRow(2, "x"), nullptr);
    GridViewRow* early = add(new GridViewRow("early"), bare);
    // Being a child of the grid is not enough: without a template the row is not taken into the
    // grid's rows and knows no grid.
    EXPECT_EQ(early->getGridView(), nullptr);
    EXPECT_TRUE(bare->getRows().empty());
    const harray<stratum::String> expected = {
        "[lumenui] ERROR: GridViewCell 'stray' not attached to object of class GridViewRow!",
        "[lumenui] ERROR: GridViewRow 'lost' not attached to object of class GridView!",
        "[lumenui] ERROR: Cannot create row at index '0' in GridView 'bare', no RowTemplate defined!",
        "[lumenui] ERROR: Cannot create row at index '2' in GridView 'unregistered', no internal ScrollArea is "
        "present!",
        "[lumenui] ERROR: GridViewRow 'early' cannot be laid out in GridView 'bare', no RowTemplate defined!"};
    for (const stratum::String& line : expected)
    {
        // The lines may come in any order and among others; a failure prints the whole captured
        // log.
        EXPECT_TRUE(log.lines().contains(line)) << line << "\n" << log.lines().joined("\n");
    }
}

TEST_F(GridViews, DestroyedRowsAndCellsLeaveTheListsAndTheSelectionFollows)
{
    for (int i = 0; i < 3; ++i)
    {
        grid->createRow(i, "row" + stratum::String(i));
    }
    GridViewCell* chosen = grid->getRows()[2]->getCells()[0];
    // Index 6 is the first cell of the third row: 2 * 3 + 0.
    grid->setSelectedIndex(6);
    dataset->destroyObjects(grid->getRows()[0]);
    ASSERT_EQ(grid->getRows().size(), 2);
    EXPECT_EQ(grid->getCells().size(), 6);
    // Three cells before the selected one are gone, so the same cell is now at 6 - 3 = 3.
    EXPECT_EQ(grid->getSelectedIndex(), 3);
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_FLOAT_EQ(grid->getRows()[0]->getY(), 0.0f);
    EXPECT_FLOAT_EQ(grid->getScrollArea()->getHeight(), 68.0f);
    dataset->destroyObjects(chosen);
    EXPECT_EQ(grid->getCells().size(), 5);
    // Destroying the selected cell itself clears the selection; it does not pass to a neighbour.
    EXPECT_EQ(grid->getSelectedIndex(), -1);
    EXPECT_EQ(grid->getRows()[1]->getCells().size(), 2);
    // A click on a survivor still works on the shortened lists.
    click(centre(grid->getRows()[0]->getCells()[2]));
    EXPECT_EQ(grid->getSelectedIndex(), 2);
    // The grid is destroyed while it still holds rows, one of them a cell short.
    dataset->destroyObjects(grid);
}

TEST_F(GridViews, SpacingPropertiesReadBackAndRelayOut)
{
    grid->createRow(0, "one");
    GridViewRow* two = grid->createRow(1, "two");
    EXPECT_EQ(grid->getProperty("spacing_height"), "4.000000");
    grid->setProperty("spacing_height", "10");
    // The second row moves at once, without a frame in between: 32 + 10 = 42.
    EXPECT_FLOAT_EQ(two->getY(), 42.0f);
    // Text that is not a number is read as zero, and the call does not fail.
    grid->setProperty("spacing_width", "junk");
    EXPECT_EQ(grid->getProperty("spacing_width"), "0.000000");
    // The clone takes over the spacing but none of the rows. The caller owns it, hence the
    // unique_ptr.
    std::unique_ptr<GridView> copy(grid->clone());
    EXPECT_EQ(copy->getProperty("spacing_height"), "10.000000");
    EXPECT_TRUE(copy->getRows().empty());
}

} // namespace
