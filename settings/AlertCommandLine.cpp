#include "settings/AlertCommandLine.h"

#include "platform/Launch.h"

namespace AlertCommandLine {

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

void start(const QString &program, const QString &line)
{
    QString error;
    if (!korva::Launch::start(korva::Launch::programPath(program), {line}, &error))
        throw StartError(error.toStdString());
}

} // namespace AlertCommandLine
