// The data-log filter: the SQL text OK builds (byte for byte), the rows it
// selects against an independent count, bounds as SQL numbers, the time
// boxes, Default, and the bound boxes' key, click and focus rules.
#include "FilterExample.h"
#include "ViewerFixture.h"

#include "history/FilterText.h"
#include "mainwindow/Language.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using FilterText::DontCare;

namespace {

// Example1 is the record source that OK builds with every control at its default. Only the lower
// time bound is written, and it is 00:00:00; the Default-then-OK steps below give this text again.
const QString Example1 = QStringLiteral("Select * From [20240507] Where [date] > #00:00:00#");
// Example2 is the record source for setFilterExample2. Each bound becomes an SQL number with at
// least three integer digits and one decimal, so the typed 50 is written as 050.0.
const QString Example2 = QStringLiteral(
    "Select * From [20240507] Where [date] > #08:00:00# And [date] < #17:00:00# And [Input voltage] > 200.0 And "
    "[Input voltage] < 240.0 Or [Load] > 050.0");

// The grid keeps one row even when nothing is open (see the last test), so one less than its row
// count is the number of records shown.
int rowsShown(Form2 &viewer)
{
    return viewer.DBgrid1->Rows() - 1;
}

// chooseTime selects a time by its place in the list, so the time must match one of the combo's
// entries exactly.
void chooseTime(Form2 &viewer, int box, const QString &time)
{
    korva::ComboBox *combo = viewer.Combo1(box);
    combo->setListIndex(combo->findText(time));
}

} // namespace

// readBound turns typed text into a number, and sqlNumber writes it rounded to one decimal. For
// example, 99.96 rounds up to 100.0, 230.25 gives 230.3, and -12.3 keeps its sign before three
// padded digits. A lone ',' is read as the decimal point, but in "1,230.5" it separates thousands.
// Spaces around the number are ignored, and -0.04 rounds to 000.0 with no sign.
TEST(FilterTextTest, BoundsAsSqlNumbers)
{
    const struct {
        const char *typed;
        const char *sql;
    } cases[] = {
        {"5", "005.0"},       {"99.96", "100.0"},   {"230.26", "230.3"}, {"230.25", "230.3"},
        {"1234.5", "1234.5"}, {"1000", "1000.0"},   {"-12.3", "-012.3"}, {"0", "000.0"},
        {"230,5", "230.5"},   {"1,230.5", "1230.5"}, {" 50 ", "050.0"},  {"-0.04", "000.0"},
    };
    for (const auto &c : cases) {
        const auto value = FilterText::readBound(QString::fromLatin1(c.typed));
        ASSERT_TRUE(value.has_value()) << c.typed;
        EXPECT_EQ(FilterText::sqlNumber(*value), QString::fromLatin1(c.sql)) << c.typed;
    }
    // These are refused: empty text, the DontCare text, two decimal points, repeated commas,
    // trailing letters and "inf".
    for (const char *notANumber : {"", "Dont Care", "1.2.3", "2,3,4", "12a", "inf"})
        EXPECT_FALSE(FilterText::readBound(QString::fromLatin1(notANumber)).has_value()) << notANumber;
}

// clause puts the connective and the bracketed field first. The lower bound follows with ">" and
// the upper with "<", joined by And. Two DontCare bounds give an empty string, which still counts
// as a result, while an unreadable bound gives none. The DontCare match is exact, so a lower-case
// "dont care" is refused.
TEST(FilterTextTest, ClauseShapes)
{
    const QString load = QStringLiteral("Load");
    EXPECT_EQ(FilterText::clause(QStringLiteral("And"), load, DontCare, DontCare), QString());
    EXPECT_EQ(FilterText::clause(QStringLiteral("Or"), load, QStringLiteral("10"), QStringLiteral("50")),
              QStringLiteral(" Or [Load] > 010.0 And [Load] < 050.0"));
    EXPECT_EQ(FilterText::clause(QStringLiteral("And"), load, QStringLiteral("10"), DontCare),
              QStringLiteral(" And [Load] > 010.0"));
    EXPECT_EQ(FilterText::clause(QStringLiteral("And"), load, DontCare, QStringLiteral("50")),
              QStringLiteral(" And [Load] < 050.0"));
    EXPECT_FALSE(FilterText::clause(QStringLiteral("And"), load, QStringLiteral("10"), QStringLiteral("x")));
    EXPECT_FALSE(FilterText::clause(QStringLiteral("And"), load, QStringLiteral("dont care"), DontCare));
    // A bound outside what the field holds: Load is a byte.
    const FilterText::Range byte = FilterText::columnRange(3);
    // The range includes its end: 255 is allowed as a bound, and 255.1 is not.
    EXPECT_TRUE(FilterText::clause(QStringLiteral("And"), load, QStringLiteral("255"), DontCare, byte));
    EXPECT_FALSE(FilterText::clause(QStringLiteral("And"), load, DontCare, QStringLiteral("255.1"), byte));
}

// countOf runs its own SQL on the same table, so the grid's row count is checked against a query
// that does not go through the filter. The table stores each time on the date 1899-12-30.
TEST_F(ViewerFixture, FilterExamplesGiveTheirTextsAndTheRowsAnIndependentQueryCounts)
{
    Form2 &viewer = openViewer();
    viewer.Command4->click();
    EXPECT_EQ(viewer.Data1->recordSource(), Example1);
    EXPECT_EQ(QString::number(rowsShown(viewer)), countOf(QStringLiteral("20240507"), QStringLiteral("date > '1899-12-30 00:00:00'")));
    EXPECT_EQ(rowsShown(viewer), FullDayRows - 1);   // 00:00:00 never passes

    setFilterExample2(viewer);
    viewer.Command4->click();
    EXPECT_EQ(viewer.Data1->recordSource(), Example2);
    // No parentheses: And binds before Or, so the load clause lets rows of
    // any hour through.
    const QString count = countOf(QStringLiteral("20240507"),
                                  QStringLiteral("date > '1899-12-30 08:00:00' AND date < '1899-12-30 17:00:00' AND "
                                                 "\"Input voltage\" > 200.0 AND \"Input voltage\" < 240.0 OR Load > 50.0"));
    EXPECT_EQ(QString::number(rowsShown(viewer)), count);
    // Strict bounds leave at most 32399 rows strictly between 08:00:00 and 17:00:00 (9 × 3600 =
    // 32400 seconds). A count above 32400 is therefore only possible if the Or clause lets in rows
    // outside those hours.
    EXPECT_GT(count.toInt(), 32400);
    EXPECT_EQ(viewer.ShownDay, QStringLiteral("20240507"));
    // The position box reads "[day] current/total", and a filter moves it back to the first
    // record.
    EXPECT_TRUE(position(viewer).startsWith(QStringLiteral("[20240507] 1/")));

    // Default resets the controls only; OK then gives the first example.
    viewer.Command8->click();
    // Default changes the boxes only, so the grid still shows the last filter until OK is clicked.
    EXPECT_EQ(viewer.Data1->recordSource(), Example2);
    EXPECT_EQ(viewer.Text1(5)->Text(), DontCare);
    EXPECT_EQ(viewer.Combo2(2)->ListIndex(), 0);
    viewer.Command4->click();
    EXPECT_EQ(viewer.Data1->recordSource(), Example1);
}

TEST_F(ViewerFixture, FilterBoundsAreStrict)
{
    Form2 &viewer = openViewer();
    chooseTime(viewer, 1, QStringLiteral("23:59:59"));
    viewer.Command4->click();
    EXPECT_EQ(rowsShown(viewer), FullDayRows - 2);   // neither 00:00:00 nor 23:59:59

    viewer.Command8->click();
    viewer.Text1(1)->setText(QStringLiteral("239,5"));   // "," as the decimal point
    viewer.Text1(2)->setText(QStringLiteral("240"));     // the day's highest input voltage
    viewer.Command4->click();
    EXPECT_TRUE(viewer.Data1->recordSource().endsWith(QStringLiteral("[Input voltage] > 239.5 And [Input voltage] < 240.0")));
    EXPECT_EQ(rowsShown(viewer), 0);   // 240.0 fails "< 240.0"

}

TEST_F(ViewerFixture, ABoundNoReadingCanTakeIsRefusedAndTheDayStaysReadable)
{
    Form2 &viewer = openViewer();
    viewer.Text1(1)->setText(QStringLiteral("230"));
    viewer.Command4->click();
    const QString filtered = viewer.Data1->recordSource();
    // These rows are kept so that each refused bound can be shown to leave the grid exactly as it
    // was.
    const int rows = rowsShown(viewer);
    ASSERT_GT(rows, 0);
    const struct {
        int box;
        QString typed;
    } refused[] = {
        {2, QStringLiteral("18") + QString(306, QLatin1Char('0'))},   // about 1.8e307: no single-precision number
        {6, QStringLiteral("256")},                                   // Load holds 0 to 255
        {9, QStringLiteral("1.2.3")},
        {12, QStringLiteral(",")},
    };
    // For each case the message log is cleared and one bad bound is typed before OK. There must be
    // exactly one message, the record source and rows must not change, and the box is set back to
    // DontCare so the next case has only its own bad bound.
    for (const auto &c : refused) {
        boxes.clear();
        viewer.Text1(c.box)->setText(c.typed);
        viewer.Command4->click();
        ASSERT_EQ(boxes.entries().size(), 1) << c.box;
        EXPECT_TRUE(boxes.entries()[0].prompt.startsWith(language::LangText[307])) << c.box;
        // A bound longer than any reading's number is named by its start.
        const QString named = c.typed.size() > 20 ? c.typed.left(19) + QChar(0x2026) : c.typed;
        EXPECT_TRUE(boxes.entries()[0].prompt.contains(QStringLiteral(": ") + named + QStringLiteral(" ("))) << c.box;
        EXPECT_EQ(viewer.Data1->recordSource(), filtered) << c.box;
        EXPECT_EQ(rowsShown(viewer), rows) << c.box;
        viewer.Text1(c.box)->setText(DontCare);
    }
    // This guards the startsWith checks above, since every prompt starts with an empty string.
    ASSERT_FALSE(language::LangText[307].isEmpty());

    // The largest a reading can take is written whole.
    boxes.clear();
    // The number is 39 digits long, yet it is accepted without a message, and sqlNumber appends
    // ".0" rather than switching to an exponent.
    viewer.Text1(2)->setText(QStringLiteral("340282346638528859811704183484516925440"));
    viewer.Command4->click();
    EXPECT_TRUE(boxes.entries().isEmpty());
    EXPECT_TRUE(viewer.Data1->recordSource().endsWith(QStringLiteral(
        "[Input voltage] > 230.0 And [Input voltage] < 340282346638528859811704183484516925440.0")));
    EXPECT_EQ(rowsShown(viewer), rows);

    // A filter the database refuses (here a field renamed under the window)
    // brings back the rows shown before it.
    folder.exec(dataDb(), "ALTER TABLE \"20240507\" RENAME COLUMN \"Load\" TO \"Load percent\"");
    viewer.Text1(5)->setText(QStringLiteral("50"));
    viewer.Command4->click();
    // RefreshData after the refused filter still gives the earlier rows, so the failed record
    // source did not stay on the data control.
    EXPECT_EQ(rowsShown(viewer), rows);
    viewer.RefreshData();
    EXPECT_EQ(rowsShown(viewer), rows);

    // Rows that could not be opened at all, as a bound once written "00inf"
    // left them: Default and OK read the day again, and so does Reload then.
    viewer.Data1->setRecordSource(Example1 + QStringLiteral(" And [Input voltage] < 00inf"));
    // The record source cannot be opened, so refresh fails and the position box shows no records.
    ASSERT_FALSE(viewer.Data1->refresh());
    EXPECT_EQ(position(viewer), QStringLiteral("[20240507] 0/0"));
    // Default then OK writes Example1 again, so the broken record source is replaced and the whole
    // day comes back.
    viewer.Command8->click();
    viewer.Command4->click();
    EXPECT_EQ(viewer.Data1->recordSource(), Example1);
    EXPECT_EQ(rowsShown(viewer), FullDayRows - 1);
    viewer.RefreshData();
    EXPECT_EQ(rowsShown(viewer), FullDayRows - 1);
}

// Typing over a chosen time sets the list index to -1. OK then writes the same text as when no
// time is chosen: only the default lower bound, with no upper time bound.
TEST_F(ViewerFixture, ATypedTimeIsNoChoice)
{
    Form2 &viewer = openViewer();
    for (int box : {0, 1}) {
        chooseTime(viewer, box, QStringLiteral("08:00:00"));
        QLineEdit *edit = viewer.Combo1(box)->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("08:30:00"));
        EXPECT_EQ(viewer.Combo1(box)->ListIndex(), -1);
    }
    viewer.Command4->click();
    EXPECT_EQ(viewer.Data1->recordSource(), Example1);
    EXPECT_FALSE(viewer.Combo2(0)->isEditable());   // And/Or is chosen, never typed
}

// In these boxes only digits, '.' and ',' get through, whether typed or pasted: "2a3-.,x" gives
// "23.," and a pasted "9x9" adds only "99". A click selects the whole text, and a box left empty
// becomes DontCare when focus leaves it.
TEST_F(ViewerFixture, BoundBoxesTakeDigitsAndTheEditingKeysSelectAllOnClickAndFallBackToDontCare)
{
    Form2 &viewer = openViewer();
    viewer.ShowFilter();
    for (int index : {0, 3}) {
        korva::TextBox *box = viewer.Text1(index);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(box->SelLength(), box->Text().size()) << index;
        QTest::keyClicks(box, QStringLiteral("2a3-.,x"));
        EXPECT_EQ(box->Text(), QStringLiteral("23.,")) << index;
        QApplication::clipboard()->setText(QStringLiteral("9x9"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->Text(), QStringLiteral("23.,99")) << "a paste brings what may be typed" << index;
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("7"));
        EXPECT_EQ(box->Text(), QStringLiteral("7")) << "typed over the selection" << index;
        box->setText(QString());
        viewer.Text1(4)->setFocus();
        // The DontCare fallback happens after focus leaves the box, so pending events are run
        // before the text is read.
        QApplication::processEvents();
        EXPECT_EQ(box->Text(), DontCare) << index;
    }
}

// The clock is set to 2024-05-09, and the template database has no table for that day. OK still
// builds the text with an empty condition, the grid keeps only its one row, and no message
// appears.
TEST_F(ViewerFixture, FilterWithoutAnOpenDayFailsQuietly)
{
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 9), QTime(0, 0, 5)));
    Form2 &viewer = openViewer();
    boxes.clear();
    viewer.Command4->click();
    EXPECT_EQ(viewer.Data1->recordSource(), QStringLiteral("Select * From [20240509] Where "));
    EXPECT_EQ(viewer.DBgrid1->Rows(), 1);
    EXPECT_TRUE(boxes.entries().isEmpty());
}
