#include "scheduler/MonthCalendar.h"

namespace schedule {

namespace {

// floor(a / b) for b > 0, also for negative years.
int floorDiv(int a, int b)
{
    return a / b - ((a % b != 0) && (a < 0) ? 1 : 0);
}

bool isLeapYear(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

} // namespace

qint16 Getfirstday(qint16 year, qint16 monthin, MonthLengths &MonthLength)
{
    const int m = monthin == -1 ? 1 : monthin;
    const int y = year - 1;
    int w = y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) + 1;

    MonthLength = {0, 31, qint16(isLeapYear(year) ? 29 : 28), 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    if (m > 1) {
        // Reduced once after the whole sum; a month above 12 never reads
        // past the table's last entry.
        const int last = qMin(m - 1, 12);
        for (int k = 1; k <= last; ++k)
            w += MonthLength[k];
    }
    w %= 7;
    if (w < 0)
        w += 7;
    return qint16(w);
}

qint16 Getfirstday(qint16 year, qint16 monthin)
{
    MonthLengths unused;
    return Getfirstday(year, monthin, unused);
}

} // namespace schedule
