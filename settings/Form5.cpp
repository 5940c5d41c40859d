#include "settings/Form5.h"

#include "core/DataCenterConfig.h"
#include "core/Settings.h"
#include "platform/LocalAddress.h"
#include "settings/AlertCommandLine.h"

QString Form5::MailCommandLine(const QString &inHostName, const QString &inFromName, const QString &inFromMail,
                               const QString &inToName, const QString &inToMail, const QString &inMailSubject,
                               const QString &body, const QString &kind)
{
    return AlertCommandLine::bracketed({inHostName, inFromName, inFromMail, inToName, inToMail, inMailSubject,
                                        body, kind, DataCenter::GetLanguageIndexText()});
}

QString Form5::AlertBody(const QString &SendMsg)
{
    const DataCenter::Settings &s = DataCenter::settings();
    if (!s.NetworkOn)
        return SendMsg;
    return SendMsg + QStringLiteral("\r\n\r\n http://") + korva::localIPv4() + QLatin1Char(':')
           + QString::number(s.WebPort) + QStringLiteral("/index.htm");
}

void Form5::mailto(const QString &inHostName, const QString &inFromName, const QString &inFromMail,
                   const QString &inToName, const QString &inToMail, const QString &inMailSubject,
                   const QString &SendMsg)
{
    AlertCommandLine::start(QStringLiteral("\\Sendrel.exe"),
                            MailCommandLine(inHostName, inFromName, inFromMail, inToName, inToMail, inMailSubject,
                                            AlertBody(SendMsg), QStringLiteral("F")));
}
