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

namespace {

int upsDelay()
{
    return DataCenter::settings().UPSShuntDownDelay;
}

bool isRestartAction(const QString &event)
{
    const int kind = schedule::actionIndex(event);
    return kind == schedule::ActionR || kind == schedule::ActionB;
}

} // namespace

QString Form4::selectedDate() const
{
    return QStringLiteral("%1/%2/%3").arg(SelYear).arg(SelMonth).arg(SelDay);
}

std::optional<schedule::ScheduleRow> Form4::currentRow()
{
    const std::optional<qint32> munber = Day.currentMunber();
    return munber ? Store.find(*munber) : std::nullopt;
}

void Form4::afterChange()
{
    reloadmon();
    Picture1_Click(SelCell);
    const QDate today = korva::Clock::today();
    ReNewRunTodayEvent(qint16(today.year()), qint16(today.month()), qint16(today.day()));
}

void Form4::reportFailure(const QString &error)
{
    korva::MsgBox(language::LangText[271] + QStringLiteral("\n\n") + error, korva::vbOKOnly | korva::vbExclamation);
}

void Form4::Command3_Click()
{
    Edit.Combo7->setListIndex(0);
    EditMode = false;
    Edit.Frame2->show();
}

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
    EditMode = true;
    Edit.Frame2->show();
}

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
        if (minutes < schedule::MinRestartMinutes || minutes > schedule::MaxRestartMinutes) {
            korva::MsgBox(language::TimeErrorStr, korva::vbOKOnly, QString());
            return;
        }
        EditEvent = schedule::restartCode(EditEvent[0], minutes);
        EditNote = schedule::nextStartNote(offset, Edit.Text2->Text());
        note = EditNote;
    }
    QString error;
    const bool written = EditMode ? Store.change(EditMunber, {0, EditDate, EditTime, EditEvent, EditRept, note}, &error)
                                  : addschdeule(EditDate, EditTime, EditEvent, EditRept, note, &error);
    if (!written) {
        reportFailure(error);
        return;
    }
    Edit.Frame2->hide();
    afterChange();
}

void Form4::Command2_Click()
{
    Edit.Frame2->hide();
}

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
        afterChange();
    } else if (repetition == u'D' || repetition == u'W' || repetition == u'M') {
        DelMunber = row->munber;
        korva::Frame *choices = Choices.Frame4;
        choices->setLeft((Width() - choices->Width()) / 2);
        choices->show();
    }
}

void Form4::Command6_Click(int Index)
{
    EditDate = selectedDate();
    const QString exception = QStringLiteral("D") + QString::number(DelMunber);
    QString error;
    bool written = false;
    if (Index == 1) {
        written = Store.removeWithExceptions(DelMunber, &error);
    } else {
        // Choices 2 and 3 are the weekly and monthly items of the
        // repetition list.
        EditEvent = exception;
        EditRept = Index == 0 ? QStringLiteral("Null") : schedule::reptCodeOf(Index, SelWeekday, SelDay);
        written = addschdeule(EditDate, EditTime, EditEvent, EditRept, QString(), &error);
    }
    if (!written) {
        reportFailure(error);
        return;
    }
    afterChange();
    Choices.Frame4->hide();
}
