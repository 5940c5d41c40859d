// Form8's event-log pages: the month with one picture per event type and
// day (eventselect.htm), one day's events of the asked types
// (eventdata.htm), and the five latest events of the status page (tags
// Event1-5 and EventTime1-5). A day runs from its midnight up to the next
// one. Rows without a date or of no known type are on no page.
#include "web/Form8.h"

#include "core/CoreTexts.h"
#include "platform/db/Database.h"
#include "platform/db/DbDate.h"
#include "platform/db/Recordset.h"
#include "web/MonthTable.h"
#include "web/PostedText.h"
#include "web/WebFiles.h"
#include "web/WebPictureNames.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int Types = 12;

// Every field of the events, or each day of the month (its number) and
// type that has events, once.
const QString AllFields = QStringLiteral("Select * From [allevent]");
const QString DaysAndTypes =
    QStringLiteral("Select Distinct CAST(substr([DateANDTime], 9, 2) AS INTEGER) AS [day], [type] From [allevent]");

// The newest events of a known type first, a few at a time, from the row
// before rowid ?1 on: the status page reads only the rows it shows.
const QString NewestEvents = QStringLiteral("Select rowid, [DateANDTime], [type] From [allevent]"
                                            " Where [type] Between 1 And 12 And rowid < ?1 Order By rowid Desc Limit 8");

std::unique_ptr<korva::Recordset> openEvents(const QString &source, const QVariantList &params)
{
    QString error;
    const korva::Database db = korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")), &error);
    std::unique_ptr<korva::Recordset> rows = db.isOpen() ? db.openRecordset(source, params, &error) : nullptr;
    if (!rows || rows->fieldCount() < 2)
        throw std::runtime_error(("allevent: " + (rows ? QStringLiteral("fields missing") : error)).toStdString());
    return rows;
}

// The events from `from` up to `to` (to the end when `to` lies past the
// years a date can have), of the listed types when given, in table order.
std::unique_ptr<korva::Recordset> events(const QDate &from, const QDate &to, const QString &types = QString(),
                                         const QString &select = AllFields)
{
    QString source = select + QStringLiteral(" Where [DateANDTime] >= ?1");
    QVariantList params{from};
    if (to.year() <= 9999) {
        source += QStringLiteral(" And [DateANDTime] < ?2");
        params << to;
    }
    if (!types.isEmpty())
        source += QStringLiteral(" And [type] In (") + types + u')';
    return openEvents(source, params);
}

// A row's moment and type; false for a row without a date or of no known
// type, which no page lists.
bool readEvent(const korva::Recordset &rows, int row, korva::DbDate::Parts &when, int &type)
{
    const double moment = rows.numberAt(row, rows.fieldIndex(QStringLiteral("DateANDTime")));
    const double t = rows.numberAt(row, rows.fieldIndex(QStringLiteral("type")));
    if (!std::isfinite(moment) || !(t >= 1 && t <= Types))
        return false;
    korva::DbDate::split(qint64(moment), when);
    type = int(std::nearbyint(t));
    return true;
}

} // namespace

void Form8::getFiveEvent()
{
    std::array<QString, FiveEvents> text;
    std::array<QString, FiveEvents> time;
    int found = 0;
    qint64 before = std::numeric_limits<qint64>::max();
    while (found < FiveEvents) {
        const std::unique_ptr<korva::Recordset> rows = openEvents(NewestEvents, {before});
        if (rows->recordCount() == 0)
            break;
        for (int row = 0; row < rows->recordCount() && found < FiveEvents; ++row) {
            before = rows->valueAt(row, 0).toLongLong();
            korva::DbDate::Parts when{};
            int type = 0;
            if (!readEvent(*rows, row, when, type))
                continue;
            text[std::size_t(found)] = DataCenter::EventTypeName(type);
            time[std::size_t(found)] = rows->textAt(row, rows->fieldIndex(QStringLiteral("DateANDTime")));
            ++found;
        }
    }
    if (found == 0)
        return;   // no event to show: the entries keep what they held
    FiveEventText = text;
    FiveEventTime = time;
}

void Form8::EventMonthPost(const QString &text)
{
    const PostedText::Month m = PostedText::month(text);
    MakeEventSelectPage(qint16(m.year), qint16(m.month));
}

void Form8::MakeEventSelectPage(qint16 year, qint16 month)
{
    reloadmon1(year, month);
    MonthTable::writePage(QStringLiteral("srceventselect.htm"), QStringLiteral("<%EventTable%>"),
                          QStringLiteral("eventselect.htm"), year, month, [this](int d) {
                              return MonthTable::pictureGroups(EventDayFlags[std::size_t(d - 1)], {4, 8, 12}, [](int k) {
                                  return MonthTable::picture(QStringLiteral("ev%1.jpg").arg(k + 1),
                                                             WebPictureNames::EventPictureSize, DataCenter::EventTypeName(k + 1));
                              });
                          });
}

void Form8::reloadmon1(qint16 year, qint16 month)
{
    for (auto &day : EventDayFlags)
        day.fill(false);
    if (month < 1 || month > 12)
        return;
    // Each day's types once: a month can hold tens of thousands of events.
    const QDate first(year, month, 1);
    const std::unique_ptr<korva::Recordset> days = events(first, first.addMonths(1), QString(), DaysAndTypes);
    for (int row = 0; row < days->recordCount(); ++row) {
        const double day = days->numberAt(row, 0);
        const double type = days->numberAt(row, 1);
        if (day >= 1 && day <= 31 && type >= 1 && type <= Types)
            EventDayFlags[std::size_t(day - 1)][std::size_t(type - 1)] = true;
    }
}

void Form8::QueryEventDay(const QString &text)
{
    const PostedText::Day posted = PostedText::dayAnd(text, "the type mask");
    const int mask = PostedText::number(posted.rest, "the type mask");
    // 999 is no type: the list is never empty.
    QString types = QStringLiteral("999");
    for (int k = 0; k < Types; ++k)
        if (mask & (1 << k))
            types += u',' + QString::number(k + 1);

    QString page = WebSever::ReadTextFile(WebSever::WebFilePath(QStringLiteral("srceventdata.htm")));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventYear%>"), QString::number(posted.year));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventMonth%>"), QString::number(posted.month));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventDay%>"), QString::number(posted.day));
    const QString crlf = QStringLiteral("\r\n");
    QString lines = page + crlf + crlf;
    int listed = 0;
    const QDate day(posted.year, posted.month, posted.day);
    const std::unique_ptr<korva::Recordset> rows = events(day, day.addDays(1), types);
    for (int row = 0; row < rows->recordCount(); ++row) {
        korva::DbDate::Parts w{};
        int type = 0;
        if (!readEvent(*rows, row, w, type))
            continue;
        lines += QString::asprintf("<tr><td>%04d/%02d/%02d %02d:%02d:%02d</td><td>", w.year, w.month, w.day, w.hour,
                                   w.minute, w.second)
                 + DataCenter::EventTypeName(type).toHtmlEscaped() + QStringLiteral("</td></tr>") + crlf;
        ++listed;
    }
    if (listed == 0)
        lines += noDataCell() + crlf;
    lines += QStringLiteral("</table></body></html>") + crlf + crlf;
    WebSever::WriteWebFile(QStringLiteral("eventdata.htm"), lines.toUtf8());
}
