// The data-log viewer on a day of real rows: opening on today, the moves
// and their position texts, day picks, reload, the grid, the toolbar.
#include "ViewerFixture.h"

#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"

#include <QTest>

TEST_F(ViewerFixture, OpensOnTodayAtTheFirstRowAndMovesByTheCursorRules)
{
    Form2 &viewer = openViewer();
    EXPECT_TRUE(boxes.entries().isEmpty());
    // The position box reads "[table] current/count". Opening puts the cursor on the first of the
    // day's 86,400 rows and raises no message box.
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 1/86400"));
    EXPECT_EQ(viewer.Data1->recordSource(), QStringLiteral("20240507"));
    // The grid has one row per table row plus its heading at row 0, so grid row n holds record n
    // and the last row holds 23:59:59.
    EXPECT_EQ(viewer.DBgrid1->Rows(), 86401);
    EXPECT_EQ(viewer.DBgrid1->Cols(), 8);
    EXPECT_EQ(viewer.DBgrid1->TextMatrix(0, 1), language::TimeStr);
    EXPECT_EQ(viewer.DBgrid1->TextMatrix(0, 7), language::TemperatureStr + QStringLiteral("(C)"));
    EXPECT_EQ(viewer.DBgrid1->TextMatrix(86400, 1), QStringLiteral("23:59:59"));

    // From this sequence, MoveRecord 0 goes to the first row, 1 to the previous, 2 to the next and
    // 3 to the last. Leaving the rows at either end gives position 0 and grid row 0. From there, 1
    // stays at 0, while 2 gives row 1.
    const struct {
        qint16 move;
        const char *position;
        int gridRow;
    } steps[] = {
        {1, "[20240507] 0/86400", 0},       // previous from the first row: no current row
        {1, "[20240507] 0/86400", 0},       // and once more: nothing
        {2, "[20240507] 1/86400", 1},
        {3, "[20240507] 86400/86400", 86400},
        {2, "[20240507] 0/86400", 0},       // past the last row
        {0, "[20240507] 1/86400", 1},
    };
    for (const auto &step : steps) {
        viewer.MoveRecord(step.move);
        EXPECT_EQ(position(viewer), QString::fromLatin1(step.position)) << step.move;
        EXPECT_EQ(viewer.DBgrid1->Row(), step.gridRow) << step.position;
        // After every move the selection spans the whole row, from column 0 to column 7.
        EXPECT_EQ(viewer.DBgrid1->Col(), 0);
        EXPECT_EQ(viewer.DBgrid1->ColSel(), 7);
    }
}

TEST_F(ViewerFixture, DayPicksLoadTheDayAtItsLastRowOrSayThereIsNoData)
{
    Form2 &viewer = openViewer();
    // The May 8 table exists but is empty. It gives one OK-only box titled with the no-data text
    // plus "!", position 0/0, a heading-only grid, and QueryDay set to that table.
    pickDay(viewer, QDate(2024, 5, 8));   // a table without rows
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, language::NoDataStr);
    EXPECT_EQ(boxes.entries()[0].title, language::NoDataStr + QStringLiteral("!"));
    EXPECT_EQ(boxes.entries()[0].buttons, korva::vbOKOnly);
    EXPECT_EQ(position(viewer), QStringLiteral("[20240508] 0/0"));
    EXPECT_EQ(viewer.QueryDay, QStringLiteral("20240508"));
    EXPECT_EQ(viewer.DBgrid1->Rows(), 1);
    EXPECT_FALSE(viewer.Picture12->Visible());

    // May 9 has no table. A second box appears, while the position and ShownDay stay on May 8, so
    // ShownDay changes only when a table opens.
    pickDay(viewer, QDate(2024, 5, 9));   // no table: the message only
    EXPECT_EQ(boxes.entries().size(), 2);
    EXPECT_EQ(position(viewer), QStringLiteral("[20240508] 0/0"));
    EXPECT_EQ(viewer.ShownDay, QStringLiteral("20240508"));

    // A day with rows opens at its last row (5/5). Its record source becomes a SELECT over the
    // bracketed table name instead of the bare name used on opening.
    pickDay(viewer, QDate(2024, 5, 6));
    EXPECT_EQ(viewer.Data1->recordSource(), QStringLiteral("Select *  From  [20240506] "));
    EXPECT_EQ(position(viewer), QStringLiteral("[20240506] 5/5"));
    viewer.MoveRecord(0);
    // Picking the day already shown keeps the current row (1 after MoveRecord 0) and raises no
    // box. Its picker cell takes the selected colour.
    pickDay(viewer, QDate(2024, 5, 6));   // the shown day: only the picker repaints
    EXPECT_EQ(position(viewer), QStringLiteral("[20240506] 1/5"));
    EXPECT_EQ(boxes.entries().size(), 2);
    EXPECT_EQ(viewer.picker->Picture11(viewer.picker->cellOfDay(6))->Image().pixelColor(30, 14),
              DayPicker::SelectedColour);
}

TEST_F(ViewerFixture, WithoutTodaysTableTheWindowOpensEmptyAfterTheMessage)
{
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 9), QTime(0, 0, 5)));   // before the day's first row
    // Taking the form loads it without showing it, and the no-data box comes during that load.
    Form2 &viewer = korva::form<Form2>();   // loaded, not yet shown
    EXPECT_FALSE(viewer.isVisible());
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, language::NoDataStr);
    viewer.Show();
    // With no table open, the position box keeps the "Dont Care" text and the grid holds only its
    // heading.
    EXPECT_EQ(position(viewer), QStringLiteral("Dont Care"));
    EXPECT_EQ(viewer.DBgrid1->Rows(), 1);

    // A reload of what never opened changes nothing and says nothing; the
    // toolbar keeps working.
    viewer.RefreshData();
    for (qint16 n = 0; n < 4; ++n)
        viewer.MoveRecord(n);
    EXPECT_EQ(position(viewer), QStringLiteral("Dont Care"));
    EXPECT_EQ(boxes.entries().size(), 1);
}

TEST_F(ViewerFixture, ReloadOfAPurgedDayLeavesNoRowsAndNoMessage)
{
    Form2 &viewer = openViewer();
    // The cursor is moved to the last row first, so the reload starts from a non-zero current row.
    viewer.MoveRecord(3);
    folder.exec(dataDb(), QStringLiteral("DROP TABLE \"20240507\""));
    // The table is gone, so the reload empties the grid and shows 0/0 with no box. Moves and an
    // export afterwards leave both unchanged.
    viewer.RefreshData();
    EXPECT_EQ(viewer.DBgrid1->Rows(), 1);
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 0/0"));
    EXPECT_TRUE(boxes.entries().isEmpty());
    for (qint16 n = 0; n < 4; ++n)
        viewer.MoveRecord(n);
    viewer.ExportDialog();   // nothing to export
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 0/0"));
    EXPECT_FALSE(viewer.Picture12->Visible());
}

TEST_F(ViewerFixture, AGridPressMakesThatRowCurrent)
{
    Form2 &viewer = openViewer();
    korva::DBGrid *grid = viewer.DBgrid1;
    // Model row 4 becomes grid Row 5 and record 5: Row counts the heading as row 0, one more than
    // the model's index.
    const QRect row = grid->visualRect(grid->model()->index(4, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 5/86400"));
}

TEST_F(ViewerFixture, ToolbarActsOnReleaseWhereverThePointerIs)
{
    Form2 &viewer = openViewer();
    korva::PictureBox *next = viewer.Picture3(5);
    const QPoint inside(20, 20);
    QTest::mousePress(next, Qt::LeftButton, {}, inside);
    // While the button is held down, it shows Picture4's image. Release restores Picture5's image.
    const QImage pressed = viewer.Picture4->Picture();
    EXPECT_EQ(next->Image().pixelColor(inside), pressed.pixelColor(inside));
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(-200, 300));   // released outside
    // A release outside the button still acts: Next takes the position from 1 to 2.
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 2/86400"));
    EXPECT_EQ(next->Image().pixelColor(inside), viewer.Picture5->Picture().pixelColor(inside));

    // The caption acts as its button; any mouse button does.
    QTest::mousePress(viewer.Label3(6), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(viewer.Label3(6), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 86400/86400"));
}

TEST_F(ViewerFixture, AUpsWithoutLoadAndTemperatureGetsSevenColumnsAndFewerFilterRows)
{
    // Both flags are set before opening, because the columns and filter rows are decided when the
    // viewer loads.
    DataCenter::SetHasLoad(DataCenter::False);
    DataCenter::SetHasTemperature(DataCenter::False);
    Form2 &viewer = openViewer();
    EXPECT_EQ(viewer.DBgrid1->Cols(), 7);
    EXPECT_EQ(viewer.DBgrid1->ColWidth(4), 0);
    for (int i : {5, 6, 11, 12})
        EXPECT_FALSE(viewer.Text1(i)->Visible()) << i;
    EXPECT_FALSE(viewer.Combo2(2)->Visible());
    EXPECT_FALSE(viewer.Line1(6)->isVisible());
    EXPECT_TRUE(viewer.Text1(7)->Visible());

    // The rows stay hidden for the window's life.
    DataCenter::SetHasLoad(DataCenter::True);
    DataCenter::SetHasTemperature(DataCenter::True);
    // After a reload the grid has eight columns again, but the filter rows hidden at opening stay
    // hidden.
    viewer.RefreshData();
    EXPECT_EQ(viewer.DBgrid1->Cols(), 8);
    EXPECT_FALSE(viewer.Text1(5)->Visible());
    EXPECT_FALSE(viewer.Text1(12)->Visible());
}
