// The event-log calendar on a real event database: the month's cells and
// pictures, the hover tip, the day list, broken and overfull months, and
// the window's texts.
#include "EventCalendarFixture.h"

#include "history/EventCell.h"
#include "history/HistoryForms.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "platform/DateText.h"
#include "platform/forms/FormRegistry.h"

#include <QFile>
#include <QTest>

namespace {

// Another window of the program, to move the activation away and back.
class OtherWindow : public korva::Form
{
public:
    static constexpr int Number = 17;
    OtherWindow() : Form(Number) { setClientSize(3000, 2000); }
};

// A choice in a list as the user makes it.
void choose(korva::ComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

QDateTime at(int month, int day, int h, int m, int s)
{
    return QDateTime(QDate(2024, month, day), QTime(h, m, s));
}

class EventCalendarTest : public EventCalendarFixture
{
protected:
    // Rows in allevent order; 05-07 holds the twelve types, in an order
    // that is neither that of their times nor of their numbers.
    static constexpr int May7Types[12] = {5, 12, 1, 9, 3, 7, 11, 2, 8, 4, 10, 6};

    void addMay()
    {
        addEvent(at(4, 30, 23, 59, 59), 4);
        addEvent(at(5, 1, 0, 0, 0), 1);
        addEvent(at(6, 1, 0, 0, 0), 2);
        for (int i = 0; i < 12; ++i)
            addEvent(at(5, 7, 9, 30 - i, 0), May7Types[i]);
        addEvent(at(5, 20, 12, 0, 0), 12);
    }
    // The 05-07 rows as listed, for the types kept by `keep`.
    static QStringList may7Rows(const std::function<bool(int)> &keep = [](int) { return true; })
    {
        QStringList rows;
        for (int i = 0; i < 12; ++i) {
            const int type = May7Types[i];
            if (keep(type))
                rows << QStringLiteral("2024/5/7 09:%1:00|").arg(30 - i) + language::EventTypeName[size_t(type - 1)];
        }
        return rows;
    }
};

} // namespace

TEST_F(EventCalendarTest, MonthShowsEachDaysTypesAndToday)
{
    addMay();
    Form6 &calendar = openCalendar();
    EXPECT_EQ(calendar.ShowYear, 2024);
    EXPECT_EQ(calendar.ShowMonth, 5);
    EXPECT_EQ(calendar.Data1->recordSource(), EventMonth::query(2024, 5));
    // 1 May 2024 is a Wednesday: cell 3; the 31st is cell 33.
    EXPECT_EQ(calendar.DayOfCell[2], 0);
    EXPECT_EQ(calendar.DayOfCell[3], 1);
    EXPECT_EQ(calendar.DayOfCell[33], 31);
    EXPECT_EQ(calendar.DayOfCell[34], 0);
    EXPECT_EQ(calendar.IconSize, 19);

    for (int d = 1; d <= 31; ++d) {
        QList<int> expected;
        if (d == 1)
            expected = {1};   // its own event only, nothing of 1 June
        if (d == 7)
            expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        if (d == 20)
            expected = {12};  // the bottom-right place
        EXPECT_EQ(typesShown(calendar, cellOf(calendar, d)), expected) << "day " << d;
    }
    // Today white with its own colour; a cell without a day is all white.
    const auto colourOf = [&](int cell) { return calendar.Picture1(cell)->Image().pixelColor(5, 60); };
    EXPECT_EQ(colourOf(cellOf(calendar, 15)), Form6::TodayColour);
    EXPECT_EQ(colourOf(cellOf(calendar, 14)), QColor(Qt::white));
    const QImage empty = calendar.Picture1(0)->Image();
    QImage white(empty.size(), empty.format());
    white.fill(Qt::white);
    EXPECT_EQ(empty, white);

    EXPECT_EQ(calendar.Label2->Caption(), QStringLiteral("2024") + language::YearStr + language::MonthText[4]);
    EXPECT_EQ(calendar.Label10->Caption(), QStringLiteral("2024/5/15 10:00:00"));
    EXPECT_EQ(calendar.Combo1->ListCount(), 10);
    EXPECT_EQ(calendar.Combo1->List(0), QStringLiteral("2020"));
    EXPECT_EQ(calendar.Combo1->List(9), QStringLiteral("2029"));
    EXPECT_EQ(calendar.Combo1->Text(), QStringLiteral("2024"));
    EXPECT_EQ(calendar.Combo2->ListIndex(), 4);
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(EventCalendarTest, NeighbourMonthsKeepTheirOwnEvents)
{
    addMay();
    Form6 &calendar = openCalendar();
    choose(calendar.Combo2, 3);   // April: the 30th shows its 23:59:59 event
    EXPECT_EQ(calendar.ShowMonth, 4);
    EXPECT_EQ(typesShown(calendar, cellOf(calendar, 30)), QList<int>{4});
    EXPECT_EQ(typesShown(calendar, cellOf(calendar, 1)), QList<int>{});
    choose(calendar.Combo2, 5);   // June: the 1st shows its midnight event
    EXPECT_EQ(typesShown(calendar, cellOf(calendar, 1)), QList<int>{2});
    // Today is coloured only in its own month.
    EXPECT_EQ(calendar.Picture1(cellOf(calendar, 15))->Image().pixelColor(5, 60), QColor(Qt::white));
    choose(calendar.Combo1, 3);   // 2023
    EXPECT_EQ(calendar.ShowYear, 2023);
    EXPECT_EQ(calendar.Data1->recordSource(), EventMonth::query(2023, 6));
    EXPECT_EQ(calendar.Label2->Caption(), QStringLiteral("2023") + language::YearStr + language::MonthText[5]);
}

TEST_F(EventCalendarTest, TipNamesThePresentTypeUnderThePointer)
{
    addMay();
    addEvent(at(5, 4, 8, 0, 0), 4);
    Form6 &calendar = openCalendar();
    const int may20 = cellOf(calendar, 20);
    korva::PictureBox *cell = calendar.Picture1(may20);

    hover(calendar, may20, QPoint(95, 47));   // the type-12 place
    ASSERT_TRUE(calendar.Picture8->isVisible());
    EXPECT_EQ(calendar.Label6->Caption(), language::EventTypeName[11]);
    EXPECT_EQ(calendar.Picture9->Picture(), calendar.EventPicture[11]);
    EXPECT_EQ(calendar.Picture8->Left(), cell->Left() + 95 * 15 + 150);
    EXPECT_EQ(calendar.Picture8->Top(), cell->Top() + 47 * 15 + 150);

    hover(calendar, 0, QPoint(90, 10));       // a cell without a day: the tip stays
    EXPECT_TRUE(calendar.Picture8->isVisible());
    hover(calendar, may20, QPoint(38, 9));    // the empty place of type 1
    EXPECT_FALSE(calendar.Picture8->isVisible());
    hover(calendar, may20, QPoint(95, 47));
    hover(calendar, may20, QPoint(20, 47));   // left of the block
    EXPECT_FALSE(calendar.Picture8->isVisible());

    // Saturday 4 May is in the last column: the tip opens left of the pointer.
    const int may4 = cellOf(calendar, 4);
    hover(calendar, may4, QPoint(95, 9));
    ASSERT_TRUE(calendar.Picture8->isVisible());
    EXPECT_EQ(calendar.Label6->Caption(), language::EventTypeName[3]);
    EXPECT_EQ(calendar.Picture8->Left(), calendar.Picture1(may4)->Left() + 95 * 15 - 2295);
}

TEST_F(EventCalendarTest, DayClickListsTheTickedTypesInStoredOrder)
{
    addMay();
    addEvent(at(6, 4, 7, 45, 0), 3);
    Form6 &calendar = openCalendar();
    EventDayPanel &panel = calendar.DayPanel;
    EXPECT_FALSE(panel.Frame2->isVisible());

    const int may7 = cellOf(calendar, 7);
    click(calendar, may7);
    ASSERT_TRUE(panel.Frame2->isVisible());
    EXPECT_EQ(panel.Frame2->Caption(), QStringLiteral("2024/5/7"));
    EXPECT_EQ(panel.MSFlexGrid1->TextMatrix(0, 0), language::EventGridTitle[0]);
    EXPECT_EQ(panel.MSFlexGrid1->TextMatrix(0, 1), language::EventGridTitle[1]);
    EXPECT_EQ(panel.MSFlexGrid1->Cols(), 3);
    EXPECT_EQ(panel.MSFlexGrid1->Row(), 0);
    EXPECT_EQ(listedRows(calendar), may7Rows());
    EXPECT_EQ(calendar.SelectedCell, may7);
    EXPECT_EQ(calendar.Picture1(may7)->Image().pixelColor(5, 60), Form6::SelectedColour);

    // The boxes change the list only at OK.
    for (int i = 0; i < 6; ++i)
        panel.Check1(i)->setValue(0);
    EXPECT_EQ(listedRows(calendar).size(), 12);
    panel.Command2->click();
    EXPECT_EQ(listedRows(calendar), may7Rows([](int type) { return type > 6; }));
    panel.Command3->click();
    EXPECT_EQ(listedRows(calendar).size(), 6);
    panel.Command4->click();
    EXPECT_EQ(listedRows(calendar).size(), 6);
    panel.Command2->click();
    EXPECT_EQ(listedRows(calendar), QStringList());
    panel.Command3->click();
    panel.Command2->click();
    EXPECT_EQ(listedRows(calendar), may7Rows());

    // OK lists the cell, not the date: in June that cell holds the 4th.
    choose(calendar.Combo2, 5);
    EXPECT_TRUE(panel.Frame2->isVisible());
    EXPECT_EQ(listedRows(calendar).size(), 12);
    panel.Command2->click();
    EXPECT_EQ(panel.Frame2->Caption(), QStringLiteral("2024/6/4"));
    EXPECT_EQ(listedRows(calendar), QStringList{QStringLiteral("2024/6/4 07:45:00|") + language::EventTypeName[2]});

    // A cell without a day changes nothing; the close box hides the panel.
    click(calendar, 0);
    EXPECT_EQ(panel.Frame2->Caption(), QStringLiteral("2024/6/4"));
    EXPECT_EQ(calendar.SelectedCell, may7);
    QTest::mouseClick(panel.Picture2, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(panel.Frame2->isVisible());
}

TEST_F(EventCalendarTest, AFullDayLoadsAndAnOverfullDayIsCutAtTwoThousand)
{
    addEvents(QDate(2024, 5, 3), 2000, 3);
    addEvent(at(5, 10, 6, 0, 0), 6);
    Form6 &calendar = openCalendar();
    EXPECT_TRUE(boxes.entries().isEmpty());
    click(calendar, cellOf(calendar, 3));
    EXPECT_EQ(listedRows(calendar).size(), 2000);

    addEvent(at(5, 3, 23, 0, 0), 4);   // the 2001st
    addEvent(at(5, 3, 23, 0, 1), 5);   // and a further one of a type not seen yet
    calendar.reloadmon();
    calendar.renewdatetable(calendar.ShowYear, calendar.ShowMonth, Form6::NoCell);
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, EventMonth::ErrorText);
    EXPECT_EQ(boxes.entries()[0].buttons, korva::vbOKOnly);
    EXPECT_EQ(boxes.entries()[0].title, QCoreApplication::applicationName());
    // Every day keeps its pictures; the full day its first 2000 events.
    EXPECT_EQ(typesShown(calendar, cellOf(calendar, 3)), QList<int>{3});
    EXPECT_EQ(typesShown(calendar, cellOf(calendar, 10)), QList<int>{6});
    click(calendar, cellOf(calendar, 3));
    const QStringList rows = listedRows(calendar);
    ASSERT_EQ(rows.size(), 2000);
    EXPECT_EQ(rows.last(), QStringLiteral("2024/5/3 08:33:19|") + language::EventTypeName[2]);
}

TEST_F(EventCalendarTest, RowsWithoutAKnownTypeOrADateAreLeftOut)
{
    addRows({
        {korva::dbDateTime(at(5, 8, 1, 0, 0)), 0},
        {korva::dbDateTime(at(5, 8, 2, 0, 0)), 13},
        {korva::dbDateTime(at(5, 8, 3, 0, 0)), 14},
        {korva::dbDateTime(at(5, 8, 4, 0, 0)), -3},
        {korva::dbDateTime(at(5, 8, 5, 0, 0)), QVariant()},
        {QStringLiteral("2024-05-xx 06:00:00"), 5},
        {korva::dbDateTime(at(5, 8, 0, 0, 0)), 2},
    });
    Form6 &calendar = openCalendar();
    EXPECT_TRUE(boxes.entries().isEmpty());
    EXPECT_EQ(typesShown(calendar, cellOf(calendar, 8)), QList<int>{2});
    click(calendar, cellOf(calendar, 8));
    // Midnight is written without its time.
    EXPECT_EQ(listedRows(calendar), QStringList{QStringLiteral("2024/5/8|") + language::EventTypeName[1]});
}

TEST_F(EventCalendarTest, UnreadableEventsShowOneMessageAndTheDaysOnly)
{
    addMay();
    const QString db = folder.eventDb();
    const auto renameTable = [this, db](const char *from, const char *to) {
        folder.exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
    };
    const struct {
        const char *what;
        std::function<void()> breakIt;
        std::function<void()> repair;
    } cases[] = {
        {"no table", [&] { renameTable("allevent", "kept"); }, [&] { renameTable("kept", "allevent"); }},
        {"no file", [&] { QFile::rename(db, db + ".kept"); }, [&] { QFile::rename(db + ".kept", db); }},
    };
    for (const auto &c : cases) {
        boxes.clear();
        c.breakIt();
        Form6 &calendar = openCalendar();
        EXPECT_EQ(boxes.prompts(), QStringList{EventMonth::ErrorText}) << c.what;
        EXPECT_EQ(calendar.DayOfCell[3], 1) << c.what;
        EXPECT_EQ(typesShown(calendar, cellOf(calendar, 7)), QList<int>{}) << c.what;
        // Still usable: a click lists nothing, a choice of month tries again.
        click(calendar, cellOf(calendar, 7));
        EXPECT_EQ(listedRows(calendar), QStringList()) << c.what;
        c.repair();
        choose(calendar.Combo2, 4);
        EXPECT_EQ(boxes.prompts().size(), 1) << c.what;
        EXPECT_EQ(typesShown(calendar, cellOf(calendar, 20)), QList<int>{12}) << c.what;
        korva::forms().reset();
        QCoreApplication::processEvents();
    }
}

TEST_F(EventCalendarTest, TextsFollowTheLanguageAndActivationReselectsTheMonth)
{
    Form6 &calendar = openCalendar();
    for (qint16 language : {1, 0}) {
        loadLanguage(language);
        language::SetLanguageText(Form6::Number);
        const auto &row = language::LangText;
        EXPECT_EQ(calendar.Label1(0)->Caption(), row[66]);
        EXPECT_EQ(calendar.Label1(1)->Caption(), row[60]);
        EXPECT_EQ(calendar.Label1(6)->Caption(), row[65]);
        EXPECT_EQ(calendar.Combo2->ListCount(), 12);
        EXPECT_EQ(calendar.Combo2->List(11), language::MonthText[11]);
        EXPECT_EQ(calendar.Combo2->ListIndex(), -1);
        EXPECT_EQ(calendar.DayPanel.Check1(11)->Caption(), language::EventTypeName[11]);
        EXPECT_EQ(calendar.DayPanel.Command2->Caption(), language::OKStr);
        EXPECT_EQ(calendar.DayPanel.Command3->Caption(), row[203]);
        EXPECT_EQ(calendar.DayPanel.Command4->Caption(), row[204]);
        EXPECT_EQ(calendar.Caption(), row[209]);
    }

    // Another year chosen; away to another window and back: the month list
    // names the month again, the year list the current year, the grid
    // keeps the year chosen.
    choose(calendar.Combo1, 1);
    EXPECT_EQ(calendar.ShowYear, 2021);
    korva::form<OtherWindow>().Show();
    calendar.Show();
    EXPECT_EQ(calendar.Combo2->ListIndex(), 4);
    EXPECT_EQ(calendar.Combo1->Text(), QStringLiteral("2024"));
    EXPECT_EQ(calendar.ShowYear, 2021);
    EXPECT_TRUE(calendar.Label2->Caption().startsWith(QStringLiteral("2021")));
    EXPECT_TRUE(boxes.entries().isEmpty());
}

TEST_F(EventCalendarTest, TheToolbarsFourthIconOpensItAndUnloadReleasesThePictures)
{
    history::registerForms();
    korva::Form &window = korva::forms().form(Form1::ToolbarForms[3]);
    auto *calendar = dynamic_cast<Form6 *>(&window);
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(korva::forms().FormOpen(Form6::Number));
    EXPECT_FALSE(calendar->EventPicture[0].isNull());
    EXPECT_FALSE(calendar->isVisible());
    ASSERT_TRUE(calendar->Unload());
    EXPECT_FALSE(korva::forms().FormOpen(Form6::Number));
    EXPECT_TRUE(calendar->EventPicture[0].isNull());
    EXPECT_TRUE(calendar->EventPicture[11].isNull());
}
