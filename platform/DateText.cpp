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

} // namespace korva
