/*
 * Holds the messages in a fixed array, newest at entry 0, while m_notice follows the notice's
 * entry down as each push moves it; every change emits changed.
 */
#include "core/MessageHistory.h"

#include <algorithm>

MessageHistory &MessageHistory::instance()
{
    static MessageHistory history;
    return history;
}

void MessageHistory::add(const QString &line)
{
    push(line);
    // Each push moves the notice down one entry; once it passes entry 9 it has fallen out, and the
    // newest line shows again.
    if (m_notice >= 0 && ++m_notice >= Size)
        m_notice = -1;
    emit changed();
}

void MessageHistory::addAlarm(const QString &line)
{
    push(line);
    m_notice = -1;
    emit changed();
}

void MessageHistory::addNotice(const QString &line, int topic)
{
    push(line);
    m_notice = 0;
    m_noticeTopic = topic;
    emit changed();
}

bool MessageHistory::endNotice(int topic)
{
    if (m_notice < 0 || topic == 0 || m_noticeTopic != topic)
        return false;
    m_notice = -1;
    emit changed();
    return true;
}

void MessageHistory::push(const QString &line)
{
    std::move_backward(m_entries.begin(), m_entries.end() - 1, m_entries.end());
    m_entries[0] = line;
}

int MessageHistory::visibleIndex() const
{
    // Example: a notice at entry 3 gives index 6, since lines() lists entry 9 first; with no
    // notice the index is 9, the newest.
    return Size - 1 - std::max(m_notice, 0);
}

QStringList MessageHistory::lines() const
{
    QStringList list;
    for (int i = Size - 1; i >= 0; --i)
        list.append(m_entries.at(i));
    return list;
}

void MessageHistory::clear()
{
    m_entries.fill(QString());
    m_notice = -1;
    emit changed();
}
