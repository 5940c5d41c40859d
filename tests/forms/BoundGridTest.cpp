// The bound grid: rows read from its data control's recordset, the header
// row set by the window, following refreshes and the current record.
#include "FormsTestSupport.h"

#include "platform/db/DataControl.h"
#include "platform/forms/DBGrid.h"

#include <QFile>
#include <QTemporaryDir>

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

// Each test gets a day table 20240507 of 200 rows in a fresh file, a data control pointed at that
// table, and an eight-column grid bound to it.
class BoundGridTest : public FormsTest
{
protected:
    void SetUp() override
    {
        const QString file = dir.filePath(QStringLiteral("data.db"));
        QFile empty(file);   // an empty file is an empty database
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        Database db = Database::open(file);
        ASSERT_TRUE(db.createDayTable(QStringLiteral("20240507")));
        // Row s has time 00:MM:SS from s seconds (s = 65 gives 00:01:05), a second field of 230 +
        // s % 3 (230, 231, 232 in turn) and a NULL fourth field only when s is 1.
        for (int s = 0; s < 200; ++s) {
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO [20240507] VALUES (?1, ?2, 229.5, ?3, 50, 100, 30)"),
                                   {QStringLiteral("1899-12-30 00:%1:%2").arg(s / 60, 2, 10, QLatin1Char('0'))
                                        .arg(s % 60, 2, 10, QLatin1Char('0')),
                                    230 + s % 3, s == 1 ? QVariant() : QVariant(40)}));
        }
        data.setDatabaseName(file);
        data.setRecordSource(QStringLiteral("20240507"));
        form.setClientSize(9000, 3000);
        grid = new DBGrid(&form, QStringLiteral("DBgrid1"));
        grid->Move(0, 0, 9000, 3000);
        grid->setDataSource(&data);
        grid->setCols(8);
    }

    QTemporaryDir dir;
    DataControl data;
    TestForm form;
    DBGrid *grid = nullptr;
};

} // namespace

TEST_F(BoundGridTest, RowsComeFromTheRecordsetAndFollowItsRefreshes)
{
    EXPECT_EQ(grid->Rows(), 1);   // nothing opened yet
    ASSERT_TRUE(data.refresh());
    // 200 records plus the header row.
    EXPECT_EQ(grid->Rows(), 201);
    grid->setTextMatrix(0, 1, QStringLiteral("Time"));
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("Time"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Time"));
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("00:00:00"));
    EXPECT_EQ(grid->TextMatrix(2, 2), QStringLiteral("231"));
    // Grid row 2 is s = 1, whose fourth field is NULL; grid column n shows field n - 1.
    EXPECT_EQ(grid->TextMatrix(2, 4), QString());   // NULL
    EXPECT_EQ(grid->TextMatrix(200, 3), QStringLiteral("229.5"));
    // Column 0 holds no field and reads empty.
    EXPECT_EQ(grid->TextMatrix(5, 0), QString());
    // Data cells cannot be written; only the header row takes text.
    EXPECT_THROW(grid->setTextMatrix(1, 1, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(grid->TextMatrix(201, 1), std::out_of_range);

    grid->setColWidth(4, 0);
    grid->setColWidth(2, 1500);
    grid->setRow(150);
    data.setRecordSource(QStringLiteral("Select * From [20240507] Where [Input voltage] > 231"));
    ASSERT_TRUE(data.refresh());
    // Only s % 3 == 2 passes the filter (s = 2, 5, …, 197): 66 rows plus the header, with s = 2
    // first.
    EXPECT_EQ(grid->Rows(), 67);
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("00:00:02"));
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("Time"));   // the header stays
    EXPECT_EQ(grid->ColWidth(4), 0);                             // and so do the widths
    EXPECT_EQ(grid->ColWidth(2), 1500);
    // Row 150 no longer exists among 66 data rows, so the current row must fall within them.
    EXPECT_LE(grid->Row(), 66);

    data.setRecordSource(QStringLiteral("19990101"));
    // A table that does not exist makes refresh fail, and the grid falls back to its header row
    // alone.
    EXPECT_FALSE(data.refresh());
    EXPECT_EQ(grid->Rows(), 1);
}

TEST_F(BoundGridTest, TheCurrentRecordIsScrolledIntoViewWithoutMarkingIt)
{
    // Shown so the grid has a viewport to scroll.
    form.Show();
    ASSERT_TRUE(data.refresh());
    grid->setRow(3);
    data.recordset()->moveLast();
    QApplication::processEvents();
    // Moving to the last record scrolls the grid down but leaves the marked row at 3.
    EXPECT_GT(grid->TopRow(), 150);
    EXPECT_EQ(grid->Row(), 3);
    data.recordset()->moveFirst();
    // Checked without processing events, so moving to the first record scrolls the grid at once.
    EXPECT_EQ(grid->TopRow(), 1);
}
