#include "core/MessageHistory.h"

#include <algorithm>

MessageHistory &MessageHistory::instance()
{
    static MessageHistory history;
    return history;
}

void MessageHistory::add(const QString &line)
{
    std::move_backward(m_entries.begin(), m_entries.end() - 1, m_entries.end());
    m_entries[0] = line;
    emit changed();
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
    emit changed();
}
