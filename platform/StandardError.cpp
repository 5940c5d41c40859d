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

} // namespace

void write(const QString &line)
{
    const QString printable = printableLine(line);
    if (sink()) {
        sink()(printable);
        return;
    }
    QueuedOutput::standardError().write(printable.toUtf8() + '\n');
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
