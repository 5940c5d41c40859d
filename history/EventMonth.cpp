/*
 * Fills the calendar's month of day blocks from the rows of the month query. query builds a date
 * range that starts at the first of the month and stops before the first of the next month. load
 * clears every day and files each readable row under the day of its date. It then derives each
 * day's type flags from the stored types.
 */
#include "history/EventMonth.h"

#include "platform/db/DbDate.h"
#include "platform/db/Recordset.h"

#include <cmath>

// The 31 day blocks, each with two 2001-entry arrays, are made once here and reused by every load.
EventMonth::EventMonth() : m_days(Days) {}

QString EventMonth::query(qint16 year, qint16 month)
{
    // December wraps into the next year: query(2024, 12) ends at "2025/01/01#". The month is not
    // zero-padded, so May gives "2024/5/01#".
    const QString end = month < 12 ? QStringLiteral("%1/%2/01#").arg(year).arg(month + 1)
                                   : QStringLiteral("%1/01/01#").arg(year + 1);
    return QStringLiteral("Select *  From [allevent] Where ") + QStringLiteral(" [DateANDTime] >= #")
           + QStringLiteral("%1/%2/01#").arg(year).arg(month) + QStringLiteral(" AND ")
           + QStringLiteral(" [DateANDTime] < #") + end;
}

void EventMonth::clear()
{
    for (Day &d : m_days) {
        d.count = 0;
        d.HasType.fill(false);
    }
}

bool EventMonth::load(const korva::Recordset &rows)
{
    clear();
    const int timeField = rows.fieldIndex(QStringLiteral("DateANDTime"));
    const int typeField = rows.fieldIndex(QStringLiteral("type"));
    if (timeField < 0 || typeField < 0)
        return false;
    bool whole = true;
    const int n = rows.recordCount();
    for (int r = 0; r < n; ++r) {
        const double moment = rows.numberAt(r, timeField);
        // The type is rounded first, so 3.0 and 12.4 pass as 3 and 12, while 0, 13 or a NaN type
        // fail the range test.
        const double type = std::nearbyint(rows.numberAt(r, typeField));
        if (std::isnan(moment) || !(type >= 1 && type <= Types))
            continue;
        korva::DbDate::Parts parts{};
        korva::DbDate::split(qint64(moment), parts);
        Day &d = m_days[size_t(parts.day - 1)];
        // The 2001st row of a day is skipped and clears `whole`, but rows of other days still
        // load.
        if (d.count == MaxEventsPerDay) {
            whole = false;
            continue;
        }
        d.EventTime[size_t(d.count)] = rows.textAt(r, timeField);
        d.EventType[size_t(d.count)] = qint32(type);
        ++d.count;
    }
    // The flags come from the stored entries only, so a type seen only in a skipped row is not
    // marked.
    for (Day &d : m_days) {
        for (int i = 0; i < d.count; ++i)
            d.HasType[size_t(d.EventType[size_t(i)] - 1)] = true;
    }
    return whole;
}
