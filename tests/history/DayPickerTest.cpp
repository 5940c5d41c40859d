// The day picker: month layout, stepping limits, selection and today's
// colours, presses on the weekday row and empty cells, the picked day's
// text, on a panel in twips and on one in pixels.
#include "../forms/FormsTestSupport.h"

#include "history/DayPicker.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/forms/Frame.h"

#include <QDateTime>
#include <memory>

using korva::test::TestForm;

namespace {

// Each test starts with the clock fixed at 7 May 2024 10:00 and with placeholder texts (weekdays
// W0 to W6, months M1 to M12, the year word Y), so captions and the place of today can be
// predicted. The picker is built on a Frame named Picture8. Its 3615 x 2565 size is 241 x 171 at
// 15 twips a pixel, the same size the pixel panel test gives its PictureBox.
class DayPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        korva::Clock::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
        for (int i = 0; i < 7; ++i)
            language::WeekdayText[size_t(i)] = QStringLiteral("W%1").arg(i);
        for (int i = 0; i < 12; ++i)
            language::MonthText[size_t(i)] = QStringLiteral("M%1").arg(i + 1);
        language::YearStr = QStringLiteral("Y");
        // The form owns the panel as its parent. The picker is held separately and freed at the
        // end of the fixture.
        panel = new korva::Frame(&window, QStringLiteral("Picture8"));
        panel->Move(0, 0, 3615, 2565);
        picker = std::make_unique<DayPicker>(panel);
        // Records each cell that reaches the window, so the press test can check which presses
        // were passed on.
        picker->onDayDown = [this](int cell) { presses.append(cell); };
    }

    // Gives the clock back to the system so the fixed time does not leak into later tests.
    void TearDown() override { korva::Clock::useSystem(); }

    void show(qint16 year, qint16 month)
    {
        picker->PickYear = year;
        picker->PickMonth = month;
        // Cell 0 is the Sunday name in the weekday row, so repainting with 0 marks no day as
        // selected.
        picker->RepaintTable(0);
    }

    QColor colourOf(int cell) const
    {
        const QImage &image = picker->Picture11(cell)->Image();
        // Reads the bottom-right pixel, away from the day's digits, so the result is the cell's
        // fill colour alone.
        return image.pixelColor(image.width() - 1, image.height() - 1);   // clear of the text
    }

    static void press(korva::PictureBox *cell, Qt::MouseButton button)
    {
        QTest::mousePress(cell, button, {}, QPoint(4, 4));
        QTest::mouseRelease(cell, button, {}, QPoint(4, 4));
    }

    TestForm window;
    korva::Frame *panel = nullptr;
    std::unique_ptr<DayPicker> picker;
    QList<int> presses;
};

} // namespace

// Cells 0 to 6 are the weekday row, and day 1 falls at 7 plus its weekday counted from Sunday. For
// June 2024, a Saturday start gives 7 + 6 = 13 and a last cell of 13 + 30 - 1 = 42. February of
// 1900, 2000 and 2100 covers the century leap rule.
TEST_F(DayPickerTest, MonthLayoutFirstWeekdayAndMonthLengths)
{
    struct Case {
        qint16 year, month;
        int firstCell, lastCell;
    };
    const Case cases[] = {
        {1900, 2, 11, 38},   // 28 days, from a Thursday
        {2000, 2, 9, 37},    // 29 days
        {2100, 2, 8, 35},    // 28 days
        {2024, 9, 7, 36},    // begins on a Sunday
        {2024, 6, 13, 42},   // begins on a Saturday
        {2023, 7, 13, 43},   // 31 days from a Saturday: the highest cell used
    };
    for (const Case &c : cases) {
        show(c.year, c.month);
        EXPECT_EQ(picker->cellOfDay(1), c.firstCell) << c.year << "/" << c.month;
        // Probing both sides of the range shows that the empty cells before and after the month
        // are not taken for days.
        EXPECT_FALSE(picker->holdsDay(c.firstCell - 1)) << c.year << "/" << c.month;
        EXPECT_TRUE(picker->holdsDay(c.firstCell)) << c.year << "/" << c.month;
        EXPECT_TRUE(picker->holdsDay(c.lastCell)) << c.year << "/" << c.month;
        EXPECT_FALSE(picker->holdsDay(c.lastCell + 1)) << c.year << "/" << c.month;
    }
    // The caption is year, YearStr, a space and the month text: "2023" + "Y" + " " + "M7".
    EXPECT_EQ(picker->Label4->Caption(), QStringLiteral("2023Y M7"));
}

TEST_F(DayPickerTest, StepsStopAtDecember1899AndJanuary2301)
{
    show(1900, 1);
    picker->Lastmonth_Click();
    EXPECT_EQ(std::pair(picker->PickYear, picker->PickMonth), std::pair(qint16(1899), qint16(12)));
    picker->Lastmonth_Click();
    EXPECT_EQ(std::pair(picker->PickYear, picker->PickMonth), std::pair(qint16(1899), qint16(12)));

    show(2300, 12);
    // Here the step goes through the button's click, while the step back above calls the handler
    // directly, so both paths are checked against the limit.
    picker->Nextmonth->click();
    EXPECT_EQ(std::pair(picker->PickYear, picker->PickMonth), std::pair(qint16(2301), qint16(1)));
    picker->Nextmonth->click();
    EXPECT_EQ(std::pair(picker->PickYear, picker->PickMonth), std::pair(qint16(2301), qint16(1)));
}

TEST_F(DayPickerTest, TodaySelectionAndShadeColours)
{
    picker->datetableinit();
    const int today = picker->cellOfDay(7);   // 1 May 2024 is a Wednesday
    // 1 May falls in cell 10, so the 7th falls in 10 + 6 = 16.
    EXPECT_EQ(today, 16);
    EXPECT_EQ(picker->TodayCell, today);
    EXPECT_EQ(colourOf(today), DayPicker::TodayColour);
    // Any cell other than today or the selected one keeps its own shade from cellColour.
    EXPECT_EQ(colourOf(44), DayPicker::cellColour(44));
    EXPECT_EQ(DayPicker::cellColour(48), QColor(248, 243, 200));

    picker->RepaintTable(qint16(today));   // a selected today shows blue
    EXPECT_EQ(colourOf(today), DayPicker::SelectedColour);
    EXPECT_EQ(picker->pickedDay(), QStringLiteral("20240507"));
    // Moving the selection to the 20th gives today back its today colour, and pickedDay then
    // follows the new cell as yyyyMMdd.
    picker->RepaintTable(qint16(picker->cellOfDay(20)));
    EXPECT_EQ(colourOf(today), DayPicker::TodayColour);
    EXPECT_EQ(picker->pickedDay(), QStringLiteral("20240520"));

    // Another month: no blue cell, PickDay and TodayCell stay.
    picker->Nextmonth_Click();
    EXPECT_EQ(picker->PickDay, 20);
    EXPECT_EQ(picker->TodayCell, today);
    // Starts at 7 to skip the weekday row. Every cell of June, with or without a day, shows its
    // plain shade.
    for (int k = 7; k < DayPicker::Cells; ++k)
        EXPECT_EQ(colourOf(k), DayPicker::cellColour(k)) << k;

    // Today follows the clock at the next repaint.
    korva::Clock::setNow(QDateTime(QDate(2024, 6, 3), QTime(0, 0, 1)));
    // The repaint reads the clock again. June 2024 starts in cell 13, so the 3rd is cell 15.
    picker->RepaintTable(0);
    EXPECT_EQ(colourOf(picker->cellOfDay(3)), DayPicker::TodayColour);
}

// The window must be shown for real mouse presses to arrive. Cells 0, 41 and 9 lie outside the
// days of May, so only the left press on 6 May and the right press on 31 May are recorded.
TEST_F(DayPickerTest, OnlyPressesOnDaysReachTheWindow)
{
    window.Show();
    picker->datetableinit();
    press(picker->Picture11(0), Qt::LeftButton);    // the Sunday name
    press(picker->Picture11(15), Qt::LeftButton);   // 1 May is cell 10: 6 May is 15
    press(picker->Picture11(40), Qt::RightButton);  // 31 May
    press(picker->Picture11(41), Qt::LeftButton);   // after the last day
    press(picker->Picture11(9), Qt::MiddleButton);  // before the first
    EXPECT_EQ(presses, QList<int>({15, 40}));
}

// The twips form's Frame and the pixel form's 241 x 171 PictureBox must place every control alike.
// Cell 48, in row 6 and column 6, lands at (8 + 192, 48 + 96). Cells are 33 x 17 on a pitch of 32
// x 16, so neighbouring cells share a one-pixel edge.
TEST(DayPickerPixelsTest, PanelInPixelsGetsTheSameCells)
{
    TestForm twipsWindow;
    TestForm pixelWindow(0, korva::ScaleMode::Pixels);
    auto *twipsPanel = new korva::Frame(&twipsWindow, QStringLiteral("Picture8"));
    auto *pixelPanel = new korva::PictureBox(&pixelWindow, QStringLiteral("Picture6"));
    pixelPanel->Move(0, 0, 241, 171);
    DayPicker inTwips(twipsPanel);
    DayPicker inPixels(pixelPanel);
    for (int k : {0, 6, 42, 48}) {
        EXPECT_EQ(inPixels.Picture11(k)->geometry(), inTwips.Picture11(k)->geometry()) << k;
    }
    EXPECT_EQ(inPixels.Picture11(48)->geometry(), QRect(8 + 32 * 6, 48 + 16 * 6, 33, 17));
    EXPECT_EQ(inPixels.Nextmonth->geometry(), inTwips.Nextmonth->geometry());
    // The caption spans y 24 to 47, and the weekday row begins at y 48.
    EXPECT_EQ(inPixels.Label4->geometry(), QRect(8, 24, 225, 24));
    // The caption strip ends where the weekday row begins.
    for (const DayPicker *picker : {&inTwips, &inPixels}) {
        for (const QWidget *strip : {static_cast<QWidget *>(picker->Label4), static_cast<QWidget *>(picker->Lastmonth),
                                     static_cast<QWidget *>(picker->Nextmonth)})
            EXPECT_EQ(strip->geometry().bottom() + 1, picker->Picture11(0)->y()) << strip->objectName().toStdString();
    }
}
