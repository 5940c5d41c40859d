// The scheduler window on a real Event.db: load and activation, the month's
// cells, colours and icons, the day detail, the hover pop-up, the window's
// texts and a language change, and the unload.
#include "SchedulerWindowFixture.h"

#include "mainwindow/Language.h"
#include "scheduler/ScheduleTexts.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QLocale>

namespace {

class SchedulerWindowTest : public SchedulerWindowFixture
{
protected:
    // Every kind on the 7th, a daily T from the 1st that an exception
    // cancels on the 15th, an R once on the 15th and a monthly M on the 15th.
    void addMonth()
    {
        QList<schedule::ScheduleRow> rows = everyKindOn("2024-03-07", 20);
        rows.append({7, "2024-03-01", "08:00", "T", "Day", ""});
        rows.append({9, "2024-03-15", "", "D7", "Null", ""});
        rows.append({3, "2024-03-15", "23:00", "R0089", "Null", "100:30"});
        rows.append({4, "2024-02-15", "06:00", "M", "M15", ""});
        addRows(rows);
    }
    static QColor pixelOf(Form4 &window, const QWidget *control, QPoint at = QPoint(4, 4))
    {
        return window.grab().toImage().pixelColor(control->mapTo(&window, at));
    }
};

} // namespace

TEST_F(SchedulerWindowTest, OpensOnTodaysMonthWithTodaySelected)
{
    addMonth();
    Form4 &window = openScheduler();
    EXPECT_TRUE(korva::forms().FormOpen(Form4::Number));
    EXPECT_EQ(window.Caption(), language::LangText[207]);
    EXPECT_EQ(window.ScaleWidth(), Form4::DesignWidth);
    EXPECT_EQ(window.ShowYear, 2024);
    EXPECT_EQ(window.ShowMonth, 3);
    // 1 March 2024 is a Friday: cells 5 to 35.
    EXPECT_EQ(window.Month.CellDay[4], 0);
    EXPECT_EQ(window.Month.CellDay[5], 1);
    EXPECT_EQ(window.Month.CellDay[35], 31);
    EXPECT_EQ(window.Month.CellDay[36], 0);
    EXPECT_EQ(window.Month.Label2->Caption(), "2024 March");
    EXPECT_EQ(window.Month.Label1(0)->Caption(), "Sun");
    EXPECT_EQ(window.Month.Label1(6)->Caption(), "Sat");

    QStringList years;
    for (int i = 0; i < window.Month.Combo1->ListCount(); ++i)
        years << window.Month.Combo1->List(i);
    EXPECT_EQ(years.join(u','), "2020,2021,2022,2023,2024,2025,2026,2027,2028,2029");
    EXPECT_EQ(window.Month.Combo1->Text(), "2024");
    EXPECT_EQ(window.Month.Combo2->ListIndex(), 2);
    EXPECT_EQ(window.Month.Label10->Caption(),
              "Today is  " + QLocale::system().toString(QDate(2024, 3, 15), QLocale::ShortFormat));

    // The activation clicked today; its month box then rebuilt the month,
    // leaving every cell white and the day panel on today.
    const int today = cellOf(window, 15);
    EXPECT_EQ(window.TodayCell, today);
    EXPECT_EQ(window.SelCell, today);
    EXPECT_EQ(window.Month.Picture1(today)->BackColor(), QColor(Qt::white));
    EXPECT_TRUE(window.Day.Frame1->isVisible());
    EXPECT_EQ(window.Day.Label8->Caption(), "2024/3/15");
    EXPECT_EQ(window.Day.Frame1->Caption(), "2024/3/15");
    EXPECT_FALSE(window.Edit.Frame2->isVisible());
    EXPECT_FALSE(window.Choices.Frame4->isVisible());
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(SchedulerWindowTest, DayClickColoursTheCellsAndListsTheDay)
{
    addMonth();
    Form4 &window = openScheduler();
    const int today = cellOf(window, 15);
    window.Picture1_Click(cellOf(window, 16));
    EXPECT_EQ(window.Month.Picture1(today)->BackColor(), Form4::TodayColour);
    EXPECT_EQ(window.Month.Picture1(cellOf(window, 16))->BackColor(), Form4::SelectedColour);
    EXPECT_EQ(window.Month.Picture1(cellOf(window, 17))->BackColor(), QColor(Qt::white));
    // A click on today's cell shows the selection, not today's colour.
    window.Picture1_Click(today);
    EXPECT_EQ(window.Month.Picture1(today)->BackColor(), Form4::SelectedColour);
    EXPECT_EQ(window.SelDay, 15);
    EXPECT_EQ(window.SelWeekday, 5);

    // The daily T is cancelled on the 15th and left out; the exception
    // itself is listed.
    const QString &exception = language::ActionText[8];
    EXPECT_EQ(listedRows(window),
              QStringList({"9||" + exception + "7|" + language::NoReptStr + "|",
                           "3|23:00|" + language::ActionText[4] + "|" + language::NoReptStr + "|"
                               + language::NoteText[1] + "00:30",
                           "4|06:00|" + language::ActionText[7] + "|" + DataCenter::GetReptText("M15") + "|"}));
    const korva::FlexGrid *grid = window.Day.MSFlexGrid1;
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->TextMatrix(0, 1), language::EventGridTitle[0]);
    EXPECT_EQ(grid->TextMatrix(0, 4), language::EventGridTitle[3]);
    // The columns share the room inside the border 10/10/35/20/25 and reach
    // its right side, but the action column is as wide as its longest text,
    // listed or not, the others giving up that room.
    double longestAction = 0;
    for (const QString &text : language::ActionText)
        longestAction = std::max(longestAction, grid->CellTextWidth(text));
    EXPECT_GE(grid->ColWidth(2), longestAction);
    EXPECT_EQ(grid->ColWidth(0), grid->ColWidth(1));
    double total = 0;
    for (int c = 0; c < 5; ++c)
        total += grid->ColWidth(c);
    EXPECT_EQ(total, korva::pixelsToTwips(grid->viewport()->width()));

    // A grid click on a data row marks columns 0 to 3.
    window.Day.MSFlexGrid1->setRow(2);
    window.Day.MSFlexGrid1->setCol(4);
    window.Day.MSFlexGrid1->onClick();
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->ColSel(), 3);

    // A click on a cell without a day changes nothing.
    window.Picture1_Click(0);
    EXPECT_EQ(window.SelCell, today);
    EXPECT_EQ(window.Month.Picture1(today)->BackColor(), Form4::SelectedColour);
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(SchedulerWindowTest, CellsShowTheIconsOfTheirDaysInTheirColours)
{
    addMonth();
    Form4 &window = openScheduler();
    window.Picture1_Click(cellOf(window, 16));
    EXPECT_EQ(window.Month.IconSize, 24);
    EXPECT_EQ(iconsShown(window, cellOf(window, 7)), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(iconsShown(window, cellOf(window, 8)), QList<int>({0}));
    EXPECT_EQ(iconsShown(window, cellOf(window, 15)), QList<int>({4, 7}));   // the daily T is cancelled
    EXPECT_EQ(iconsShown(window, cellOf(window, 16)), QList<int>({0}));      // on the selection colour
    EXPECT_EQ(iconsShown(window, 0), QList<int>());

    // The window as drawn: the headings' colours, the cells', the panel's.
    window.Day.Frame1->hide();
    EXPECT_EQ(pixelOf(window, window.Month.Label1(0)), QColor(192, 192, 255));
    EXPECT_EQ(pixelOf(window, window.Month.Label1(3)), QColor(255, 224, 192));
    EXPECT_EQ(pixelOf(window, window.Month.Label1(6)), QColor(192, 192, 255));
    EXPECT_EQ(pixelOf(window, window.Month.Picture1(cellOf(window, 15)), QPoint(4, 30)), Form4::TodayColour);
    EXPECT_EQ(pixelOf(window, window.Month.Picture1(cellOf(window, 16)), QPoint(4, 30)), Form4::SelectedColour);
    EXPECT_EQ(window.grab().toImage().pixelColor(2, 2), QColor(Qt::black));
    window.Command3_Click();
    EXPECT_EQ(pixelOf(window, window.Edit.Frame2, QPoint(20, 100)), QColor(158, 190, 254));

    // Cells too small for an icon: none after a day click, one pixel each
    // after the repaint of a resize.
    window.Edit.Frame2->hide();
    window.resize(220, 200);
    QApplication::processEvents();
    EXPECT_EQ(window.Month.IconSize, 1);
    const korva::PictureBox *seventh = window.Month.Picture1(cellOf(window, 7));
    const QRect block(int(seventh->ScaleWidth()) - 3, 0, 3, 3);
    const auto coloured = [&](const QColor &back) {
        int n = 0;
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                n += seventh->Image().pixelColor(x, y) != back;
        return n;
    };
    EXPECT_GT(coloured(Qt::white), 0);
    window.Picture1_Click(cellOf(window, 7));
    EXPECT_LE(window.Month.IconSize, 0);
    EXPECT_EQ(coloured(Form4::SelectedColour), 0);
}

TEST_F(SchedulerWindowTest, HoverShowsTheActionUnderThePointer)
{
    addMonth();
    Form4 &window = openScheduler();
    window.Day.Frame1->hide();
    const int seventh = cellOf(window, 7);
    const korva::PictureBox *cell = window.Month.Picture1(seventh);
    const int w = int(cell->ScaleWidth());
    const int s = window.Month.IconSize;
    const korva::PictureBox *tip = window.Tip.Picture8;

    // Column 1, row 1: R, through the real pointer.
    hover(window, seventh, QPoint(w - 2 * s + 3, s + 3));
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(window.Tip.Label6->Caption(), language::ActionText[4]);
    EXPECT_EQ(window.Tip.Picture9->Picture(), window.Month.ActionIcons[4]);
    EXPECT_EQ(tip->Left(), cell->Left() + (w - 2 * s + 3) * 15 + 150);
    EXPECT_EQ(pixelOf(window, tip, QPoint(tip->ScaleWidth() - 4, 4)), QColor(255, 255, 128));

    const struct {
        double x, y;
        bool shown;
    } cases[] = {
        {double(w - 3 * s), 5, false},       // on the block's edge: strictly greater is needed
        {double(w - 3 * s + 1), 5, true},    // T
        {double(w - s + 2), double(2 * s + 2), false},   // column 2, row 2: no action there
        {double(w - s + 2), double(s + 2), true},        // A
        {10, 10, false},
    };
    for (const auto &c : cases) {
        window.Picture1_MouseMove(seventh, float(c.x), float(c.y));
        EXPECT_EQ(tip->isVisible(), c.shown) << c.x << ", " << c.y;
    }
    // A flag that is not set shows nothing: the 8th has only T.
    window.Picture1_MouseMove(cellOf(window, 8), float(w - s + 2), 2);
    EXPECT_FALSE(tip->isVisible());
    // An empty cell leaves the pop-up as it is.
    window.Picture1_MouseMove(seventh, float(w - 3 * s + 1), 5);
    window.Picture1_MouseMove(0, float(w - s + 2), 2);
    EXPECT_TRUE(tip->isVisible());

    // At the window's right and bottom edges it opens left of and above the
    // pointer.
    const int last = cellOf(window, 30);   // Saturday, sixth row
    window.Picture1_MouseMove(last, float(w - 3 * s + 1), 5);   // nothing on the 30th
    const korva::PictureBox *edgeCell = window.Month.Picture1(last);
    EXPECT_EQ(tip->Left(), edgeCell->Left() + (w - 3 * s + 1) * 15 - tip->Width());
    addRow(50, "2024-03-30", "10:00", "T", "Null");
    window.reloadmon();
    window.Picture1_MouseMove(last, float(w - 3 * s + 1), 5);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_LE(tip->Left() + tip->Width(), window.ScaleWidth());
}

TEST_F(SchedulerWindowTest, LanguageChangeRefillsTheListsWithoutChoosingAMonth)
{
    Form4 &window = openScheduler();
    int actionClicks = 0;
    const korva::EventHandler enable = window.Edit.Combo7->onClick;
    window.Edit.Combo7->onClick = [&] {
        ++actionClicks;
        enable();
    };
    choose(window.Edit.Combo7, 4);
    EXPECT_TRUE(window.Edit.Combo4->isEnabled());
    choose(window.Edit.Combo3, 2);
    choose(window.Edit.Combo4, 3);
    actionClicks = 0;

    loadLanguage(1);
    language::SetLanguageText(4);
    EXPECT_EQ(actionClicks, 1);
    EXPECT_EQ(window.Edit.Combo7->ListIndex(), 0);
    EXPECT_FALSE(window.Edit.Combo4->isEnabled());
    EXPECT_EQ(window.Edit.Combo7->ListCount(), 8);
    EXPECT_EQ(window.Edit.Combo7->List(7), language::LangText[101]);
    EXPECT_EQ(window.Edit.Combo3->ListIndex(), 0);
    EXPECT_EQ(window.Edit.Combo4->ListIndex(), 0);
    EXPECT_EQ(window.Month.Combo2->ListIndex(), -1);
    EXPECT_EQ(window.Month.Combo2->ListCount(), 12);
    EXPECT_EQ(window.Caption(), language::LangText[207]);
    EXPECT_EQ(window.Day.Command3->Caption(), language::LangText[103]);
    EXPECT_EQ(window.Choices.Command6(1)->Caption(), language::LangText[106]);
    EXPECT_EQ(window.Choices.Command6(3)->Caption(), language::ReptText[3]);
    EXPECT_EQ(window.Month.Label1(0)->Caption(), language::LangText[66]);
    EXPECT_EQ(language::WeeklyText[0], language::LangText[119]);
    EXPECT_EQ(language::TimeErrorStr, language::LangText[263]);
    // The lists only offer their items: typing cannot choose anything.
    for (const korva::ComboBox *list : {window.Edit.Combo7, window.Edit.Combo3, window.Edit.Combo4})
        EXPECT_FALSE(list->isEditable());
}

TEST_F(SchedulerWindowTest, UnloadReleasesTheIconsAndTheWindowComesBackFresh)
{
    Form4 &window = openScheduler();
    EXPECT_FALSE(window.Month.ActionIcons[0].isNull());
    // Frame4 has neither a close box nor a cancel.
    EXPECT_FALSE(window.Picture4.contains(1));
    ASSERT_TRUE(window.Unload());
    EXPECT_TRUE(window.Month.ActionIcons[0].isNull());
    EXPECT_FALSE(korva::forms().FormOpen(Form4::Number));
    QApplication::processEvents();
    Form4 &again = korva::form<Form4>();
    EXPECT_EQ(again.SelCell, 0);
    EXPECT_FALSE(again.Day.Frame1->isVisible());
}
