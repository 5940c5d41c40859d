#pragma once

#include "platform/StreakEcho.h"

#include <QObject>
#include <QStringList>

namespace korva {

// The program's error lines, newest first. The error-list window shows them,
// but nothing shows that window: every line also goes to standard error (the
// journal, for the service), a line that repeats every second once per
// streak, with a line when the streak ends. A line enters as one printable
// line (printableLine): text from outside inside it cannot break it in two
// or carry terminal sequences, in the list or on standard error.
class ErrorList : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 1000;

    static ErrorList &instance();

    // Inserts at the top; only the newest MaxLines lines are kept. The line
    // goes to standard error as it stands (made printable).
    void addLine(const QString &line);
    // Inserts the line time + text; standard error gets the program's name
    // and the text (the journal has its own time), and repeats are known by
    // the text alone.
    void addTimedLine(const QString &time, const QString &text);
    // The same for a line that is an event of its own (an alert that did
    // not go out, a user's command refused): said on standard error every
    // time, never folded into a streak of the same text.
    void addTimedEvent(const QString &time, const QString &text);
    QStringList lines() const;
    void clear();

    StreakEcho &echo() { return m_echo; }

signals:
    void lineAdded(const QString &line);

private:
    ErrorList() = default;
    void insert(const QString &line);

    QStringList m_lines;
    StreakEcho m_echo;
};

} // namespace korva
