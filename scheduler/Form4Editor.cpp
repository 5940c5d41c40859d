// Form4's action editor and delete choices: New, Edit, OK, Cancel, Delete
// and the four choices for a repeating row.
#include "scheduler/Form4.h"

#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "scheduler/EditorRules.h"
#include "scheduler/ScheduleCodes.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/VbRuntime.h"
#include "platform/forms/EventGuard.h"

#include <utility>

namespace {

// The UPS shutdown delay setting. The editor adds it to a restart code's minutes before turning
// them into a day offset, and restartMinutes takes it as well.
int upsDelay()
{
    return DataCenter::settings().UPSShuntDownDelay;
}

// A day as a row's date, "2024/3/15".
QString rowDate(const QDate &day)
{
    return QStringLiteral("%1/%2/%3").arg(day.year()).arg(day.month()).arg(day.day());
}

// Only actions R and B take a next start day and time in the editor: a note on OK, and Combo4 and
// Text2 on Edit.
bool isRestartAction(const QString &event)
{
    const int kind = schedule::actionIndex(event);
    return kind == schedule::ActionR || kind == schedule::ActionB;
}

} // namespace

QDate Form4::selectedDay() const
{
    return QDate(SelYear, SelMonth, SelDay);
}

QString Form4::selectedDate() const
{
    return rowDate(selectedDay());
}

// Returns nothing for the title row. A number no longer in the table makes afterChange list the
// selected day again before nothing is returned, so callers only need to return.
std::optional<schedule::ScheduleRow> Form4::currentRow()
{
    const std::optional<qint32> munber = Day.currentMunber();
    if (!munber)
        return std::nullopt;
    std::optional<schedule::ScheduleRow> row = Store.find(*munber);
    // Gone from the table since the day was listed: the list is read again.
    if (!row)
        afterChange(selectedDay());
    return row;
}

// When the day's month is shown, Picture1_Click on its cell sets the selection, colours and day
// list. Otherwise the selection fields are set here, and the cells keep their colours.
void Form4::afterChange(const QDate &day)
{
    reloadmon();
    if (day.year() == ShowYear && day.month() == ShowMonth) {
        Picture1_Click(Month.cellOf(day.day()));
    } else {
        // Another month is shown: its cells keep their colours, and the day
        // is listed from its own rows.
        reNewTable();
        SelYear = qint16(day.year());
        SelMonth = qint16(day.month());
        SelDay = qint16(day.day());
        // dayOfWeek gives 1 (Monday) to 7 (Sunday). Taking it mod 7 maps Sunday to 0 and keeps
        // Saturday at 6, the class's 0-Sunday weekday.
        SelWeekday = qint16(day.dayOfWeek() % 7);
        ReNewTodayEvent(SelYear, SelMonth, SelDay);
        Day.list(schedule::TodayEvent, selectedDate());
        ReWindow();
    }
    // Today's run list is rebuilt after every change, whichever day was changed.
    const QDate today = korva::Clock::today();
    ReNewRunTodayEvent(qint16(today.year()), qint16(today.month()), qint16(today.day()));
}

void Form4::reportFailure(const QString &error)
{
    // The reason follows language text 271 after a blank line.
    korva::MsgBox(language::LangText[271] + QStringLiteral("\n\n") + error, korva::vbOKOnly | korva::vbExclamation);
}

// The action list goes back to its first item, and EditMode false makes OK append a row. The other
// editor fields keep whatever they last held.
void Form4::Command3_Click()
{
    Edit.Combo7->setListIndex(0);
    EditMode = false;
    Edit.Frame2->show();
}

// Loads the current row into the editor. Each step sits in resumeNext, so a setter that fails
// skips only its own step.
void Form4::Command4_Click()
{
    const std::optional<schedule::ScheduleRow> row = currentRow();
    // An exception row is no action to edit; it can be deleted.
    if (!row || schedule::actionIndex(row->event) == schedule::ExceptionIndex)
        return;
    // Every step goes on after a failing one.
    korva::resumeNext([&] { Edit.Text1->setText(row->time); });
    EditEvent = row->event;
    EditMunber = row->munber;
    EditRept = row->rept;
    OldNote = row->note;
    korva::resumeNext([&] {
        const int item = schedule::actionItemOf(row->event);
        if (item >= 0)
            Edit.Combo7->setListIndex(item);
    });
    korva::resumeNext([&] {
        if (!isRestartAction(row->event))
            return;
        // The day offset comes from the note's next start when the note has one. Otherwise the
        // last four characters of the code count as minutes: for "…2000" with a delay of 60, (2000
        // + 60) / 1440 = 1 selects offset item 1.
        if (const std::optional<schedule::NextStart> next = schedule::nextStartOf(row->note)) {
            Edit.Combo4->setListIndex(next->dayOffset);
            Edit.Text2->setText(next->time);
        } else {
            const qint32 minutes = korva::vb::CLng(korva::vb::Val(korva::vb::Right(row->event, 4)));
            Edit.Combo4->setListIndex((minutes + upsDelay()) / 1440);
        }
    });
    korva::resumeNext([&] {
        const int item = schedule::reptItemOf(row->rept);
        if (item >= 0)
            Edit.Combo3->setListIndex(item);
    });
    // Set only after loading, so OK changes row EditMunber rather than appending.
    EditMode = true;
    Edit.Frame2->show();
}

// The date is always the selected day, not the shown month. When no action item is chosen (index
// -1), EditEvent keeps its previous code. A non-restart action is written with an empty note.
void Form4::Command1_Click()
{
    EditDate = selectedDate();
    EditTime = Edit.Text1->Text();
    const int action = Edit.Combo7->ListIndex();
    if (action >= 0)
        EditEvent = schedule::actionCodeOf(action);
    EditRept = schedule::reptCodeOf(Edit.Combo3->ListIndex(), SelWeekday, SelDay);
    QString note;
    if (isRestartAction(EditEvent)) {
        const int offset = Edit.Combo4->ListIndex();
        const qint32 minutes = schedule::restartMinutes(EditTime, Edit.Text2->Text(), offset, upsDelay());
        // A restart outside MinRestartMinutes..MaxRestartMinutes shows TimeErrorStr and returns
        // with the editor still open.
        if (minutes < schedule::MinRestartMinutes || minutes > schedule::MaxRestartMinutes) {
            korva::MsgBox(language::TimeErrorStr, korva::vbOKOnly, QString());
            return;
        }
        // The code is rebuilt from the action's first letter and the computed minutes.
        EditEvent = schedule::restartCode(EditEvent[0], minutes);
        EditNote = schedule::nextStartNote(offset, Edit.Text2->Text());
        note = EditNote;
    }
    QString error;
    // When changing a row, the number inside the passed row is 0; the change is keyed by
    // EditMunber.
    const bool written = EditMode ? Store.change(EditMunber, {0, EditDate, EditTime, EditEvent, EditRept, note}, &error)
                                  : addschdeule(EditDate, EditTime, EditEvent, EditRept, note, &error);
    // On failure the editor stays open with its entries.
    if (!written) {
        reportFailure(error);
        return;
    }
    Edit.Frame2->hide();
    afterChange(selectedDay());
}

void Form4::Command2_Click()
{
    Edit.Frame2->hide();
}

// A rept starting with N, or an exception row, is removed at once. D, W and M rows store their
// number, time and day and open the choices. Any other rept, an empty one included, does nothing.
void Form4::Command5_Click()
{
    const std::optional<schedule::ScheduleRow> row = currentRow();
    if (!row)
        return;
    const QChar repetition = row->rept.isEmpty() ? QChar() : row->rept[0];
    if (repetition == u'N' || schedule::actionIndex(row->event) == schedule::ExceptionIndex) {
        QString error;
        if (!Store.remove(row->munber, &error)) {
            reportFailure(error);
            return;
        }
        afterChange(selectedDay());
    } else if (repetition == u'D' || repetition == u'W' || repetition == u'M') {
        DelMunber = row->munber;
        DelTime = row->time;
        DelDay = selectedDay();
        openChoices();
    }
}

// DelDay is read before closeChoices clears it, so a second click finds no question and returns.
// Index 1 deletes the row with its exceptions. The other indexes append an exception row: for row
// 17 the event is "D17", timed at DelTime on the asked day.
void Form4::Command6_Click(int Index)
{
    const QDate day = DelDay;
    if (!day.isValid())
        return;   // no question open
    closeChoices();
    EditDate = rowDate(day);
    const QString exception = QStringLiteral("D") + QString::number(DelMunber);
    QString error;
    bool written = false;
    if (Index == 1) {
        written = Store.removeWithExceptions(DelMunber, &error);
    } else {
        // Choices 2 and 3 are the weekly and monthly items of the
        // repetition list. The exception carries the time of the
        // occurrence it cancels.
        EditEvent = exception;
        // "Null" cancels only that occurrence. Indexes 2 and 3 take the repetition code from that
        // day's weekday and date.
        EditRept = Index == 0 ? QStringLiteral("Null")
                              : schedule::reptCodeOf(Index, qint16(day.dayOfWeek() % 7), qint16(day.day()));
        written = addschdeule(EditDate, DelTime, EditEvent, EditRept, QString(), &error);
    }
    // Written or not, the day asked on is shown as the table now has it.
    if (!written)
        reportFailure(error);
    // The day shown afterwards is the day asked on, not the current selection.
    afterChange(day);
}

void Form4::CancelChoice_Click()
{
    closeChoices();
}

// Centres the choices horizontally and disables each enabled direct child of the host except the
// panel, recording it. Controls already disabled are not recorded, so closing leaves them
// disabled. The scan runs only while nothing is held.
void Form4::openChoices()
{
    korva::Frame *choices = Choices.Frame4;
    choices->setLeft((Width() - choices->Width()) / 2);
    choices->show();
    choices->raise();
    if (m_held.isEmpty()) {
        for (QWidget *control : childHost()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control != choices && control->isEnabled()) {
                control->setEnabled(false);
                m_held.append(control);
            }
        }
    }
    Choices.Cancel->setFocus();
}

// Clearing DelDay marks no question as open. std::exchange empties the held list before
// re-enabling it, and QPointer skips controls destroyed meanwhile.
void Form4::closeChoices()
{
    Choices.Frame4->hide();
    DelDay = QDate();
    for (const QPointer<QWidget> &control : std::exchange(m_held, {})) {
        if (control)
            control->setEnabled(true);
    }
}
