// Form8's schedule pages: the month (scheduleshow.htm), the day with its
// delete buttons (scheduleevent.htm), and the adds and deletes the day page
// posts. The month is expanded by the scheduler's expansion into Form8's
// own lists; every load rebuilds today's run list, so a change made from a
// browser runs today.
#include "web/Form8.h"

#include "core/ErrorLine.h"
#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"
#include "scheduler/Form4.h"
#include "scheduler/ScheduleExpansion.h"
#include "scheduler/ScheduleTexts.h"
#include "web/ControlKeys.h"
#include "web/MonthTable.h"
#include "web/PostedText.h"
#include "web/SchedulePost.h"
#include "web/WebFiles.h"
#include "web/WebPictureNames.h"

#include <stdexcept>

namespace {

// toHtmlEscaped leaves the single quote alone, so it is escaped here too: the values go into
// single-quoted attributes such as value='...'.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

QString cell(const QString &value)
{
    return QStringLiteral("<td>") + escaped(value) + QStringLiteral("</td>");
}

// The choice indexes DeleteChoiceText for the button label. The code and number go unescaped into
// the delEvent call, so deleteButton(1, "DN", 7) calls delEvent("DN7").
QString deleteButton(int choice, const QString &code, qint32 munber)
{
    return QStringLiteral("<input type='button' value='") + escaped(language::DeleteChoiceText[std::size_t(choice)])
           + QStringLiteral("' onclick = 'delEvent(\"") + code + QString::number(munber) + QStringLiteral("\");' >");
}

// One row per loaded entry that is not cancelled: number, time, action,
// repetition and next start, then the delete buttons: one ("delete") for a
// once-only entry, four (all, this date, this weekday, this day of the
// month) for any other.
QString dayRows(const schedule::ScheduleDay &list)
{
    QString rows;
    // The count is capped at MaxEntries so a count above the array's size never reads past the
    // entries.
    const int loaded = qMin<int>(list.count, schedule::MaxEntries);
    for (int i = 0; i < loaded; ++i) {
        const schedule::ScheduleRow &e = list.entry[std::size_t(i)];
        // A munber of -1 marks a cancelled entry, which gets no row.
        if (e.munber == -1)
            continue;
        rows += QStringLiteral("<tr>") + cell(QString::number(e.munber)) + cell(e.time)
                + cell(DataCenter::GetActionText(e.event)) + cell(DataCenter::GetReptText(e.rept))
                + cell(DataCenter::GetNoteText(e.note)) + QStringLiteral("<td>");
        // A once-only entry gets only the "this date" label (choice 1), but it is sent with the
        // code DA, the same code as the "all" button of a repeating entry.
        if (e.rept.startsWith(u'N'))
            rows += deleteButton(1, QStringLiteral("DA"), e.munber);
        else
            rows += deleteButton(0, QStringLiteral("DA"), e.munber) + deleteButton(1, QStringLiteral("DN"), e.munber)
                    + deleteButton(2, QStringLiteral("DW"), e.munber) + deleteButton(3, QStringLiteral("DM"), e.munber);
        rows += QStringLiteral("</td></tr>");
    }
    return rows;
}

// Makes the change the day page posted (`text`, the post after "T2=",
// its field K the control password's proof): the answer, and why when it
// is refused or fails.
CommandAnswer makeChange(schedule::ScheduleStore &store, const SchedulePost::Change &change, const QString &text,
                         QString &why)
{
    // A post that was refused when it was read is answered before any password check or write to
    // the store.
    switch (change.refused) {
    case SchedulePost::Change::Refused::No: break;
    case SchedulePost::Change::Refused::Value: why = change.refusal; return CommandAnswer::BadValue;
    case SchedulePost::Change::Refused::Restart: why = change.refusal; return CommandAnswer::BadRestart;
    }
    // Only a change that shuts down needs the proof in field K. Every other change skips the
    // control password.
    if (change.shutsDown) {
        switch (ControlKeys::take(PostedText::laterField(text, u"K"), 0)) {
        case ControlKeys::Proof::Valid: break;
        case ControlKeys::Proof::Stale:
            why = QStringLiteral("the page's key was used before or ran out");
            return CommandAnswer::StalePage;
        case ControlKeys::Proof::Wrong:
            why = QStringLiteral("a shutdown needs the control password");
            return CommandAnswer::WrongPassword;
        case ControlKeys::Proof::NoPassword:
            why = QStringLiteral("no usable control password is set");
            return CommandAnswer::NoControlPassword;
        }
    }
    // A delete removes the row together with its exceptions. An add counts as done when the store
    // returns a value.
    if (change.deleteRow ? store.removeWithExceptions(*change.deleteRow, &why) : store.add(change.add, &why).has_value()) {
        // Cleared on success so the caller logs nothing.
        why.clear();
        if (change.deleteRow)
            return CommandAnswer::Deleted;
        // An added event whose code starts with 'D' is answered as an exception, not as an
        // addition.
        return change.add.event.startsWith(u'D') ? CommandAnswer::Excepted : CommandAnswer::Added;
    }
    if (why.isEmpty())
        why = QStringLiteral("the schedule table was not changed");
    // A failed change is told apart by whether the store found its row gone.
    return store.rowGone() ? CommandAnswer::RowGone : CommandAnswer::NotWritten;
}

} // namespace

// For a month below 1 nothing is read, and the rows read last in m_scheduleRows are expanded
// again.
void Form8::reloadmon(qint16 year, qint16 month)
{
    if (month >= 1) {
        QString error;
        if (!Data3.monthRows(year, month, m_scheduleRows, &error))
            throw std::runtime_error(QStringLiteral("schedule of %1/%2 not read: %3").arg(year).arg(month).arg(error).toStdString());
    }
    // A failed expansion is only logged. The page is still written, without that month's pictures.
    if (!schedule::expandMonth(m_scheduleRows, year, month, WebScheduleDay))
        ErrorLine::addText(QStringLiteral("DATA EVENT ERROR: %1/%2 has a day of more than %3 scheduled actions; the web "
                                          "schedule shows that month without pictures")
                               .arg(year)
                               .arg(month)
                               .arg(schedule::MaxEntries));
    // Today's run list is rebuilt on every load, even when the loaded month is another one.
    const QDate today = korva::Clock::today();
    korva::form<Form4>().ReNewRunTodayEvent(qint16(today.year()), qint16(today.month()), qint16(today.day()));
}

void Form8::ScheduleMonthPost(const QString &text)
{
    const PostedText::Month m = PostedText::month(text);
    MakeScheduleShowPage(qint16(m.year), qint16(m.month));
}

void Form8::MakeScheduleShowPage(qint16 year, qint16 month)
{
    reloadmon(year, month);
    MonthTable::writePage(QStringLiteral("srcscheduleshow.htm"), QStringLiteral("<%ScheduleTable%>"),
                          QStringLiteral("scheduleshow.htm"), year, month, [this](int d) {
                              // d is the day of the month from 1, so day d reads WebScheduleDay[d
                              // - 1].
                              return MonthTable::pictureGroups(WebScheduleDay[std::size_t(d - 1)].flags, {3, 6, 8}, [](int k) {
                                  return MonthTable::picture(QString::fromLatin1(WebPictureNames::ActionPictures[std::size_t(k)]),
                                                             WebPictureNames::ActionPictureSize,
                                                             language::ActionText[std::size_t(k)]);
                              });
                          });
}

void Form8::MakeeventPage(const QString &text)
{
    const PostedText::Day d = PostedText::day(text);
    reloadmon(qint16(d.year), qint16(d.month));
    MakeEventPage1(qint16(d.year), qint16(d.month), qint16(d.day));
}

void Form8::MakeTodayEventPage()
{
    const QDate today = korva::Clock::today();
    reloadmon(qint16(today.year()), qint16(today.month()));
    MakeEventPage1(qint16(today.year()), qint16(today.month()), qint16(today.day()));
}

// The change is made first and the month is reloaded after it, so the day page written last shows
// the result. The answer is returned even when the change was refused or failed.
CommandAnswer Form8::AddEventPage(const QString &text)
{
    const QStringList fields = PostedText::tenFields(text);
    const PostedText::Day d = PostedText::existingDate(fields[0], fields[1], fields[2]);
    const SchedulePost::Change change =
        SchedulePost::read(fields, d.year, d.month, d.day, DataCenter::settings().UPSShuntDownDelay);
    QString why;
    const CommandAnswer answer = makeChange(Data3, change, text, why);
    if (!why.isEmpty())
        ErrorLine::addText(QStringLiteral("web schedule: %1/%2/%3 %4 not done: %5")
                               .arg(d.year)
                               .arg(d.month)
                               .arg(d.day)
                               .arg(fields[5], why));
    reloadmon(qint16(d.year), qint16(d.month));
    MakeEventPage1(qint16(d.year), qint16(d.month), qint16(d.day));
    return answer;
}

void Form8::MakeEventPage1(qint16 year, qint16 month, qint16 day)
{
    QString page = WebSever::ReadTextFile(WebSever::WebFilePath(QStringLiteral("srcscheduleevent.htm")));
    // Year and month both 0 stand for today's page.
    if (year == 0 && month == 0) {
        const QDate today = korva::Clock::today();
        year = qint16(today.year());
        month = qint16(today.month());
        day = qint16(today.day());
    }
    // A day outside 1 to the number of day lists throws: 0 or 32 has no list.
    if (day < 1 || day > int(WebScheduleDay.size()))
        throw std::invalid_argument("no day list for day " + std::to_string(day));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventYear%>"), QString::number(year));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventMonth%>"), QString::number(month));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventDay%>"), QString::number(day));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETscheduleevent%>"), dayRows(WebScheduleDay[std::size_t(day - 1)]));
    WebSever::WriteWebFile(QStringLiteral("scheduleevent.htm"), (page + QStringLiteral("\r\n\r\n")).toUtf8());
}
