/*
 * Parses the date, month and field texts the pages post, throwing Refused at the first fault.
 * month, day and dayAnd find the "%2F" separators with firstSlash and secondSlash and cut the text
 * into parts. number turns each part into an int. checkMonth and checkDay enforce the calendar
 * ranges, with 0/0 let through as today. field cuts the last part at the next "&".
 */
#include "web/PostedText.h"

#include <QDate>

namespace PostedText {

namespace {

// Three characters long, which is why every search and cut skips 3 past a separator.
const QString Slash = QStringLiteral("%2F");

// The text up to the next form field.
QStringView field(QStringView text)
{
    // Without an "&" the whole text is the field.
    const qsizetype amp = text.indexOf(u'&');
    return amp < 0 ? text : text.first(amp);
}

// Year and month 0 stand for today; any other month is one of the
// calendar's.
void checkMonth(int year, int month)
{
    if (year == 0 && month == 0)
        return;
    // Only 0/0 skips these checks: year 0 with month 5 fails on the year, and year 2024 with month
    // 0 fails on the month.
    if (year < 100 || year > 9999)
        throw Refused("the year is outside 100-9999");
    if (month < 1 || month > 12)
        throw Refused("the month is outside 1-12");
}

void checkDay(const Day &d)
{
    checkMonth(d.year, d.month);
    // The 1-31 check holds for 0/0 as well: "0%2F0%2F15" passes, "0%2F0%2F0" is refused.
    if (d.day < 1 || d.day > 31)
        throw Refused("the day is outside 1-31");
    // Catches days the month lacks, such as 2023/2/29. It is skipped for 0/0 because QDate has no
    // month 0.
    if (!(d.year == 0 && d.month == 0) && !QDate(d.year, d.month, d.day).isValid())
        throw Refused("the date names no day of the calendar");
}

qsizetype firstSlash(const QString &text)
{
    const qsizetype p = text.indexOf(Slash);
    if (p < 0)
        throw Refused("no \"%2F\" in the posted date");
    return p;
}

// The position of the "%2F" before the day; refused without one.
qsizetype secondSlash(const QString &text, qsizetype first)
{
    // Searching from first + 3 starts after the first "%2F", so the same one is not found again.
    const qsizetype p = text.indexOf(Slash, first + 3);
    if (p < 0)
        throw Refused("no day in the posted date");
    return p;
}

} // namespace

int number(QStringView text, const char *what)
{
    // At most 9 digits keeps the value below 1,000,000,000, under the int maximum, so the loop
    // cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        throw Refused(std::string(what) + " is no number");
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            throw Refused(std::string(what) + " is no number");
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

Day existingDate(QStringView year, QStringView month, QStringView day)
{
    Day d;
    d.year = number(year, "the year");
    d.month = number(month, "the month");
    d.day = number(day, "the day");
    checkDay(d);
    return d;
}

Month month(const QString &text)
{
    const qsizetype p = firstSlash(text);
    // Example: "2024%2F5&x" gives p = 4, year "2024" and month "5", cut at "&".
    const Month m{number(QStringView(text).first(p), "the year"), number(field(QStringView(text).mid(p + 3)), "the month")};
    checkMonth(m.year, m.month);
    return m;
}

Day day(const QString &text)
{
    const qsizetype p1 = firstSlash(text);
    const qsizetype p2 = secondSlash(text, p1);
    // Example: "2024%2F5%2F17" gives p1 = 4 and p2 = 8. The month is mid(7, 1) = "5" and the day
    // starts at 11.
    return existingDate(QStringView(text).first(p1), QStringView(text).mid(p1 + 3, p2 - p1 - 3),
                        field(QStringView(text).mid(p2 + 3)));
}

Day dayAnd(const QString &text, const char *what)
{
    const qsizetype p1 = firstSlash(text);
    const qsizetype p2 = secondSlash(text, p1);
    const QStringView after = field(QStringView(text).mid(p2 + 3));
    // The "+" is searched only after the second separator and before the next "&"; the day is the
    // text before it.
    const qsizetype plus = after.indexOf(u'+');
    Day d = existingDate(QStringView(text).first(p1), QStringView(text).mid(p1 + 3, p2 - p1 - 3),
                         plus < 0 ? after : after.first(plus));
    // existingDate let 0/0 through, but dayAnd has no today. Its number and range refusals come
    // first.
    if (d.year == 0)
        throw Refused("the date names no day of the calendar");
    if (plus < 0)
        throw Refused(std::string("the posted date is without ") + what);
    // A "+" at the very end leaves rest empty.
    d.rest = after.mid(plus + 1).toString();
    return d;
}

QStringList tenFields(const QString &text)
{
    QStringList fields;
    qsizetype from = 0;
    for (int i = 1; i <= 10; ++i) {
        // Each search starts after the previous separator, so an empty field ("++") is kept. A
        // text whose tenth field has no "&" after it is refused.
        const qsizetype end = text.indexOf(i < 10 ? u'+' : u'&', from);
        if (end < 0)
            throw Refused("the posted fields end before field " + std::to_string(i));
        fields << text.mid(from, end - from);
        from = end + 1;
    }
    return fields;
}

QString laterField(const QString &text, QStringView name)
{
    // Part 0, the text before the first "&", is skipped. The first part whose name is followed by
    // "=" wins, so "T1" does not match "T10=". The value is returned undecoded.
    const QList<QStringView> fields = QStringView(text).split(u'&');
    for (qsizetype i = 1; i < fields.size(); ++i) {
        if (fields[i].startsWith(name) && fields[i].mid(name.size()).startsWith(u'='))
            return fields[i].mid(name.size() + 1).toString();
    }
    return {};
}

} // namespace PostedText
