#include "settings/Form9.h"

#include "core/DataCenterConfig.h"
#include "settings/AlertCommandLine.h"

QString Form9::SmsCommandLine(qint16 severmun, const QString &Name, const QString &pass, const QString &phonemun,
                              const QString &msg, const QString &apiid, const QString &ShowT)
{
    return AlertCommandLine::bracketed({QString::number(severmun), Name, pass, phonemun, msg, apiid, ShowT,
                                        DataCenter::GetLanguageIndexText()});
}

void Form9::SendMsg(qint16 severmun, const QString &Name, const QString &pass, const QString &phonemun,
                    const QString &msg, const QString &apiid, const QString &ShowT)
{
    // The window mode (normal for a test, minimized otherwise) has no
    // counterpart here: TXTSEND itself shows a window only in test mode.
    AlertCommandLine::start(QStringLiteral("\\TXTSEND.exe"),
                            SmsCommandLine(severmun, Name, pass, phonemun, msg, apiid, ShowT));
}
