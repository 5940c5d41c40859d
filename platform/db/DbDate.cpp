/*
 * Converts between the layer's date number (seconds since 1899-12-30) and stored text, Qt dates
 * and text written in record sources. Days are counted with 400-year-era arithmetic on March-based
 * years, shifted by the 25569 days between 1899-12-30 and 1970-01-01. The parsers return no value
 * outside years 100..9999 or for an impossible clock time. fromStored reads the exact stored
 * layout directly and hands anything else to fromText.
 */
#include "platform/db/DbDate.h"

#include <QRegularExpression>

namespace korva {

namespace {

constexpr int MinYear = 100;
constexpr int MaxYear = 9999;
// The constant is negative because day 0 of the layer lies 25569 days before 1970-01-01.
constexpr qint64 ZeroDateDaysFrom1970 = -25569;   // 1899-12-30

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years start in March, so February's leap day falls at the year's end. era is floor division
    // by 400, which also works for negative years. For example, 2000-03-01 gives era 5, yoe 0 and
    // doy 0, so 5*146097-719468 = 11017.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The day of the March-based year, with March 1 as 0. (153*mp+2)/5 gives the days before month
    // mp.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

bool validDate(int y, int m, int d)
{
    // QDate checks the day against the month's length and leap years. The year range keeps the
    // stored year at four digits.
    return y >= MinYear && y <= MaxYear && QDate(y, m, d).isValid();
}

bool validTime(int h, int mi, int s)
{
    // There are no leap seconds, so 60 is refused.
    return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

qint64 secondsOf(int y, int m, int d, int h, int mi, int s)
{
    // For example, 1899-12-30 00:00:00 gives 0, and 1970-01-01 08:00:00 gives 25569*86400 + 28800
    // = 2209190400.
    return (daysFromCivil(y, unsigned(m), unsigned(d)) - ZeroDateDaysFrom1970) * DbDate::SecondsPerDay
           + h * 3600 + mi * 60 + s;
}

int digits(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        // Any non-digit makes the field -1, which the caller treats as not the stored form.
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

} // namespace

std::optional<qint64> DbDate::fromStored(const char *p, int length)
{
    // Only "YYYY-MM-DD HH:MM:SS" qualifies: the length and separator positions are checked before
    // any digit is read.
    if (length == 19 && p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':') {
        const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
        const int h = digits(p + 11, 2), mi = digits(p + 14, 2), s = digits(p + 17, 2);
        if (y >= 0 && m >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0) {
            // The right layout with an impossible value, such as month 13 or hour 24, is refused
            // here and not retried by fromText.
            if (!validDate(y, m, d) || !validTime(h, mi, s))
                return std::nullopt;
            return secondsOf(y, m, d, h, mi, s);
        }
    }
    // Any other length or layout, such as "2024/5/1", goes through the slower parser.
    return fromText(QString::fromUtf8(p, length));
}

std::optional<qint64> DbDate::fromText(QStringView text)
{
    static const QRegularExpression dateForm(QStringLiteral("^(\\d{1,4})[/-](\\d{1,2})[/-](\\d{1,2})$"));
    static const QRegularExpression timeForm(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    // Runs of spaces count as one. More than two parts is refused.
    const QList<QStringView> parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    // A single part with a colon is a time of day. It keeps the zero date 1899-12-30, so "8:00"
    // gives 28800.
    const bool timeOnly = parts.size() == 1 && parts[0].contains(u':');
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    if (!timeOnly) {
        const QRegularExpressionMatch m = dateForm.match(parts[0].toString());
        if (!m.hasMatch())
            return std::nullopt;
        // Years are read as written: "24/5/1" is year 24, which validDate then refuses.
        y = m.capturedView(1).toInt();
        mo = m.capturedView(2).toInt();
        d = m.capturedView(3).toInt();
        if (!validDate(y, mo, d))
            return std::nullopt;
    }
    if (timeOnly || parts.size() == 2) {
        const QRegularExpressionMatch m = timeForm.match(parts.back().toString());
        if (!m.hasMatch())
            return std::nullopt;
        h = m.capturedView(1).toInt();
        mi = m.capturedView(2).toInt();
        // Seconds are optional, so "8:5" is 08:05:00.
        s = m.hasCaptured(3) ? m.capturedView(3).toInt() : 0;
        if (!validTime(h, mi, s))
            return std::nullopt;
    }
    return secondsOf(y, mo, d, h, mi, s);
}

std::optional<qint64> DbDate::fromDate(const QDate &date)
{
    // Years outside 100..9999 give no value even when QDate can hold them.
    if (!date.isValid() || !validDate(date.year(), date.month(), date.day()))
        return std::nullopt;
    return secondsOf(date.year(), date.month(), date.day(), 0, 0, 0);
}

qint64 DbDate::fromTime(const QTime &time)
{
    // Seconds into the day only. With a zero date part, this is also the layer's value for that
    // time of day.
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

std::optional<qint64> DbDate::fromDateTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return std::nullopt;
    const std::optional<qint64> day = fromDate(moment.date());
    if (!day)
        return std::nullopt;
    // Milliseconds are dropped. The date and time fields are taken as they are, with no time-zone
    // conversion.
    return *day + fromTime(moment.time());
}

void DbDate::split(qint64 seconds, Parts &parts)
{
    // C++ division truncates toward zero, so a negative value moves to the previous day with a
    // positive rest. For example, -1 becomes 1899-12-29 23:59:59.
    qint64 days = seconds / SecondsPerDay;
    qint64 rest = seconds % SecondsPerDay;
    if (rest < 0) {
        rest += SecondsPerDay;
        --days;
    }
    // Civil date from days since 1970-01-01 (the inverse of daysFromCivil).
    const qint64 z = days + ZeroDateDaysFrom1970 + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    parts.day = int(doy - (153 * mp + 2) / 5 + 1);
    parts.month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so one is added back to the
    // year.
    parts.year = int(qint64(yoe) + era * 400 + (parts.month <= 2));
    parts.hour = int(rest / 3600);
    parts.minute = int(rest / 60 % 60);
    parts.second = int(rest % 60);
}

QDateTime DbDate::toDateTime(qint64 seconds)
{
    Parts p;
    split(seconds, p);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

QString DbDate::storedText(qint64 seconds)
{
    Parts p;
    split(seconds, p);
    // The inverse of the fromStored fast path: 2209190400 prints "1970-01-01 08:00:00".
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

} // namespace korva
