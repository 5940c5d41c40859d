#pragma once
// The ten-line message history of the run, shown in the main window's
// message line: each line is the date and time of an event, two blanks and
// the event's text. Not saved.

#include <QObject>
#include <QStringList>
#include <array>

class MessageHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int Size = 10;

    static MessageHistory &instance();

    // Pushes a line; the oldest of the ten falls out.
    void add(const QString &line);
    // Entry i, 0 the newest; empty entries stay empty texts.
    QString entry(int index) const { return m_entries.at(index); }
    // The ten entries oldest first (entry 9 .. entry 0), as the main
    // window's list shows them with the last item, the newest, selected.
    QStringList lines() const;
    void clear();

signals:
    void changed();

private:
    MessageHistory() = default;
    std::array<QString, Size> m_entries;
};
