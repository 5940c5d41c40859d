#pragma once
// The month table of the web server's calendar pages (the event log and
// the schedule): six rows of seven cells, Sunday first. A day cell names
// its day in its click action (the page's postdata), shows the day number
// and then groups of pictures, each group after a "<br>"; today's cell has
// the highlight colour. Cells before the first and after the last day are
// empty.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <initializer_list>

namespace MonthTable {

// Writes the month page `target` from template `source` of the web folder:
// "<%GETEventYear%>" and "<%GETEventMonth%>" replaced by the year and month
// (today's for the year and month 0, whose table has no day), `tableTag` by
// the table text: CR LF, then each of the six rows "<tr>", its cells,
// "</tr>", CR LF. groups(d) gives the HTML of each picture group of day d.
void writePage(const QString &source, const QString &tableTag, const QString &target, qint16 year, qint16 month,
               const std::function<QStringList(int day)> &groups);

// The pictures of the set flags in groups: flags 0 to ends[0] - 1, then up
// to ends[1] - 1, and so on; picture(k) gives flag k's picture.
template <std::size_t N>
QStringList pictureGroups(const std::array<bool, N> &flags, std::initializer_list<int> ends,
                          const std::function<QString(int k)> &picture)
{
    QStringList groups;
    int k = 0;
    for (int end : ends) {
        QString group;
        for (; k < end; ++k)
            if (flags[std::size_t(k)])
                group += picture(k);
        groups << group;
    }
    return groups;
}

// "<img border=0 src=<file> width=<size> height=<size> alt="<alt>" >",
// the alt text HTML-escaped.
QString picture(const QString &file, int size, const QString &alt);

} // namespace MonthTable
