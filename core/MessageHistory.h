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

    // Pushes a line; the oldest of the ten falls out. A notice on show
    // stays the line shown: the line goes below it in the list.
    void add(const QString &line);
    // Pushes the line of an event the user must see at once (a power
    // failure, a lost link, a shutdown...): it becomes the line shown, and a
    // notice older than it stays in the list.
    void addAlarm(const QString &line);
    // Pushes a notice, a line the user must act on. The message line keeps
    // showing it until a newer notice or alarm comes or it falls out of the
    // ten: the other lines after it (the link coming up at start, the web
    // server's address) are added below it in the list, not over it.
    // `topic` (not 0) names what the notice is about, so that it can give
    // way once it is no longer true.
    void addNotice(const QString &line, int topic = 0);
    // The notice on show gives way when it is about `topic`: the newest
    // line shows again. True when it was on show.
    bool endNotice(int topic);
    // Entry i, 0 the newest; empty entries stay empty texts.
    QString entry(int index) const { return m_entries.at(index); }
    // The ten entries oldest first (entry 9 .. entry 0), as the main
    // window's list shows them with the last item, the newest, selected.
    QStringList lines() const;
    // The index into lines() of the line the message line shows: the newest
    // notice while it is among the ten, else the newest line.
    int visibleIndex() const;
    void clear();

signals:
    void changed();

private:
    MessageHistory() = default;
    void push(const QString &line);

    std::array<QString, Size> m_entries;
    // The entry of the notice shown, -1 for none, and its topic.
    int m_notice = -1;
    int m_noticeTopic = 0;
};
