#include "platform/ErrorList.h"

#include <QCoreApplication>

namespace korva {

ErrorList &ErrorList::instance()
{
    static ErrorList list;
    return list;
}

void ErrorList::addLine(const QString &line)
{
    m_echo.say(line, line);
    insert(line);
}

void ErrorList::addTimedLine(const QString &time, const QString &text)
{
    m_echo.say(text, QCoreApplication::applicationName() + QLatin1String(": ") + text);
    insert(time + text);
}

void ErrorList::insert(const QString &line)
{
    m_lines.prepend(line);
    if (m_lines.size() > MaxLines)
        m_lines.resize(MaxLines);
    emit lineAdded(line);
}

QStringList ErrorList::lines() const
{
    return m_lines;
}

void ErrorList::clear()
{
    m_lines.clear();
}

} // namespace korva
