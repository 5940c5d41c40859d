/*
 * Turns schedule rows into per-day lists. Each row's date text is parsed into year, month and day,
 * and the row is placed by the first letter of its rept. Once a list is complete, its exceptions
 * are applied and then its flags are set. All three expanders share add, which raises the count
 * before storing so that an overflow shows as a count past the limit. They also share
 * applyExceptions, which searches the whole list, so it runs only after every row is in.
 */
#include "scheduler/ScheduleExpansion.h"

#include "scheduler/MonthCalendar.h"
#include "scheduler/ScheduleCodes.h"
#include "platform/VbRuntime.h"

#include <span>

namespace schedule {

namespace {

// A decimal number of 1 to 4 digits, else -1.
int smallNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 4)
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Compares field by field, year first. For 2024/3/5 against a date of 2024/2/28 the months differ
// and 3 > 2, so the result is true; an equal day also gives true.
bool onOrAfter(int year, int month, int day, const DayParts &date)
{
    if (year != date.year)
        return year > date.year;
    if (month != date.month)
        return month > date.month;
    return day >= date.day;
}

// The number after a code's first character, by the leading-number rule.
double numberAfterFirst(const QString &code)
{
    return korva::vb::Val(code.mid(1));
}

// Adds a row at the end of a list; false when that makes the count 101.
bool add(ScheduleDay &list, const ScheduleRow &row)
{
    // The count stays raised on overflow, so callers see the overflow in the count, and the entry
    // array is never written past its end.
    ++list.count;
    if (list.overflowed())
        return false;
    list.entry[list.count - 1] = row;
    return true;
}

void applyExceptions(std::span<ScheduleRow> entries)
{
    for (std::size_t j = 0; j < entries.size(); ++j) {
        if (actionIndex(entries[j].event) != ExceptionIndex)
            continue;
        // An event "D12" gives 12, and every entry of the list, earlier or later than this
        // exception, is searched for the first one numbered 12.
        const double target = numberAfterFirst(entries[j].event);
        for (ScheduleRow &entry : entries) {
            if (entry.munber == target) {
                entry = ScheduleRow{};
                // The -1 keeps a cancelled entry from matching again, so a second exception of the
                // same number cancels the next entry with that number.
                entry.munber = -1;
                break;
            }
        }
    }
}

void setFlags(ScheduleDay &list)
{
    for (int j = 0; j < list.count; ++j) {
        const int kind = actionIndex(list.entry[j].event);
        if (kind >= 0 && kind < ActionKinds)
            list.flags[kind] = true;
    }
}

// Adds one row of the month by its repetition rule; false at an overflow.
bool addToMonth(const ScheduleRow &row, const DayParts &date, qint16 year, qint16 month, MonthLists &lists)
{
    if (row.rept.isEmpty())
        return true;
    const int days = int(lists.size());
    switch (row.rept[0].unicode()) {
    case u'D':
        for (int i = 0; i < days; ++i)
            if (onOrAfter(year, month, i + 1, date) && !add(lists[i], row))
                return false;
        return true;
    case u'W': {
        const double weekday = numberAfterFirst(row.rept);
        // wd follows the weekday of index i, starting from Getfirstday for index 0. With 3 there
        // and rule W5, indexes 2, 9, 16, 23 and 30 receive the row.
        int wd = Getfirstday(year, month);
        for (int i = 0; i < days; ++i) {
            if (wd == weekday && onOrAfter(year, month, i + 1, date) && !add(lists[i], row))
                return false;
            wd = (wd + 1) % 7;
        }
        return true;
    }
    case u'M': {
        const double d = numberAfterFirst(row.rept);
        // Only a whole day from 1 to the list count places the row; a value below 1 or a fraction
        // places nothing and is not an overflow.
        if (d < 1 || d > days || d != int(d))
            return true;
        return !onOrAfter(year, month, int(d), date) || add(lists[int(d) - 1], row);
    }
    case u'N':
        // A once-only row goes into the list of its own date's day without the due check;
        // dateParts has already limited that day to 1 to 31.
        return add(lists[date.day - 1], row);
    default:
        return true;
    }
}

} // namespace

std::optional<DayParts> dateParts(const QString &date)
{
    QStringView text(date);
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text = text.first(blank);
    // '/' is the separator when it appears anywhere, else '-', and the second separator must be
    // the same character. "2024-03-05 10:00" is first cut at the blank, then gives 2024, 3 and 5.
    const qsizetype first = text.indexOf(text.contains(u'/') ? u'/' : u'-');
    const qsizetype second = first < 0 ? -1 : text.indexOf(text[first], first + 1);
    if (second < 0)
        return std::nullopt;
    const DayParts parts{smallNumber(text.first(first)), smallNumber(text.mid(first + 1, second - first - 1)),
                         smallNumber(text.mid(second + 1))};
    // A field that is not 1 to 4 digits becomes -1 and so makes the QDate invalid; years below 100
    // are refused as well.
    if (parts.year < 100 || !QDate(parts.year, parts.month, parts.day).isValid())
        return std::nullopt;
    return parts;
}

bool DateOnOrAfter(qint16 year, qint16 month, qint16 day, const QString &date)
{
    const std::optional<DayParts> parts = dateParts(date);
    return parts && onOrAfter(year, month, day, *parts);
}

bool expandMonth(const QList<ScheduleRow> &rows, qint16 year, qint16 month, MonthLists &lists)
{
    for (ScheduleDay &list : lists) {
        list.count = 0;
        list.flags.fill(false);
    }
    for (const ScheduleRow &row : rows) {
        // A row whose date names no day has no occurrence.
        const std::optional<DayParts> date = dateParts(row.date);
        if (date && !addToMonth(row, *date, year, month, lists))
            return false;
    }
    // Exceptions come before flags, so setFlags sees each cancelled entry with its emptied event.
    for (ScheduleDay &list : lists) {
        applyExceptions(std::span(list.entry.data(), list.count));
        setFlags(list);
    }
    return true;
}

bool expandDay(const QList<ScheduleRow> &rows, qint16 year, qint16 month, qint16 day, ScheduleDay &list)
{
    list.count = 0;
    for (const ScheduleRow &row : rows)
        if (DateOnOrAfter(year, month, day, row.date) && !add(list, row))
            return false;
    applyExceptions(std::span(list.entry.data(), list.count));
    return true;
}

QList<ScheduleRow> expandRunDay(const QList<ScheduleRow> &rows, qint16 year, qint16 month, qint16 day,
                                ScheduleDay &list)
{
    QList<ScheduleRow> due;
    for (const ScheduleRow &row : rows)
        if (DateOnOrAfter(year, month, day, row.date))
            due.append(row);
    // Exceptions run over every due row before the cut, so an exception past entry 100 still
    // cancels its row. Cancelled entries still take their places among the first 100.
    applyExceptions(std::span(due.data(), due.size()));
    list.count = qint16(qMin<qsizetype>(due.size(), MaxEntries));
    std::copy_n(due.cbegin(), list.count, list.entry.begin());
    return due.mid(list.count);
}

} // namespace schedule
