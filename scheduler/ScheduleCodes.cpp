/*
 * Parses and checks the text columns of schedule rows. Private helpers test exact shapes that
 * accept only ASCII digits. The public functions map a code to its ActionKind and read R and B
 * restore digits, times of day and next starts. rowRefusal runs the checks in column order and
 * returns the first failure's message.
 */
#include "scheduler/ScheduleCodes.h"

#include "scheduler/ScheduleExpansion.h"

#include <limits>

namespace schedule {

namespace {

// The order matches ActionKind from ActionT on, so indexOf gives the kind, and an unknown letter
// gives -1, which is NoAction.
const QString ActionLetters = QStringLiteral("TLCSRABM");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The whole text as a number of 1 to 10 ASCII digits, else -1.
qint64 digitsValue(QStringView text)
{
    // At most ten digits, so the value, up to 9999999999, cannot overflow qint64.
    if (text.isEmpty() || text.size() > 10)
        return -1;
    qint64 value = 0;
    for (QChar c : text) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "HH:MM" exactly: two-digit hour 00-23, colon, two-digit minute 00-59.
bool isClockTime(QStringView text)
{
    if (text.size() != 5 || text[2] != u':')
        return false;
    // A space-padded " 8:30" fails here, because digitsValue accepts only ASCII digits.
    const qint64 hour = digitsValue(text.first(2));
    const qint64 minute = digitsValue(text.last(2));
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

bool isActionCode(const QString &event)
{
    switch (actionIndex(event)) {
    case ActionR:
    case ActionB:
        // Exactly four digits must follow the letter, e.g. "R0730".
        return event.size() == 5 && digitsValue(QStringView(event).mid(1)) >= 0;
    case ExceptionIndex: {
        // The excepted row's number, written without leading zeros.
        const QStringView number = QStringView(event).mid(1);
        const qint64 n = digitsValue(number);
        // The bound keeps the number within the qint32 munber; "D7" passes, while "D07" and "D0"
        // fail.
        return n >= 1 && n <= std::numeric_limits<qint32>::max() && number[0] != u'0';
    }
    case NoAction:
        return false;
    default:
        return event.size() == 1;
    }
}

bool isReptCode(const QString &rept)
{
    if (rept == QLatin1String("Null") || rept == QLatin1String("Day"))
        return true;
    if (rept.size() < 2 || rept.size() > 3)
        return false;
    const QStringView number = QStringView(rept).mid(1);
    // A lone "0" is still allowed for W0; "M05" is refused, and "M0" fails the range check below.
    if (number.size() > 1 && number[0] == u'0')
        return false;
    const qint64 n = digitsValue(number);
    if (rept[0] == u'W')
        return n >= 0 && n <= 6;
    if (rept[0] == u'M')
        return n >= 1 && n <= 31;
    return false;
}

} // namespace

int actionIndex(const QString &event)
{
    if (event.isEmpty())
        return -1;
    // D is not in ActionLetters, so it is tested first.
    if (event[0] == u'D')
        return ExceptionIndex;
    return int(ActionLetters.indexOf(event[0]));
}

bool isShutdown(const QString &event)
{
    switch (actionIndex(event)) {
    case ActionS:
    case ActionR:
    case ActionA:
    case ActionB:
    case ActionM:
        return true;
    default:
        return false;
    }
}

int restoreMinutes(const QString &event)
{
    const int kind = actionIndex(event);
    if ((kind != ActionR && kind != ActionB) || event.size() != 5)
        return -1;
    // The digits are read as one number: "R0130" gives 130.
    return int(digitsValue(QStringView(event).mid(1)));
}

int minuteOfDay(const QString &time)
{
    const QList<QStringView> parts = QStringView(time).split(u':');
    // The hour may be one or two characters and the minute must be exactly two; an empty hour part
    // fails in digitsValue.
    if (parts.size() < 2 || parts.size() > 3 || parts[0].size() > 2 || parts[1].size() != 2)
        return -1;
    const qint64 hour = digitsValue(parts[0]);
    const qint64 minute = digitsValue(parts[1]);
    // Seconds must be two digits when present; they are checked but then dropped, so "8:30:15"
    // gives 8 * 60 + 30 = 510.
    const qint64 second = parts.size() == 3 && parts[2].size() == 2 ? digitsValue(parts[2]) : parts.size() == 2 ? 0 : -1;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    return int(hour * 60 + minute);
}

std::optional<NextStart> nextStartOf(const QString &note)
{
    if (note.size() != 6 || note[0] < u'0' || note[0] > u'6' || !isClockTime(QStringView(note).mid(1)))
        return std::nullopt;
    // "106:30" gives day offset 1 and time "06:30".
    return NextStart{note[0].digitValue(), note.mid(1)};
}

QString rowRefusal(const ScheduleRow &row)
{
    // Year/month/day alone: a time of day would keep the row from its day.
    if (!dateParts(row.date) || row.date.contains(u' ') || row.date.contains(u'-'))
        return QStringLiteral("date \"%1\" is not a day written year/month/day").arg(row.date);
    const bool untimedException = row.time.isEmpty() && actionIndex(row.event) == ExceptionIndex;
    if (!isClockTime(row.time) && !untimedException)
        return QStringLiteral("time \"%1\" is not HH:MM").arg(row.time);
    if (!isActionCode(row.event))
        return QStringLiteral("action code \"%1\" is unknown").arg(row.event);
    if (!isReptCode(row.rept))
        return QStringLiteral("repetition code \"%1\" is unknown").arg(row.rept);
    // isActionCode has already passed by this point, so this branch holds exactly for R and B
    // rows.
    if (restoreMinutes(row.event) >= 0) {
        if (!nextStartOf(row.note))
            return QStringLiteral("next start \"%1\" is not a day offset 0-6 followed by HH:MM").arg(row.note);
    } else if (!row.note.isEmpty()) {
        return QStringLiteral("only R and B rows carry a note");
    }
    return QString();
}

} // namespace schedule
