/*
 * Tests FlexGrid cell storage, twip sizes and positions, the current cell and selection, and
 * scrolling, with a 13-by-3 grid of "row/col" texts. A click is checked to set the current cell
 * before the MouseDown and Click handlers read it. It also tests columnWidths, which shares room
 * among weighted columns while giving each at least its need. SSTab is checked for its pages' unit
 * and placement, which page shows, and the previous tab it reports.
 */
#include "FormsTestSupport.h"

#include "platform/forms/ColumnWidths.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/Label.h"
#include "platform/forms/SSTab.h"

#include <QHeaderView>

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

// Each test gets a fresh 13-row, 3-column grid where cell (r, c) holds "r/c". Column 1 is 1200
// twips wide and column 2 is 2400.
class GridTest : public FormsTest
{
protected:
    GridTest()
    {
        form.setClientSize(12000, 6000);
        grid = new FlexGrid(&form, "MSFlexGrid1");
        grid->Move(0, 0, 9000, 4500);
        grid->setRows(13);
        grid->setCols(3);
        for (int r = 0; r < grid->Rows(); ++r)
            for (int c = 0; c < grid->Cols(); ++c)
                grid->setTextMatrix(r, c, QStringLiteral("%1/%2").arg(r).arg(c));
        grid->setColWidth(1, 1200);
        grid->setColWidth(2, 2400);
    }
    QPoint cellCentre(int row, int col) const
    {
        // Model indices start after the fixed rows and columns, so grid coordinates have those
        // counts subtracted before the view is asked for the rectangle.
        return grid->visualRect(grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols())).center();
    }
    TestForm form;
    FlexGrid *grid;
};

} // namespace

TEST_F(GridTest, CellsAreKeptForEveryRowAndColumnFixedOnesIncluded)
{
    EXPECT_EQ(grid->TextMatrix(0, 2), "0/2");   // fixed row: the heading
    EXPECT_EQ(grid->TextMatrix(5, 0), "5/0");   // fixed column
    // The model holds only the cells that are not fixed. Its header shows row 0, so model column 1
    // has the heading "0/2" and model (0, 0) is grid cell "1/1".
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "0/2");
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0), Qt::DisplayRole).toString(), "1/1");
    EXPECT_THROW(grid->TextMatrix(13, 0), std::out_of_range);
    EXPECT_THROW(grid->setTextMatrix(0, 3, "x"), std::out_of_range);

    grid->setRows(3);   // shrinking keeps what stays
    grid->setRows(5);
    EXPECT_EQ(grid->TextMatrix(2, 2), "2/2");
    EXPECT_EQ(grid->TextMatrix(4, 2), "");
    EXPECT_DOUBLE_EQ(grid->ColWidth(2), 2400);   // sizes survive

    // AddItem splits its text on tabs and inserts it as row 1, pushing the old row 1 down to row
    // 2.
    grid->AddItem("a\tb\tc", 1);
    EXPECT_EQ(grid->Rows(), 6);
    EXPECT_EQ(grid->TextMatrix(1, 1), "b");
    EXPECT_EQ(grid->TextMatrix(2, 1), "1/1");
    grid->Clear();
    EXPECT_EQ(grid->TextMatrix(0, 0), "");
}

TEST_F(GridTest, SizesAndPositionsAreInTwips)
{
    struct Case {
        double given;
        double read;
    };
    // 3677 / 15 = 245.13 px, read back as 245 × 15 = 3675. 22.5 / 15 = 1.5 px rounds to 2, read
    // back as 30.
    for (const Case c : {Case{3677, 3675}, Case{1500, 1500}, Case{22.5, 30}, Case{0, 0}}) {
        grid->setColWidth(1, c.given);
        EXPECT_DOUBLE_EQ(grid->ColWidth(1), c.read) << c.given;
    }
    grid->setColWidth(0, 1800);
    grid->setColWidth(1, 1200);
    EXPECT_DOUBLE_EQ(grid->ColWidth(0), 1800);
    // ColPos adds the widths of the columns before it: 1800, then 1800 + 1200 = 3000. A row of
    // height 0 adds nothing, so rows 2 and 3 both start at 570.
    EXPECT_DOUBLE_EQ(grid->ColPos(1), 1800);
    EXPECT_DOUBLE_EQ(grid->ColPos(2), 3000);

    grid->setRowHeight(0, 300);
    grid->setRowHeight(1, 270);
    grid->setRowHeight(2, 0);   // hidden
    EXPECT_DOUBLE_EQ(grid->RowPos(1), 300);
    EXPECT_DOUBLE_EQ(grid->RowPos(2), 570);
    EXPECT_DOUBLE_EQ(grid->RowPos(3), 570);
    EXPECT_DOUBLE_EQ(grid->RowHeight(2), 0);

    grid->setRowHeightMin(300);
    // RowHeightMin raises row 1 from 270 to 300, but row 2 keeps its height of 0.
    EXPECT_DOUBLE_EQ(grid->RowHeight(1), 300);
    EXPECT_DOUBLE_EQ(grid->RowHeight(2), 0);   // a hidden row stays hidden
}

TEST(ColumnWidthsTest, SharesTheRoomAndGivesAColumnThatNeedsMoreItsNeed)
{
    // In the weighted case, 35 of 100 parts of 566 is about 198, below the need of 231, so that
    // column takes 231. The fourth column also takes its need of 104. The remaining 231 is split
    // 10:10:25, giving about 51, 51 and 128, which adds up to 565.
    const struct {
        QList<int> needs, weights;
        int room;
        QList<int> widths;
    } cases[] = {
        {{10, 10, 10}, {1, 1, 1}, 90, {30, 30, 30}},
        {{10, 50, 10}, {1, 1, 1}, 90, {20, 50, 20}},
        {{10, 45, 25}, {1, 1, 1}, 90, {20, 45, 25}},   // the second taken out puts the third above its share
        {{40, 40, 40}, {1, 1, 1}, 90, {40, 40, 40}},   // more than the room: each its need
        {{23, 42, 231, 104, 104}, {10, 10, 35, 20, 25}, 566, {51, 51, 231, 104, 128}},
        {{}, {}, 100, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(columnWidths(c.needs, c.weights, c.room), c.widths) << c.room << " " << c.needs.size();
}

TEST_F(GridTest, AClickMakesTheCellCurrentBeforeMouseDownAndClickRun)
{
    QList<QPoint> atDown, atClick;
    grid->onMouseDown = [&](int, int, float, float) { atDown << QPoint(grid->Col(), grid->Row()); };
    grid->onClick = [&] { atClick << QPoint(grid->Col(), grid->Row()); };
    korva::test::showAndWait(form);
    // The click lands on grid cell (row 4, col 2). Both handlers already see that cell as current,
    // and MouseRow and MouseCol report it too.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(4, 2));
    EXPECT_EQ(atDown, QList<QPoint>({QPoint(2, 4)}));
    EXPECT_EQ(atClick, QList<QPoint>({QPoint(2, 4)}));
    EXPECT_EQ(grid->Text(), "4/2");
    EXPECT_EQ(grid->MouseRow(), 4);
    EXPECT_EQ(grid->MouseCol(), 2);
}

TEST_F(GridTest, RowSelAndColSelMarkARangeThatSettingRowCollapses)
{
    grid->setRow(3);
    grid->setCol(1);
    // Row 3 with columns 1 to 2 selects 2 cells. Extending RowSel to 5 selects 3 × 2 = 6.
    // setRow(6) then brings RowSel to 6 while ColSel stays 2.
    grid->setColSel(2);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 2);
    grid->setRowSel(5);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 6);
    grid->setRow(6);
    EXPECT_EQ(grid->RowSel(), 6);
    EXPECT_EQ(grid->ColSel(), 2);   // Col stays, ColSel with it
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 2);
}

TEST_F(GridTest, ScrollingMovesTopRowAndRaisesScroll)
{
    int scrolls = 0;
    grid->onScroll = [&] { ++scrolls; };
    grid->Move(0, 0, 9000, 1500);   // room for a few rows only
    korva::test::showAndWait(form);
    const double before = grid->RowPos(5);
    // Making row 3 the top row scrolls by two rows, so RowPos(5) drops by two row heights and
    // Scroll runs once.
    grid->setTopRow(3);
    EXPECT_EQ(grid->TopRow(), 3);
    EXPECT_EQ(scrolls, 1);
    EXPECT_DOUBLE_EQ(grid->RowPos(5), before - 2 * grid->RowHeight(1));
}

TEST_F(FormsTest, TabControlShowsOnePageAndReportsThePreviousTab)
{
    TestForm f(0, ScaleMode::Pixels);
    // A tab control with 3 tabs. Its pages measure in twips even on a pixel window, and each page
    // covers the whole control, so 150 and 450 twips become 10 and 30 px.
    auto *tab = new SSTab(&f, "SSTab1", 3);
    tab->Move(0, 0, 300, 200);
    tab->setTabHeight(25);
    EXPECT_DOUBLE_EQ(tab->TabHeight(), 25);
    EXPECT_EQ(tab->page(0)->scaleMode(), ScaleMode::Twips);
    auto *onPage1 = new Label(tab->page(1), "Label1");
    onPage1->Move(150, 450, 600, 300);   // twips from the tab control's corner
    EXPECT_EQ(onPage1->geometry(), QRect(10, 30, 40, 20));
    EXPECT_EQ(tab->page(1)->geometry(), tab->rect());

    QList<int> previous;
    tab->onTabClick = [&](int p) { previous << p; };
    korva::test::showAndWait(f);
    EXPECT_FALSE(onPage1->isVisible());
    tab->setTab(1);
    // Selecting the tab that is already current reports nothing, so setTab(1) twice and the click
    // on the third tab give the previous tabs 0 and 1. Tab 3 does not exist and throws.
    tab->setTab(1);
    EXPECT_TRUE(onPage1->isVisible());
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 10));   // third tab
    EXPECT_EQ(tab->Tab(), 2);
    EXPECT_EQ(previous, QList<int>({0, 1}));
    EXPECT_FALSE(onPage1->isVisible());
    tab->setTabCaption(2, "History");
    EXPECT_EQ(tab->TabCaption(2), "History");
    EXPECT_THROW(tab->setTab(3), std::invalid_argument);
}
TEST_F(GridTest, TheCurrentCellSetBeforeTheGridHasTheFocusStays)
{
    form.Show();
    // The current cell set before the grid takes the focus must survive the focus change: Row 3,
    // Col 0 and ColSel 2.
    grid->setRow(3);   // column 0 is fixed: no cell of the view is current
    grid->setColSel(2);
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->ColSel(), 2);
}
