#include "platform/DateText.h"

namespace korva {

namespace {
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// v in decimal, with leading zeros up to `width` digits.
void appendDecimal(QString &text, int v, int width = 1)
{
    if (v < 0) {
        text += u'-';
        v = -v;
    }
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0 || n < width);
    while (n > 0)
        text += QChar(digits[--n]);
}

// "HH:MM:SS" appended.
void appendTime(QString &text, const QTime &time)
{
    appendDecimal(text, time.hour(), 2);
    text += u':';
    appendDecimal(text, time.minute(), 2);
    text += u':';
    appendDecimal(text, time.second(), 2);
}

// "YYYY-MM-DD HH:MM:SS", digit by digit: every readings row and event
// carries one, and this is far cheaper than a format text.
QString dbText(const QDate &date, const QTime &time)
{
    QString text;
    text.reserve(19);
    appendDecimal(text, date.year(), 4);
    text += u'-';
    appendDecimal(text, date.month(), 2);
    text += u'-';
    appendDecimal(text, date.day(), 2);
    text += u' ';
    appendTime(text, time);
    return text;
}
} // namespace

QString dbDateTime(const QDateTime &moment)
{
    return moment.isValid() ? dbText(moment.date(), moment.time()) : QString();
}

QString dbTimeOnly(const QTime &time)
{
    return time.isValid() ? dbText(QDate(1899, 12, 30), time) : QString();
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
    // Written digit by digit: a month of events turns tens of thousands of
    // dates into text at once.
    QString text;
    text.reserve(19);
    const bool timeOfDay = date == QDate(1899, 12, 30);
    if (!timeOfDay) {
        appendDecimal(text, date.year());
        text += u'/';
        appendDecimal(text, date.month());
        text += u'/';
        appendDecimal(text, date.day());
        if (time == QTime(0, 0))
            return text;
        text += u' ';
    }
    appendTime(text, time);
    return text;
}

QString generalDateText(const QDateTime &moment)
{
    return generalDateText(moment.date(), moment.time());
}

} // namespace korva
