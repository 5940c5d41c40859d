// The scheduler window's editor, delete choices, time boxes, panels and
// layout on a real Event.db: the rows they write, what they refuse and
// report, and where the panels go.
#include "SchedulerWindowFixture.h"
#include "WaitFor.h"

#include "mainwindow/Language.h"
#include "platform/forms/ActivationTracker.h"
#include "platform/forms/MouseEvents.h"

#include <QApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QTest>

namespace {

class SchedulerEditorTest : public SchedulerWindowFixture
{
protected:
    // The window open with the day panel on `day` of March 2024.
    Form4 &openOn(int day)
    {
        Form4 &window = openScheduler();
        window.Picture1_Click(cellOf(window, day));
        return window;
    }
    // The grid row listing row `munber` made current, as a click on it does.
    static void pickRow(Form4 &window, int munber)
    {
        const korva::FlexGrid *grid = window.Day.MSFlexGrid1;
        for (int r = 1; r < grid->Rows(); ++r) {
            if (grid->TextMatrix(r, 0) == QString::number(munber)) {
                window.Day.MSFlexGrid1->setRow(r);
                return;
            }
        }
        ADD_FAILURE() << "row " << munber << " is not listed";
    }
    // The editor filled as the user would and OK pressed.
    static void enter(Form4 &window, const QString &time, int action, int repetition, int offset = 0,
                      const QString &next = QString())
    {
        window.Edit.Text1->setText(time);
        choose(window.Edit.Combo7, action);
        choose(window.Edit.Combo3, repetition);
        if (!next.isEmpty()) {
            choose(window.Edit.Combo4, offset);
            window.Edit.Text2->setText(next);
        }
        window.Command1_Click();
    }
    // The rows from the n-th on.
    QStringList rowsFrom(int n) const { return tableRows().mid(n); }
};

} // namespace

TEST_F(SchedulerEditorTest, AddsARestartActionAsTheUserEntersIt)
{
    Form4 &window = openScheduler();
    // The day panel covers the 15th: closed by its box, then the day clicked.
    clickOn(window.Picture4(0));
    EXPECT_FALSE(window.Day.Frame1->isVisible());
    click(window, cellOf(window, 15));
    ASSERT_TRUE(window.Day.Frame1->isVisible());
    clickOn(window.Day.Command3);
    ASSERT_TRUE(window.Edit.Frame2->isVisible());
    EXPECT_FALSE(window.Edit.Combo4->isEnabled());
    typeTime(window.Edit.Text1, "2300");
    EXPECT_EQ(window.Edit.Text1->Text(), "23:00");
    choose(window.Edit.Combo7, 4);
    EXPECT_TRUE(window.Edit.Combo4->isEnabled());
    EXPECT_TRUE(window.Edit.Text2->isEnabled());
    choose(window.Edit.Combo4, 1);
    typeTime(window.Edit.Text2, "0030");
    EXPECT_EQ(window.Edit.Text2->Text(), "00:30");
    clickOn(window.Edit.Command1);

    EXPECT_EQ(tableRows(), QStringList{"1|2024-03-15 00:00:00|23:00|R0089|Null|100:30"});
    EXPECT_FALSE(window.Edit.Frame2->isVisible());
    EXPECT_EQ(iconsShown(window, cellOf(window, 15)), QList<int>{4});
    EXPECT_EQ(listedRows(window), QStringList{"1|23:00|" + language::ActionText[4] + "|" + language::NoReptStr + "|"
                                              + language::NoteText[1] + "00:30"});
    // Today's run list has it at once.
    EXPECT_EQ(entries(schedule::RunTodayEvent), QStringList{"1 23:00 R0089"});
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(SchedulerEditorTest, RestartMinutesOutsideOneTo9999AreRefusedWhenAddingAndChanging)
{
    addRow(5, "2024-03-15", "10:00", "B0100", "Null", "011:41");
    Form4 &window = openOn(15);
    const struct {
        const char *time, *next;
        int offset;
        const char *code;   // nullptr: refused
    } cases[] = {
        {"23:00", "00:30", 1, "R0089"},
        {"23:00", "00:30", 0, nullptr},    // negative
        {"10:00", "10:01", 0, nullptr},    // 0 minutes
        {"00:00", "22:40", 6, "R9999"},
        {"00:00", "22:41", 6, nullptr},    // 10000
    };
    for (const bool changing : {false, true}) {
        for (const auto &c : cases) {
            const int before = int(tableRows().size());
            boxes.clear();
            if (changing) {
                pickRow(window, 5);
                window.Command4_Click();
            } else {
                window.Command3_Click();
            }
            enter(window, c.time, 4, 0, c.offset, c.next);
            const QString what = QStringLiteral("%1 %2 -> %3 +%4").arg(changing ? "change" : "add", c.time, c.next).arg(c.offset);
            if (!c.code) {
                ASSERT_EQ(boxes.entries().size(), 1) << what.toStdString();
                EXPECT_EQ(boxes.entries()[0].prompt, language::TimeErrorStr);
                EXPECT_EQ(boxes.entries()[0].title, "");
                EXPECT_TRUE(window.Edit.Frame2->isVisible()) << what.toStdString();
                EXPECT_EQ(int(tableRows().size()), before);
                window.Command2_Click();
                continue;
            }
            EXPECT_TRUE(boxes.entries().isEmpty()) << what.toStdString();
            EXPECT_FALSE(window.Edit.Frame2->isVisible());
            const QString row = changing ? tableRows()[0] : tableRows().last();
            EXPECT_TRUE(row.contains(QStringLiteral("|%1|%2|Null|%3%4").arg(c.time, c.code).arg(c.offset).arg(c.next)))
                << what.toStdString() << ": " << row.toStdString();
        }
    }
}

TEST_F(SchedulerEditorTest, EditLoadsTheRowWithItsNextStart)
{
    addRow(5, "2024-03-15", "22:00", "R0479", "Null", "106:00");
    addRow(6, "2024-03-15", "22:00", "B0479", "W5", "1xx");   // a note that is no next start
    addRow(7, "2024-03-15", "", "D42", "Null");
    addRow(8, "2024-03-01", "08:00", "T", "Day");
    Form4 &window = openOn(15);
    window.Edit.Text2->setText("12:00");

    pickRow(window, 5);
    window.Command4_Click();
    EXPECT_TRUE(window.Edit.Frame2->isVisible());
    EXPECT_TRUE(window.EditMode);
    EXPECT_EQ(window.Edit.Text1->Text(), "22:00");
    EXPECT_EQ(window.Edit.Combo7->ListIndex(), 4);
    EXPECT_EQ(window.Edit.Combo4->ListIndex(), 1);
    EXPECT_EQ(window.Edit.Text2->Text(), "06:00");
    EXPECT_EQ(window.Edit.Combo3->ListIndex(), 0);
    // OK without a change writes the row as it was.
    const QStringList before = tableRows();
    window.Command1_Click();
    EXPECT_EQ(tableRows(), before);

    // A malformed note: the offset from the code, the time box as it was.
    window.Command2_Click();
    pickRow(window, 6);
    window.Command4_Click();
    EXPECT_EQ(window.Edit.Combo7->ListIndex(), 6);
    EXPECT_EQ(window.Edit.Combo4->ListIndex(), 0);   // (479 + 1) \ 1440
    EXPECT_EQ(window.Edit.Text2->Text(), "06:00");
    EXPECT_EQ(window.Edit.Combo3->ListIndex(), 2);
    window.Command2_Click();

    // An exception row is not opened for editing.
    pickRow(window, 7);
    window.Command4_Click();
    EXPECT_FALSE(window.Edit.Frame2->isVisible());

    // The R row changed into a weekly M: its weekday's code, no note; the
    // daily row changed on the 15th: moved to the 15th, a monthly code.
    pickRow(window, 5);
    window.Command4_Click();
    enter(window, "21:30", 7, 2);
    EXPECT_EQ(tableRows()[0], "5|2024-03-15 00:00:00|21:30|M|W5|");
    pickRow(window, 8);
    window.Command4_Click();
    enter(window, "08:15", 0, 3);
    EXPECT_EQ(tableRows()[3], "8|2024-03-15 00:00:00|08:15|T|M15|");
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(SchedulerEditorTest, TheDayClickedIsTheDayWrittenAfterTheMonthChanged)
{
    addRow(8, "2024-03-01", "08:00", "T", "Day");
    Form4 &window = openOn(31);
    choose(window.Month.Combo2, 1);   // February: no day 31
    EXPECT_EQ(window.ShowMonth, 2);
    EXPECT_EQ(window.Day.Label8->Caption(), "2024/3/31");
    window.Command3_Click();
    enter(window, "07:00", 0, 3);
    EXPECT_EQ(tableRows().last(), "9|2024-03-31 00:00:00|07:00|T|M31|");

    choose(window.Month.Combo2, 3);   // April
    window.Picture1_Click(cellOf(window, 10));
    choose(window.Month.Combo2, 2);   // back to March: the 10th of April is still the day
    pickRow(window, 8);   // the daily row is listed from April's 10th
    window.Command5_Click();
    ASSERT_TRUE(window.Choices.Frame4->isVisible());
    window.Command6_Click(2);
    // 10 April 2024 is a Wednesday; the exception has the row's time.
    EXPECT_EQ(tableRows().last(), "10|2024-04-10 00:00:00|08:00|D8|W3|");
}

TEST_F(SchedulerEditorTest, FailedWritesAreReportedWithTheEditorKeptOpenAndTheQuestionClosed)
{
    addRow(5, "2024-03-15", "09:00", "T", "Null");
    addRow(6, "2024-03-01", "10:00", "L", "Day");
    Form4 &window = openOn(15);
    folder.exec(folder.eventDb(),
                "CREATE TRIGGER refuse_add BEFORE INSERT ON schedule BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                "CREATE TRIGGER refuse_delete BEFORE DELETE ON schedule BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    const QString failed = language::LangText[271];
    ASSERT_FALSE(failed.isEmpty());

    window.Command3_Click();
    enter(window, "11:00", 0, 0);
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_TRUE(boxes.entries()[0].prompt.startsWith(failed));
    EXPECT_TRUE(boxes.entries()[0].prompt.contains("disk full"));
    EXPECT_TRUE(window.Edit.Frame2->isVisible());
    window.Command2_Click();

    boxes.clear();
    pickRow(window, 5);
    window.Command5_Click();
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_TRUE(boxes.entries()[0].prompt.startsWith(failed));

    // A choice that fails is said, closes the question and lists the day
    // again.
    for (int choice : {0, 1, 2, 3}) {
        boxes.clear();
        pickRow(window, 6);
        window.Command5_Click();
        window.Command6_Click(choice);
        EXPECT_EQ(boxes.entries().size(), 1) << choice;
        EXPECT_FALSE(window.Choices.Frame4->isVisible()) << choice;
        EXPECT_TRUE(window.Month.Combo2->isEnabled()) << choice;
    }
    EXPECT_EQ(tableRows().size(), 2);

    // The row deleted meanwhile (from the web pages, say): "All" fails, and
    // the day shows the row gone.
    folder.exec(folder.eventDb(), "DROP TRIGGER refuse_add; DROP TRIGGER refuse_delete;");
    boxes.clear();
    pickRow(window, 6);
    window.Command5_Click();
    folder.exec(folder.eventDb(), "DELETE FROM schedule WHERE munber = 6");
    window.Command6_Click(1);
    EXPECT_EQ(boxes.entries().size(), 1);
    EXPECT_FALSE(window.Choices.Frame4->isVisible());
    EXPECT_EQ(listedRows(window), QStringList{"5|09:00|UPS self-test|Once|"});
}

TEST_F(SchedulerEditorTest, AfterAChangeTheDayPanelShowsTheDayOfTheChangeReadAfresh)
{
    addRow(5, "2024-03-31", "09:00", "T", "Null");
    addRow(6, "2024-03-31", "10:00", "L", "Null");
    Form4 &window = openOn(15);
    choose(window.Month.Combo2, 4);   // May: its 15th is in another cell than March's
    window.Command3_Click();
    enter(window, "07:00", 0, 0);
    EXPECT_EQ(tableRows().last(), "7|2024-03-15 00:00:00|07:00|T|Null|");
    EXPECT_EQ(window.Day.Label8->Caption(), "2024/3/15");
    EXPECT_EQ(listedRows(window), QStringList{"7|07:00|UPS self-test|Once|"});

    choose(window.Month.Combo2, 2);
    window.Picture1_Click(cellOf(window, 31));
    choose(window.Month.Combo2, 1);   // February: no cell where March's 31st is
    pickRow(window, 5);
    window.Command5_Click();
    EXPECT_EQ(window.Day.Label8->Caption(), "2024/3/31");
    EXPECT_EQ(listedRows(window), QStringList{"6|10:00|Test to battery low|Once|"});

    // A row gone from the table since the day was listed: Delete lists the
    // day as it is now.
    folder.exec(folder.eventDb(), "DELETE FROM schedule WHERE munber = 6");
    pickRow(window, 6);
    window.Command5_Click();
    EXPECT_TRUE(listedRows(window).isEmpty());
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(SchedulerEditorTest, TheDeleteQuestionActsOnItsRowAndDayAndHoldsTheWindow)
{
    addRow(5, "2024-03-01", "06:30", "T", "Day");
    Form4 &window = openOn(14);
    pickRow(window, 5);
    clickOn(window.Day.Command5);
    ASSERT_TRUE(window.Choices.Frame4->isVisible());
    // The rest of the window is held: a click on the 17th selects nothing.
    click(window, cellOf(window, 17));
    EXPECT_EQ(window.Day.Label8->Caption(), "2024/3/14");
    EXPECT_FALSE(window.Month.Combo2->isEnabled());
    EXPECT_FALSE(window.Day.Frame1->isEnabled());
    // Coming back from another window does not select other days...
    korva::Form other(0);
    other.Show();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    window.Show();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    ASSERT_EQ(korva::ActivationTracker::instance().activeForm(), &window);
    EXPECT_EQ(window.Day.Label8->Caption(), "2024/3/14");
    // ... and a day selected meanwhile does not move the question.
    window.Picture1_Click(cellOf(window, 17));
    clickOn(window.Choices.Command6(0));
    EXPECT_EQ(tableRows().last(), "6|2024-03-14 00:00:00|06:30|D5|Null|");
    EXPECT_FALSE(window.Choices.Frame4->isVisible());
    EXPECT_TRUE(window.Month.Combo2->isEnabled());
    EXPECT_EQ(window.Day.Label8->Caption(), "2024/3/14");
    EXPECT_EQ(listedRows(window).size(), 1);   // the exception; the 14th's 06:30 is cancelled
    EXPECT_TRUE(listedRows(window).first().startsWith("6|06:30|"));
}

TEST_F(SchedulerEditorTest, TheDeleteQuestionIsCancelledByItsButtonOrEscape)
{
    addRow(5, "2024-03-01", "06:30", "T", "Day");
    Form4 &window = openOn(14);
    const std::function<void()> cancels[] = {
        [&] { clickOn(window.Choices.Cancel); },
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        pickRow(window, 5);
        clickOn(window.Day.Command5);
        ASSERT_TRUE(window.Choices.Frame4->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), window.Choices.Cancel);
        cancel();
        EXPECT_FALSE(window.Choices.Frame4->isVisible());
        EXPECT_TRUE(window.Month.Combo2->isEnabled());
        window.Command6_Click(0);   // no question open: nothing
    }
    EXPECT_EQ(tableRows(), QStringList{"5|2024-03-01 00:00:00|06:30|T|Day|"});
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(SchedulerEditorTest, OnceOnlyAndExceptionRowsAreDeletedAtOnce)
{
    addRow(5, "2024-03-15", "09:00", "T", "Null");
    addRow(6, "2024-03-01", "10:00", "L", "Day");
    addRow(7, "2024-03-15", "", "D6", "Null");
    Form4 &window = openOn(15);
    pickRow(window, 7);
    window.Command5_Click();
    EXPECT_FALSE(window.Choices.Frame4->isVisible());
    pickRow(window, 5);
    window.Command5_Click();
    EXPECT_EQ(tableRows(), QStringList{"6|2024-03-01 00:00:00|10:00|L|Day|"});
    EXPECT_EQ(listedRows(window).size(), 1);
    EXPECT_EQ(entries(schedule::RunTodayEvent), QStringList{"6 10:00 L"});
    // On the title row nothing happens.
    window.Day.MSFlexGrid1->setRow(0);
    window.Command5_Click();
    EXPECT_EQ(tableRows().size(), 1);
    EXPECT_FALSE(window.Choices.Frame4->isVisible());
}

TEST_F(SchedulerEditorTest, DeleteChoicesOfADailyRow)
{
    const struct {
        int choice;
        QStringList rows;
    } cases[] = {
        {0, {"6|2024-03-01 00:00:00|10:00|L|Day|", "7|2024-03-10 00:00:00||D6|Null|",
             "9|2024-03-15 00:00:00|10:00|D6|Null|"}},
        {1, {}},
        {2, {"6|2024-03-01 00:00:00|10:00|L|Day|", "7|2024-03-10 00:00:00||D6|Null|",
             "9|2024-03-15 00:00:00|10:00|D6|W5|"}},
        {3, {"6|2024-03-01 00:00:00|10:00|L|Day|", "7|2024-03-10 00:00:00||D6|Null|",
             "9|2024-03-15 00:00:00|10:00|D6|M15|"}},
    };
    for (const auto &c : cases) {
        folder.exec(folder.eventDb(), "DELETE FROM schedule; DROP TABLE IF EXISTS schedulenumber");
        addRow(6, "2024-03-01", "10:00", "L", "Day");
        addRow(7, "2024-03-10", "", "D6", "Null");
        Form4 &window = openOn(15);
        // The exception carries the row's time, not that of the editor's
        // last OK; the number of the row that OK added (8) is not handed
        // out again.
        window.Command3_Click();
        enter(window, "07:45", 0, 0);
        folder.exec(folder.eventDb(), "DELETE FROM schedule WHERE event = 'T'");
        window.reloadmon();
        window.Picture1_Click(window.SelCell);

        pickRow(window, 6);
        window.Command5_Click();
        korva::Frame *choices = window.Choices.Frame4;
        ASSERT_TRUE(choices->isVisible()) << c.choice;
        EXPECT_EQ(choices->Left(), (window.Width() - choices->Width()) / 2);
        window.Command6_Click(c.choice);
        EXPECT_FALSE(choices->isVisible());
        EXPECT_EQ(tableRows(), c.rows) << c.choice;
        // The day panel and today's run list follow at once.
        EXPECT_EQ(entries(schedule::RunTodayEvent), c.choice == 1 ? QStringList() : QStringList({"-1", "9 10:00 D6"}))
            << c.choice;
        korva::forms().reset();
        QApplication::processEvents();
    }
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(SchedulerEditorTest, TimeBoxesTakeOnlyWhatTheRulesAllow)
{
    Form4 &window = openOn(15);
    window.Command3_Click();
    korva::TextBox *box = window.Edit.Text1;
    box->setText("09:30");
    typeTime(box, "1");   // c1 is 9: dropped, c0 selected
    EXPECT_EQ(box->Text(), "09:30");
    EXPECT_EQ(box->SelText(), "0");
    box->setSelStart(5);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->Text(), "09:30");
    EXPECT_EQ(box->SelStart(), 4);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(box->Text(), "09:30");
    QGuiApplication::clipboard()->setText("23:59");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->Text(), "09:30");
    // A press just before the colon moves on to the minutes.
    box->setSelStart(2);
    box->onMouseDown(korva::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(box->SelStart(), 3);
    EXPECT_EQ(box->SelText(), "3");
    QTest::keyClick(box, '5');
    EXPECT_EQ(box->Text(), "09:50");
}

TEST_F(SchedulerEditorTest, TitleBarsSnapThePanelsAndDockThemToTheEdges)
{
    Form4 &window = openOn(15);
    korva::Frame *day = window.Day.Frame1;      // 1200, 3360, 9000 x 5055
    korva::Frame *editor = window.Edit.Frame2;  // 5895 x 2535
    korva::PictureBox *editorBar = window.Picture5(2);
    window.Command3_Click();
    // Drags the editor by its bar so that its Left would become `left`.
    // One step of the pointer, then one in which the panel has caught up
    // with it.
    const auto dragEditor = [&](double left, double top, int button = korva::vbLeftButton) {
        editorBar->onMouseDown(button, 0, 100, 100);
        editorBar->onMouseMove(button, 0, float(100 + left - editor->Left()), float(100 + top - editor->Top()));
        editorBar->onMouseMove(button, 0, 100, 100);
    };
    day->Move(7000, 3360);
    const double besideDay = day->Left() - editor->Width();
    const struct {
        const char *what;
        double left;
        bool dayShown;
        double expected;
    } cases[] = {
        {"9 px left of the day panel: against it", besideDay - 135, true, besideDay},
        {"9 px into it: against it", besideDay + 135, true, besideDay},
        {"10 px away: free", besideDay - 150, true, besideDay - 150},
        {"the day panel hidden: free", besideDay - 135, false, besideDay - 135},
    };
    for (const auto &c : cases) {
        day->setVisible(c.dayShown);
        editor->Move(4000, 3000);
        dragEditor(c.left, 3000);
        EXPECT_EQ(editor->Left(), c.expected) << c.what;
    }

    // The window's right edge docks it; a wider window takes it along; a
    // drag away frees it again.
    day->hide();
    const double right = window.ScaleWidth() - editor->Width();
    dragEditor(right - 135, 3000);
    EXPECT_EQ(editor->Left(), right);
    EXPECT_TRUE(window.panels.dock(Form4::Editor).Right);
    window.resize(window.width() + 100, window.height());
    QApplication::processEvents();
    EXPECT_EQ(editor->Left(), window.ScaleWidth() - editor->Width());
    dragEditor(3000, 3000);
    EXPECT_FALSE(window.panels.dock(Form4::Editor).Right);
    // Two buttons at once do nothing.
    dragEditor(500, 500, korva::vbLeftButton | korva::vbRightButton);
    EXPECT_EQ(editor->Left(), 3000);

    // A window narrower than a panel: Left 0, unless docked right; a left
    // dock as well wins.
    window.resize(300, window.height());
    QApplication::processEvents();
    EXPECT_EQ(editor->Left(), 0);
    window.panels.dock(Form4::Editor).Right = true;
    window.ReWindow();
    EXPECT_LT(editor->Left(), 0);
    window.panels.dock(Form4::Editor).Left = true;
    window.ReWindow();
    EXPECT_EQ(editor->Left(), 0);

    // The body moves the day panel freely, its docks untouched.
    day->show();
    day->Move(1200, 600);
    day->onMouseDown(korva::vbLeftButton, 0, 300, 300);
    day->onMouseMove(korva::vbLeftButton, 0, 330, 345);
    EXPECT_EQ(day->Left(), 1230);
    EXPECT_EQ(day->Top(), 645);
}

TEST_F(SchedulerEditorTest, ResizeScalesTheMonthButNotThePanels)
{
    Form4 &window = openOn(15);
    // At the design size the heights come out 8445 / 8400 of their design.
    const double fy = 8445.0 / 8400;
    EXPECT_NEAR(window.Month.Picture1(7)->Top(), 2640 * fy, 8);
    EXPECT_NEAR(window.Month.Picture1(7)->Height(), 1095 * fy, 8);
    EXPECT_NEAR(window.Month.Label2->FontSize(), window.Month.Label2->Height() / 28, 0.01);
    EXPECT_NEAR(window.Month.Label2->FontSize(), 39.3, 0.3);

    window.resize(window.width() * 2, window.height() * 2);
    QApplication::processEvents();
    const double fx2 = window.ScaleWidth() / 11115;
    const double fy2 = window.ScaleHeight() / 8400;
    EXPECT_NEAR(window.Month.Picture1(7)->Left(), 120 * fx2, 8);
    EXPECT_NEAR(window.Month.Picture1(7)->Width(), 1575 * fx2, 8);
    EXPECT_NEAR(window.Month.Picture1(7)->Top(), 2640 * fy2, 8);
    EXPECT_NEAR(window.Month.Combo2->Left(), 9480 * fx2, 8);
    EXPECT_NEAR(window.Month.Label10->Top(), 8040 * fy2, 8);
    EXPECT_NEAR(window.Month.Label2->Width(), 10935 * fx2, 8);
    EXPECT_EQ(window.Day.Frame1->Width(), 9000);
    EXPECT_GT(window.Month.IconSize, 24);

    // Minimised, nothing is scaled.
    const double left = window.Month.Picture1(8)->Left();
    window.setState(korva::FormState::Minimized);
    window.resize(200, 150);
    QApplication::processEvents();
    if (window.state() == korva::FormState::Minimized) {
        EXPECT_EQ(window.Month.Picture1(8)->Left(), left);
    }
}
