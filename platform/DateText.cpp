#include "platform/DateText.h"

namespace korva {

namespace {
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// "HH:MM:SS" of a valid time, built directly: the general formatter is slow
// for the hundreds of thousands of times a day's export writes.
QString timeText(const QTime &time)
{
    const int parts[3] = {time.hour(), time.minute(), time.second()};
    QChar text[8];
    for (int i = 0; i < 3; ++i) {
        text[3 * i] = QLatin1Char(char('0' + parts[i] / 10));
        text[3 * i + 1] = QLatin1Char(char('0' + parts[i] % 10));
        if (i < 2)
            text[3 * i + 2] = QLatin1Char(':');
    }
    return QString(text, 8);
}
} // namespace

QString dbDateTime(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(DateTimeFormat) : QString();
}

QString dbTimeOnly(const QTime &time)
{
    return time.isValid() ? QStringLiteral("1899-12-30 ") + timeText(time) : QString();
}

QDateTime fromDbText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() == DateTimeFormat.size())
        return QDateTime::fromString(t, DateTimeFormat);
    if (t.size() == DateFormat.size())
        return QDateTime(QDate::fromString(t, DateFormat), QTime(0, 0));
    return QDateTime();
}

QString generalDateText(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QString();
    const QString clock = timeText(time);
    if (date == QDate(1899, 12, 30))
        return clock;
    const QString day = QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
    if (time == QTime(0, 0))
        return day;
    return day + u' ' + clock;
}

QString generalDateText(const QDateTime &moment)
{
    return generalDateText(moment.date(), moment.time());
}

} // namespace korva
