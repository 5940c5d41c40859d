/*
 * Turns a schedule day's posted fields and its date into a Change: a row to delete, a row to add,
 * or a refusal with its reason and kind. It checks the date and the hour and minute in fields[3]
 * and fields[4], then reads the code in fields[5]. That code is either "D" plus a letter and a row
 * number, or one action letter taking its repetition from fields[6]. For R and B, fields[7] to
 * fields[9] give a restart day offset and time, turned into minutes after the shutdown. fields is
 * indexed up to 9, so it needs ten entries, as PostedText::tenFields gives.
 */
#include "web/SchedulePost.h"

#include "platform/VbRuntime.h"

#include <QDate>
#include <limits>

namespace SchedulePost {

namespace {

// Fits the four digits that Format "0000" writes after the event letter.
constexpr int MaxRestoreMinutes = 9999;
const QString Actions = QStringLiteral("TLCSRABM");
// The letters here set shutsDown; T, L and C are actions that leave it false.
const QString Shutdowns = QStringLiteral("SRABM");

// A decimal number of 1 to 10 digits, else nothing.
std::optional<qint64> digits(QStringView text)
{
    // Ten digits can reach 9,999,999,999, which fits qint64; callers check their own ranges.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<int> inRange(QStringView text, int low, int high)
{
    const std::optional<qint64> v = digits(text);
    if (!v || *v < low || *v > high)
        return std::nullopt;
    return int(*v);
}

QString twoDigits(int n)
{
    return korva::vb::Format(n, QStringLiteral("00"));
}

QString quoted(const QString &what, const QString &text)
{
    return what + QStringLiteral(" \"") + text + QLatin1Char('"');
}

} // namespace

Change read(const QStringList &fields, int year, int month, int day, int shutdownDelay)
{
    Change c;
    // Sets the refusal on c, captured by reference, and returns a copy. Only restart errors pass
    // Restart; all other refusals use the default Value.
    const auto refused = [&c](const QString &why, Change::Refused kind = Change::Refused::Value) {
        c.refused = kind;
        c.refusal = why;
        return c;
    };
    const QDate date(year, month, day);
    // Years below 100 are refused here as well, since QDate accepts them. An invalid date such as
    // 2023/2/29 is refused too.
    if (year < 100 || !date.isValid())
        return refused(QStringLiteral("%1/%2/%3 is no day").arg(year).arg(month).arg(day));
    const std::optional<int> hour = inRange(fields[3], 0, 23);
    if (!hour)
        return refused(quoted(QStringLiteral("hour"), fields[3]) + QStringLiteral(" is not 0-23"));
    const std::optional<int> minute = inRange(fields[4], 0, 59);
    if (!minute)
        return refused(quoted(QStringLiteral("minute"), fields[4]) + QStringLiteral(" is not 0-59"));
    const QString dateText = QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
    const QString time = twoDigits(*hour) + u':' + twoDigits(*minute);
    // dayOfWeek runs 1 (Monday) to 7 (Sunday); % 7 turns Sunday into 0, giving W0 to W6.
    const QString weekly = QStringLiteral("W") + QString::number(date.dayOfWeek() % 7);
    const QString monthly = QStringLiteral("M") + QString::number(day);

    const QString &code = fields[5];
    // Example: "DA12" deletes row 12, while "DN12", "DW12" and "DM12" add event "D12" with Null,
    // weekly or monthly repetition. fields[6] to fields[9] are not read for these. A lone "D" or
    // "DX" falls through to the action check and is refused as unknown.
    if (code.size() >= 2 && code[0] == u'D' && QStringLiteral("ANWM").contains(code[1])) {
        const std::optional<qint64> row = digits(QStringView(code).mid(2));
        // digits lets through values up to 9,999,999,999, so the row number is bounded here before
        // being narrowed to qint32.
        if (!row || *row > std::numeric_limits<qint32>::max())
            return refused(quoted(QStringLiteral("row number"), code.mid(2)) + QStringLiteral(" is no number of a row"));
        if (code[1] == u'A') {
            c.deleteRow = qint32(*row);
            return c;
        }
        const QString rept = code[1] == u'N' ? QStringLiteral("Null") : code[1] == u'W' ? weekly : monthly;
        c.add = {0, dateText, time, QStringLiteral("D") + QString::number(*row), rept, QString()};
        return c;
    }

    // Exactly one letter of Actions; "TL" or an empty code is refused.
    if (code.size() != 1 || !Actions.contains(code))
        return refused(quoted(QStringLiteral("action code"), code) + QStringLiteral(" is unknown"));
    c.shutsDown = Shutdowns.contains(code);
    const QString &letter = fields[6];
    QString rept;
    if (letter == QLatin1String("N"))
        rept = QStringLiteral("Null");
    else if (letter == QLatin1String("D"))
        rept = QStringLiteral("Day");
    else if (letter == QLatin1String("W"))
        rept = weekly;
    else if (letter == QLatin1String("M"))
        rept = monthly;
    else
        return refused(quoted(QStringLiteral("repetition"), letter) + QStringLiteral(" is not N, D, W or M"));

    QString event = code;
    QString note;
    if (code == QLatin1String("R") || code == QLatin1String("B")) {
        const std::optional<int> offset = inRange(fields[7], 0, 6);
        const std::optional<int> restartHour = inRange(fields[8], 0, 23);
        const std::optional<int> restartMinute = inRange(fields[9], 0, 59);
        if (!offset || !restartHour || !restartMinute)
            return refused(QStringLiteral("restart \"%1 %2:%3\" is not a day offset 0-6 at a time of day")
                               .arg(fields[7], fields[8], fields[9]),
                           Change::Refused::Restart);
        // Example: an event at 22:30, a restart at offset 1 at 06:00 and shutdownDelay 5 give -30
        // - 960 + 1440 - 5 = 445. Offset 0 with a restart time before the event gives a negative
        // count and is refused. Offset 6 with a late restart can pass 9999 and is refused too.
        const int minutes = (*restartMinute - *minute) + 60 * (*restartHour - *hour) + 1440 * *offset - shutdownDelay;
        if (minutes < 1 || minutes > MaxRestoreMinutes)
            return refused(QStringLiteral("the UPS would restart %1 minutes after it is off; 1 to %2 are possible")
                               .arg(minutes)
                               .arg(MaxRestoreMinutes),
                           Change::Refused::Restart);
        // With 445 the event becomes "R0445" or "B0445", and the note "106:00": offset, then
        // hh:mm.
        event += korva::vb::Format(minutes, QStringLiteral("0000"));
        note = QString::number(*offset) + twoDigits(*restartHour) + u':' + twoDigits(*restartMinute);
    }
    // For the other action letters the event is the bare letter and the note is empty; fields[7]
    // to fields[9] are not read.
    c.add = {0, dateText, time, event, rept, note};
    return c;
}

} // namespace SchedulePost
