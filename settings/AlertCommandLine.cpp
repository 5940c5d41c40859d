#include "settings/AlertCommandLine.h"

#include "platform/Launch.h"
#include "platform/WatchedRun.h"

namespace AlertCommandLine {

namespace {

// Tells TXTSEND that its line comes on standard input.
const QString LineOnInput = QStringLiteral("-");

} // namespace

QString bracketed(const QStringList &fields)
{
    return QLatin1Char('[') + fields.join(QStringLiteral("][")) + QLatin1Char(']');
}

bool breaksFields(const QString &value)
{
    for (QChar c : value) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

bool fitsOneArgument(const QString &line)
{
    return line.toUtf8().size() <= MaxArgumentBytes;
}

void start(const QString &program, const QString &line, const Failed &failed, qint64 patienceMs)
{
    const QString path = korva::Launch::programPath(program);
    if (!fitsOneArgument(line))
        throw StartError(QStringLiteral("Cannot start %1: its line of %2 bytes is longer than the %3 bytes one "
                                        "argument can carry")
                             .arg(path)
                             .arg(line.toUtf8().size())
                             .arg(MaxArgumentBytes)
                             .toStdString());
    QString error;
    if (!korva::WatchedRun::start(path, {line}, QByteArray(), patienceMs, failed, &error))
        throw StartError(error.toStdString());
}

void startWithLineOnInput(const QString &program, const QString &line, const Failed &failed, qint64 patienceMs)
{
    QString error;
    if (!korva::WatchedRun::start(korva::Launch::programPath(program), {LineOnInput}, line.toUtf8(), patienceMs,
                                  failed, &error))
        throw StartError(error.toStdString());
}

} // namespace AlertCommandLine
