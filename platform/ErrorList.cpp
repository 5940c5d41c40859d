/*
 * Holds the single error list. Each add method makes the text printable and reports it on standard
 * error, through the streak echo for repeated lines or directly for events. It then inserts the
 * line newest first through insert, which caps the list and emits lineAdded.
 */
#include "platform/ErrorList.h"

#include "platform/PrintableLine.h"
#include "platform/StandardError.h"

namespace korva {

ErrorList &ErrorList::instance()
{
    static ErrorList list;
    return list;
}

void ErrorList::addLine(const QString &line)
{
    const QString printable = printableLine(line);
    m_echo.say(printable, printable);
    insert(printable);
}

void ErrorList::addTimedLine(const QString &time, const QString &text)
{
    const QString printable = printableLine(text);
    m_echo.say(printable, StandardError::named(printable));
    insert(time + printable);
}

void ErrorList::addTimedEvent(const QString &time, const QString &text)
{
    const QString printable = printableLine(text);
    StandardError::say(printable);
    insert(time + printable);
}

void ErrorList::insert(const QString &line)
{
    m_lines.prepend(line);
    // With MaxLines at 1000, the 1001st line drops the oldest one from the end.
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
    // Clearing emits no signal.
    m_lines.clear();
}

} // namespace korva
