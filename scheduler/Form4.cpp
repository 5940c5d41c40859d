#include "scheduler/Form4.h"

#include "core/ErrorLine.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "scheduler/ScheduleExpansion.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FormRegistry.h"

namespace {

QString dayText(qint16 year, qint16 month, qint16 day)
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
}

} // namespace

Form4::Form4()
    : korva::Form(Number)
{
    language::registerWindowTexts(Number, [] { korva::form<Form4>().applyTexts(); });
}

void Form4::onLoad()
{
    // Every step goes on after a failing one.
    korva::resumeNext([] { korva::forms().setFormOpen(Number, true); });
    korva::resumeNext([] { language::SetLanguageText(Number); });
    korva::resumeNext([this] { Store.setDatabaseName(schedule::ScheduleStore::programFile()); });
    korva::resumeNext([this] {
        const QDate today = korva::Clock::today();
        ShowYear = qint16(today.year());
        ShowMonth = qint16(today.month());
    });
    korva::resumeNext([this] { reloadmon(); });
}

void Form4::onUnload(bool &)
{
    korva::forms().setFormOpen(Number, false);
}

void Form4::applyTexts()
{
    const auto &row = language::LangText;
    for (int k = 0; k < int(language::NoteText.size()); ++k)
        language::NoteText[k] = row[84 + k];
    for (int k = 0; k < int(language::ReptText.size()); ++k)
        language::ReptText[k] = row[91 + k];
    language::NoReptStr = row[111];
    language::WeeklyText[0] = row[119];
    for (int k = 1; k < int(language::WeeklyText.size()); ++k)
        language::WeeklyText[k] = row[112 + k];
    language::MonthlyStr = row[120];
    language::TimeErrorStr = row[263];
}

qint16 Form4::Getfirstday(qint16 year, qint16 monthin)
{
    return schedule::Getfirstday(year, monthin, MonthLength);
}

void Form4::reloadmon()
{
    if (ShowMonth >= 1) {
        QString error;
        if (!Store.monthRows(ShowYear, ShowMonth, m_monthRows, &error))
            ErrorLine::addText(QStringLiteral("schedule of %1/%2 not read: %3").arg(ShowYear).arg(ShowMonth).arg(error));
    }
    if (!schedule::expandMonth(m_monthRows, ShowYear, ShowMonth, MonthSchedule)) {
        korva::MsgBox(QStringLiteral("DATA EVENT ERROR"), korva::vbOKOnly);
        return;
    }
    const QDate today = korva::Clock::today();
    ReNewTodayEvent(qint16(today.year()), qint16(today.month()), qint16(today.day()));
}

void Form4::ReNewTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday)
{
    QList<schedule::ScheduleRow> rows;
    QString error;
    if (!Store.dayRows(Inyear, Inmonth, Inday, rows, &error))
        ErrorLine::addText(QStringLiteral("schedule of %1 not read: %2").arg(dayText(Inyear, Inmonth, Inday), error));
    if (schedule::expandDay(rows, Inyear, Inmonth, Inday, schedule::TodayEvent))
        return;
    const QString overflow = QStringLiteral("Load todayschedule error! more then 100 event!");
    // Only a main window that is there gets the line: loading it here would
    // leave a hidden window painting for the rest of the run.
    if (auto *main = dynamic_cast<Form1 *>(korva::forms().loadedForm(Form1::Number)))
        main->Combo1->AddItem(overflow, 0);
    else
        ErrorLine::addText(overflow);
}

bool Form4::ReNewRunTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday)
{
    const QString day = dayText(Inyear, Inmonth, Inday);
    QList<schedule::ScheduleRow> rows;
    QString error;
    if (!Store.dayRows(Inyear, Inmonth, Inday, rows, &error)) {
        schedule::RunTodayEvent.count = 0;
        schedule::RunTodayDate = QDate();
        ErrorLine::addText(QStringLiteral("scheduled actions of %1 not read, none will run until they are: %2")
                               .arg(day, error));
        return false;
    }
    const int cut = schedule::expandRunDay(rows, Inyear, Inmonth, Inday, schedule::RunTodayEvent);
    schedule::RunTodayDate = QDate(Inyear, Inmonth, Inday);
    if (cut > 0)
        ErrorLine::addText(QStringLiteral("%1 holds %2 scheduled actions; only the first %3 will run")
                               .arg(day)
                               .arg(cut + schedule::MaxEntries)
                               .arg(schedule::MaxEntries));
    return true;
}

bool Form4::addschdeule(const QString &InDate, const QString &InTime, const QString &inevent, const QString &Inrept,
                        const QString &innote, QString *error)
{
    return Store.add({0, InDate, InTime, inevent, Inrept, innote}, error).has_value();
}
