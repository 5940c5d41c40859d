/*
 * Fills a calendar page template: writePage reads the template from the web folder, replaces the
 * year and month tags and the table tag, and writes the target page. dayCells lays day numbers out
 * in 42 cells, starting at the cell schedule::Getfirstday returns for day 1. html then walks those
 * cells row by row, colours today's cell and adds the caller's picture groups after each day
 * number.
 */
#include "web/MonthTable.h"

#include "platform/Clock.h"
#include "scheduler/MonthCalendar.h"
#include "web/WebFiles.h"

#include <QDate>
#include <array>

namespace MonthTable {

namespace {

// 6 rows of 7 cells; even a 31-day month whose day 1 falls in the last column fits (6 + 31 = 37
// cells).
constexpr int Cells = 42;

// The day number of each cell, 0 for an empty one; month 0 has no days.
std::array<int, Cells> dayCells(qint16 year, qint16 month)
{
    std::array<int, Cells> cells{};
    schedule::MonthLengths lengths{};
    // Getfirstday also fills lengths, indexed by month 1 to 12; the guard below keeps month 0, or
    // any other month outside 1 to 12, from indexing it and leaves every cell empty.
    const int first = schedule::Getfirstday(year, month, lengths);
    const int days = month >= 1 && month <= 12 ? lengths[std::size_t(month)] : 0;
    // Example: 28 days with first = 3 put days 1 to 28 in cells 3 to 30, leaving cells 0 to 2 and
    // 31 to 41 at 0.
    for (int i = 0; i < days; ++i)
        cells[std::size_t(first + i)] = i + 1;
    return cells;
}

QString html(qint16 year, qint16 month, const std::array<int, Cells> &cells,
             const std::function<QStringList(int day)> &groups)
{
    const QDate today = korva::Clock::today();
    QString table = QStringLiteral("\r\n");
    for (int row = 0; row < 6; ++row) {
        table += QStringLiteral("<tr>");
        for (int column = 0; column < 7; ++column) {
            const int d = cells[std::size_t(row * 7 + column)];
            if (d == 0) {
                table += QStringLiteral("<td></td>");
                continue;
            }
            // For the 0/0 request html gets today's year and month but only empty cells, so
            // nothing is highlighted.
            const bool isToday = today.year() == year && today.month() == month && today.day() == d;
            table += (isToday ? QStringLiteral("<td bgcolor=#99CCFF onclick = 'postdata(") : QStringLiteral("<td onclick = 'postdata("))
                     + QString::number(d) + QStringLiteral(");'>") + QString::number(d);
            // groups is called once for each day cell; an empty group still adds its "<br>".
            for (const QString &group : groups(d))
                table += QStringLiteral("<br>") + group;
            table += QStringLiteral("</td>");
        }
        table += QStringLiteral("</tr>\r\n");
    }
    return table;
}

} // namespace

void writePage(const QString &source, const QString &tableTag, const QString &target, qint16 year, qint16 month,
               const std::function<QStringList(int day)> &groups)
{
    QString page = WebSever::ReadTextFile(WebSever::WebFilePath(source));
    // The cells come from the year and month as posted, before 0/0 is replaced by today's below,
    // so that request gets an empty table under today's year and month.
    const std::array<int, Cells> cells = dayCells(year, month);
    if (year == 0 && month == 0) {
        year = qint16(korva::Clock::today().year());
        month = qint16(korva::Clock::today().month());
    }
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventYear%>"), QString::number(year));
    page = WebSever::ReplaceTag(page, QStringLiteral("<%GETEventMonth%>"), QString::number(month));
    page = WebSever::ReplaceTag(page, tableTag, html(year, month, cells, groups));
    WebSever::WritePage(target, page);
}

QString picture(const QString &file, int size, const QString &alt)
{
    // %2 appears twice and arg fills both with size; only alt is HTML-escaped.
    return QStringLiteral("<img border=0 src=%1 width=%2 height=%2 alt=\"%3\" >").arg(file).arg(size).arg(alt.toHtmlEscaped());
}

} // namespace MonthTable
