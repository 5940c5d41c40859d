/*
 * Turns between the action editor's controls and a schedule row's short codes: times are split
 * into hour and minute by position, restart minutes are worked out and written as R or B codes
 * with a note, and list items map to action and repetition codes and back.
 */
#include "scheduler/EditorRules.h"

#include "platform/VbRuntime.h"

namespace schedule {

namespace {

const QString ActionLetters = QStringLiteral("TLCSRABM");

// The hour is whatever Val reads in the first two characters: "07:30" gives 7.
double hours(const QString &time)
{
    return korva::vb::Val(korva::vb::Left(time, 2));
}

double minutes(const QString &time)
{
    // Mid counts from 1, so characters 4 and 5 are the minutes: "07:30" gives 30.
    return korva::vb::Val(korva::vb::Mid(time, 4, 2));
}

} // namespace

qint32 restartMinutes(const QString &t1, const QString &t2, int dayOffset, int delay)
{
    // Example: t1 "22:00", t2 "06:30", offset 1, delay 5 gives (6 - 22) x 60 + 1440 + (30 - 0) - 5
    // = 505.
    return korva::vb::CLng((hours(t2) - hours(t1)) * 60 + dayOffset * 1440.0 + (minutes(t2) - minutes(t1)) - delay);
}

QString restartCode(QChar letter, int minutes)
{
    return QString(letter) + korva::vb::Format(minutes, QStringLiteral("0000"));
}

QString nextStartNote(int dayOffset, const QString &time)
{
    return QString::number(dayOffset) + time;
}

int actionItemOf(const QString &event)
{
    // Only the exact code "T" is item 0; empty codes and longer codes starting with T give -1.
    if (event == QLatin1String("T"))
        return 0;
    if (event.isEmpty() || event[0] == u'T')
        return -1;
    // Other codes take their first letter's place in ActionLetters: "R0005" gives 4, a letter not
    // there -1.
    return int(ActionLetters.indexOf(event[0]));
}

QString actionCodeOf(int item)
{
    // An item outside 0 to 7, such as -1 for no choice, writes an empty code.
    return item >= 0 && item < ActionLetters.size() ? QString(ActionLetters[item]) : QString();
}

int reptItemOf(const QString &rept)
{
    if (rept.isEmpty() || rept == QLatin1String("Null") || rept == QLatin1String("null"))
        return 0;
    // Only the first character counts, so "Day" and any other D code give 1, "W3" gives 2.
    switch (rept[0].unicode()) {
    case u'D':
        return 1;
    case u'W':
        return 2;
    case u'M':
        return 3;
    default:
        return -1;
    }
}

QString reptCodeOf(int item, int weekday, int day)
{
    switch (item) {
    case 1:
        return QStringLiteral("Day");
    case 2:
        return QStringLiteral("W") + QString::number(weekday);
    case 3:
        return QStringLiteral("M") + QString::number(day);
    default:
        // Item 0, -1 and any other number write "Null".
        return QStringLiteral("Null");
    }
}

} // namespace schedule
