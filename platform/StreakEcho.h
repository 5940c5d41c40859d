#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace korva {

// Says lines on standard error (the journal, for the service) without
// flooding it: a line that comes again within StreakGapMs of its last time
// is a streak (a port that fails every second, say). A streak is said once
// when it begins and once when it ends, with how often it came meanwhile.
class StreakEcho : public QObject
{
    Q_OBJECT
public:
    StreakEcho();

    // A little over a minute: lines that come every second, and those of
    // the minute tick, make streaks.
    static constexpr qint64 StreakGapMs = 65000;

    // `text` is what makes two lines the same; `said` what is written when
    // it begins a streak (text with a prefix, say).
    void say(const QString &text, const QString &said);
    // Ends the streaks whose line has not come for StreakGapMs; runs by
    // itself while a line is remembered, when the first streak can end (and
    // at least every few seconds).
    void endQuietStreaks();
    // Ends every streak, as the program ends: one that came again is said
    // with its count, so no repeat goes unsaid.
    void endAllStreaks();
    // Ends now the streaks whose text starts with `prefix` (what they were
    // about has stopped), each said with how often it came.
    void endStreaksStartingWith(const QString &prefix);

private:
    struct Streak
    {
        QString said;
        qint64 lastMs = 0;
        QDateTime lastAt;
        int repeats = 0;
    };
    void checkLater();
    // The line that ends a streak that came again; `end` how it ended.
    static void sayEnd(const Streak &streak, const QString &end);

    QHash<QString, Streak> m_streaks;
    QTimer m_check;
};

} // namespace korva
