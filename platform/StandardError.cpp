/*
 * Every line leaves through writeLine: it is made printable, then handed to the sink when one is
 * set, or else written as UTF-8 with a newline to the queued standard error, tagged as the
 * program's own or as passed on.
 */
#include "platform/StandardError.h"

#include "platform/PrintableLine.h"
#include "platform/QueuedOutput.h"

#include <QCoreApplication>

namespace korva::StandardError {

namespace {

Sink &sink()
{
    static Sink s;
    return s;
}

void writeLine(const QString &line, QueuedOutput::Origin origin)
{
    const QString printable = printableLine(line);
    // An empty sink tests false, so setSink with an empty function restores standard error.
    if (sink()) {
        sink()(printable);
        return;
    }
    QueuedOutput::standardError().write(printable.toUtf8() + '\n', origin);
}

} // namespace

void write(const QString &line)
{
    writeLine(line, QueuedOutput::Origin::Own);
}

void passOn(const QString &line)
{
    writeLine(line, QueuedOutput::Origin::PassedOn);
}

void say(const QString &text)
{
    write(named(text));
}

QString named(const QString &text)
{
    return QCoreApplication::applicationName() + QLatin1String(": ") + text;
}

void setSink(Sink s)
{
    sink() = std::move(s);
}

} // namespace korva::StandardError
