#include "platform/DateText.h"

namespace korva {

namespace {
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

QString dbDateTime(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(DateTimeFormat) : QString();
}

QString dbTimeOnly(const QTime &time)
{
    return time.isValid() ? QStringLiteral("1899-12-30 ") + time.toString(QStringLiteral("HH:mm:ss")) : QString();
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
    const QString clock = time.toString(QStringLiteral("HH:mm:ss"));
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
