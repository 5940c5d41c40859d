/*
 * Runs the scheduler window. Its constructor builds the month grid, the action tip and the day,
 * editor and delete panels, wires their events to the window's handlers and registers its language
 * texts. Loading fills the year list, opens the schedule store, loads pictures and draws the
 * current month; choosing a year or month draws that one. Each draw reads the month's rows from
 * the store, expands them into MonthSchedule's per-day entries and renews today's events, then
 * paints the cells. Clicking a cell selects that day and lists it in the day panel; moving over an
 * icon in a cell shows the tip.
 */
#include "scheduler/Form4.h"

#include "core/ErrorLine.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "scheduler/EditorRules.h"
#include "scheduler/RunToday.h"
#include "scheduler/ScheduleExpansion.h"
#include "scheduler/ScheduleTexts.h"
#include "scheduler/SchedulePanel.h"
#include "scheduler/SchedulerPictures.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/StandardError.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LoadPicture.h"

#include <QLocale>

namespace {

// The year list holds ten years: four before the current one, the current one and five after it.
constexpr int YearsBefore = 4;
constexpr int YearsAfter = 5;
// The cell the activation clicks first: it holds a day in every month.
constexpr int MiddleCell = 20;

// Year, month and day joined by slashes without padding, for error lines.
QString dayText(qint16 year, qint16 month, qint16 day)
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
}

// Copies the first `count` texts of a fixed array, all of them by default; the action list passes
// ActionKinds to take fewer.
template <std::size_t N> QStringList listOf(const std::array<QString, N> &texts, std::size_t count = N)
{
    QStringList items;
    for (std::size_t k = 0; k < count; ++k)
        items << texts[k];
    return items;
}

} // namespace

Form4::Form4()
    : korva::Form(Number), Month(this), Tip(this), Day(this, Picture5, Picture4), Edit(this, Picture5, Picture4),
      Choices(this, Picture5), panels({korva::PanelSnap::snapDistance(korva::ScaleMode::Twips), true})
{
    setClientSize(DesignWidth, DesignHeight);
    setBackColor(Qt::black);

    // Each cell's handlers capture its array index, so one pair of handlers serves the whole grid.
    for (korva::PictureBox *cell : Month.Picture1) {
        const int i = cell->Index();
        cell->onClick = [this, i] { Picture1_Click(i); };
        cell->onMouseMove = [this, i](int, int, float x, float y) { Picture1_MouseMove(i, x, y); };
    }
    Month.Combo1->onClick = [this] { Combo1_Click(); };
    Month.Combo2->onClick = [this] { Combo2_Click(); };
    Day.Command3->onClick = [this] { Command3_Click(); };
    Day.Command4->onClick = [this] { Command4_Click(); };
    Day.Command5->onClick = [this] { Command5_Click(); };
    Edit.Command1->onClick = [this] { Command1_Click(); };
    Edit.Command2->onClick = [this] { Command2_Click(); };
    // The captured index is the button's array index, not its slot, so Command6_Click gets the
    // choice as the delete panel numbers it.
    for (korva::CommandButton *choice : Choices.Command6) {
        const int i = choice->Index();
        choice->onClick = [this, i] { Command6_Click(i); };
    }
    Choices.Cancel->onClick = [this] { CancelChoice_Click(); };
    wirePanels();
    // The pop-up floats over the panels too.
    Tip.Picture8->ZOrder(0);

    language::registerWindowTexts(Number, [] { korva::form<Form4>().applyTexts(); });
}

void Form4::applyTexts()
{
    const auto &row = language::LangText;
    Month.Label1(0)->setCaption(row[66]);
    // Label 0 takes row 66 and labels 1 to 6 take rows 60 to 65.
    for (int i = 1; i <= 6; ++i)
        Month.Label1(i)->setCaption(row[size_t(59 + i)]);
    Edit.applyTexts();
    // NoteText and ReptText are refilled before the captions and lists below read them;
    // Command6(0), (2) and (3) take their captions straight from ReptText.
    for (int k = 0; k < int(language::NoteText.size()); ++k)
        language::NoteText[size_t(k)] = row[size_t(84 + k)];
    for (int k = 0; k < int(language::ReptText.size()); ++k)
        language::ReptText[size_t(k)] = row[size_t(91 + k)];
    Choices.Command6(1)->setCaption(row[106]);
    Choices.Command6(0)->setCaption(language::ReptText[0]);
    Choices.Command6(2)->setCaption(language::ReptText[2]);
    Choices.Command6(3)->setCaption(language::ReptText[3]);
    Choices.Cancel->setCaption(row[83]);
    Choices.Label11->setCaption(row[102]);
    Day.Command3->setCaption(row[103]);
    Day.Command4->setCaption(row[104]);
    Day.Command5->setCaption(row[105]);
    // The month list starts with nothing chosen; the other three choose item 0, so the action
    // list's Click sets the next-start controls for that item.
    fillList(Month.Combo2, listOf(language::MonthText), -1);
    fillList(Edit.Combo4, listOf(language::NoteText), 0);
    fillList(Edit.Combo7, listOf(language::ActionText, schedule::ActionKinds), 0);
    fillList(Edit.Combo3, listOf(language::ReptText), 0);
    language::NoReptStr = row[111];
    language::WeeklyText[0] = row[119];
    // WeeklyText[0] comes from row 119, entries from 1 on from rows 113 on (112 + k).
    for (int k = 1; k < int(language::WeeklyText.size()); ++k)
        language::WeeklyText[size_t(k)] = row[size_t(112 + k)];
    language::MonthlyStr = row[120];
    setCaption(row[207]);
    language::TimeErrorStr = row[263];
}

// ------------------------------------------------------------ window events

void Form4::onLoad()
{
    // Every step goes on after a failing one.
    korva::resumeNext([] { korva::forms().setFormOpen(Number, true); });
    korva::resumeNext([] { language::SetLanguageText(Number); });
    korva::resumeNext([this] {
        const int year = korva::Clock::today().year();
        for (int y = year - YearsBefore; y <= year + YearsAfter; ++y)
            Month.Combo1->AddItem(QString::number(y));
    });
    // The store gets its file before the final step draws the month, which reads from it.
    korva::resumeNext([this] { Store.setDatabaseName(schedule::ScheduleStore::programFile()); });
    korva::resumeNext([this] { Month.loadIcons(); });
    korva::resumeNext([this] {
        TitleTexture = korva::LoadPicture(QString::fromLatin1(SchedulerPictures::PanelTitle));
        for (korva::PictureBox *bar : Picture5)
            SchedulePanel::paintTitleBar(bar, TitleTexture);
    });
    // The title strip's pixel width times TwipsPerPixel, so Picture7Width is in twips.
    korva::resumeNext([this] { Month.Picture7Width = SchedulerPictures::TitleStripSize.width() * korva::TwipsPerPixel; });
    korva::resumeNext([this] { Resizeinit(); });
    // ShowYear and ShowMonth must be set before the last step, which draws that month.
    korva::resumeNext([this] {
        const QDate today = korva::Clock::today();
        ShowYear = qint16(today.year());
        ShowMonth = qint16(today.month());
    });
    // The day grid starts with four columns; DayPanel::list sets five when it lists a day.
    korva::resumeNext([this] { Day.MSFlexGrid1->setCols(4); });
    korva::resumeNext([this] { renewdatetable(ShowYear, ShowMonth); });
}

void Form4::onActivate()
{
    // An open delete question keeps its day in the panel.
    if (!DelDay.isValid()) {
        // The first click recomputes TodayCell whenever today's month is shown; otherwise
        // TodayCell keeps its earlier value, and the second click selects that cell's day, or does
        // nothing on an empty cell.
        Picture1_Click(MiddleCell);
        Picture1_Click(TodayCell);
    }
    const QDate today = korva::Clock::today();
    Month.Label10->setCaption(QStringLiteral("Today is  ") + QLocale::system().toString(today, QLocale::ShortFormat));
    // The month list's items count from 0, so month ShowMonth is item ShowMonth - 1.
    Month.Combo2->setListIndex(ShowMonth - 1);
    Month.Combo1->setText(QString::number(today.year()));
}

void Form4::onUnload(bool &)
{
    closeChoices();
    Month.releaseIcons();
    korva::forms().setFormOpen(Number, false);
}

void Form4::Combo1_Click()
{
    // The year box's text goes through Val and CInt, so the number it starts with becomes
    // ShowYear.
    ShowYear = korva::vb::CInt(korva::vb::Val(Month.Combo1->Text()));
    renewdatetable(ShowYear, ShowMonth);
}

void Form4::Combo2_Click()
{
    // ListIndex counts from 0 and months from 1; with no item chosen (-1) ShowMonth becomes 0.
    ShowMonth = qint16(Month.Combo2->ListIndex() + 1);
    renewdatetable(ShowYear, ShowMonth);
}

// ------------------------------------------------------------ month lists

qint16 Form4::Getfirstday(qint16 year, qint16 monthin)
{
    return schedule::Getfirstday(year, monthin, MonthLength);
}

void Form4::reloadmon()
{
    // With ShowMonth 0 nothing is read and expansion works on the rows of the last read; a failed
    // read is only logged, and expansion goes on.
    if (ShowMonth >= 1) {
        QString error;
        if (!Store.monthRows(ShowYear, ShowMonth, m_monthRows, &error))
            ErrorLine::addText(QStringLiteral("schedule of %1/%2 not read: %3").arg(ShowYear).arg(ShowMonth).arg(error));
    }
    // On a failed expansion the message box shows and today's events are not renewed.
    if (!schedule::expandMonth(m_monthRows, ShowYear, ShowMonth, MonthSchedule)) {
        korva::MsgBox(QStringLiteral("DATA EVENT ERROR"), korva::vbOKOnly);
        return;
    }
    const QDate today = korva::Clock::today();
    // Today's events always come from the clock's date, whatever month is shown.
    ReNewTodayEvent(qint16(today.year()), qint16(today.month()), qint16(today.day()));
}

void Form4::ReNewTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday)
{
    QList<schedule::ScheduleRow> rows;
    QString error;
    if (!Store.dayRows(Inyear, Inmonth, Inday, rows, &error))
        ErrorLine::addText(QStringLiteral("schedule of %1 not read: %2").arg(dayText(Inyear, Inmonth, Inday), error));
    // When expandDay fails, the overflow line below is sent out instead.
    if (schedule::expandDay(rows, Inyear, Inmonth, Inday, schedule::TodayEvent))
        return;
    const QString overflow = QStringLiteral("Load todayschedule error! more then 100 event!");
    // Only a main window that is there gets the line: loading it here would
    // leave a hidden window painting for the rest of the run. Standard error
    // gets it once either way, as it gets every line of the message line.
    if (auto *main = dynamic_cast<Form1 *>(korva::forms().loadedForm(Form1::Number))) {
        main->Combo1->AddItem(overflow, 0);
        korva::StandardError::say(overflow);
    } else {
        ErrorLine::addText(overflow);
    }
}

bool Form4::ReNewRunTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday)
{
    return schedule::renewRunToday(Store, Inyear, Inmonth, Inday);
}

bool Form4::addschdeule(const QString &InDate, const QString &InTime, const QString &inevent, const QString &Inrept,
                        const QString &innote, QString *error)
{
    // The new row goes in with 0 as its first field; only whether the store returned a value is
    // reported.
    return Store.add({0, InDate, InTime, inevent, Inrept, innote}, error).has_value();
}

// ------------------------------------------------------------ month view

void Form4::renewdatetable(qint16 year, qint16 monthin)
{
    // reloadmon reads ShowYear and ShowMonth, not these arguments, so callers pass those two.
    reloadmon();
    const qint16 first = Getfirstday(year, monthin);
    Month.clearCells();
    // at() throws for a month number outside MonthLength, such as 0.
    const int days = MonthLength.at(size_t(monthin));
    for (int d = 1; d <= days; ++d) {
        // Days fill the cells one after another from the first day's cell: with the 1st in cell 3,
        // the 10th is in cell 12.
        const int c = first + d - 1;
        Month.CellDay[size_t(c)] = quint8(d);
        Month.paintCell(c, MonthSchedule[size_t(d - 1)].flags, false);
    }
    Month.setTitle(year, monthin);
}

void Form4::reNewTable()
{
    // Only cells holding a day are cleared and painted again, with the last argument true, where
    // the other painters pass false.
    for (int c = 0; c < MonthGrid::Cells; ++c) {
        const int d = Month.CellDay[size_t(c)];
        if (d == 0)
            continue;
        Month.Picture1(c)->Cls();
        Month.paintCell(c, MonthSchedule[size_t(d - 1)].flags, true);
    }
}

void Form4::Picture1_Click(int Index)
{
    // at() rejects an index outside CellDay; a click on an empty cell (day 0) changes nothing.
    const int d = Month.CellDay.at(size_t(Index));
    if (d == 0)
        return;
    SelCell = qint16(Index);
    const QDate today = korva::Clock::today();
    const bool todaysMonth = today.year() == ShowYear && today.month() == ShowMonth;
    // Every cell goes back to white, or TodayColour for today when today's month is shown;
    // TodayCell changes only when today is found.
    for (int i = 0; i < MonthGrid::Cells; ++i) {
        const bool isToday = todaysMonth && today.day() == Month.CellDay[size_t(i)];
        Month.Picture1(i)->setBackColor(isToday ? TodayColour : QColor(Qt::white));
        if (isToday)
            TodayCell = qint16(i);
    }
    // The selected colour goes on after the reset, so it also covers today's colour when today is
    // clicked.
    Month.Picture1(Index)->setBackColor(SelectedColour);
    // With the backgrounds set, the icons of every day cell are painted again.
    for (int i = 0; i < MonthGrid::Cells; ++i) {
        const int day = Month.CellDay[size_t(i)];
        if (day != 0)
            Month.paintCell(i, MonthSchedule[size_t(day - 1)].flags, false);
    }
    SelYear = ShowYear;
    SelMonth = ShowMonth;
    SelDay = qint16(d);
    // The remainder by Weekdays is the cell's column in its week row.
    SelWeekday = qint16(Index % MonthCells::Weekdays);
    Day.list(MonthSchedule[size_t(d - 1)], selectedDate());
    // The selected day's rows are expanded into schedule::TodayEvent for the shown month.
    ReNewTodayEvent(ShowYear, ShowMonth, SelDay);
    ReWindow();
}

void Form4::Picture1_MouseMove(int Index, float x, float y)
{
    const int d = Month.CellDay.at(size_t(Index));
    if (d == 0)
        return;
    const korva::PictureBox *cell = Month.Picture1(Index);
    const double width = cell->ScaleWidth();
    const int s = Month.IconSize;
    korva::PictureBox *tip = Tip.Picture8;
    // Outside the icon strip the tip is hidden and not moved.
    if (!MonthGrid::Block.inStrip(x, width, s)) {
        tip->hide();
        return;
    }
    // placeAt gives the icon slot under the pointer; the tip is filled only for an action kind set
    // on this day.
    const int k = MonthGrid::Block.placeAt(x, y, width, s);
    const bool shown = k >= 0 && k < schedule::ActionKinds && MonthSchedule[size_t(d - 1)].flags[size_t(k)];
    if (shown)
        Tip.fill(Month.ActionIcons[size_t(k)], DataCenter::GetActionText(schedule::actionCodeOf(k)));
    // The tip's place is worked out from the cell's position, the pointer and the tip's size, with
    // inner() as the area; it is moved even when it stays hidden.
    const QPointF at = MonthCells::tipPlace(QPointF(cell->Left(), cell->Top()), QPointF(x, y),
                                            QSizeF(tip->Width(), tip->Height()), inner());
    tip->Move(at.x(), at.y());
    tip->setVisible(shown);
}
