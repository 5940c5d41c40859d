#pragma once
// Form9, the SMS alert window. Its public service, the SMS: SendMsg starts
// the SMS sender TXTSEND with the eight fields of a message (gateway,
// account, password, phone, text, api_id, mode, language) and does not
// wait for it.

#include <QString>
#include <QtGlobal>

class Form9
{
public:
    static constexpr int Number = 9;

    // The one argument of TXTSEND: "[gateway][Name][pass][phone][msg]
    // [apiid][ShowT][language]", the gateway as decimal digits.
    static QString SmsCommandLine(qint16 severmun, const QString &Name, const QString &pass,
                                  const QString &phonemun, const QString &msg, const QString &apiid,
                                  const QString &ShowT);

    // Sends an SMS ("F" alert, "T" test: TXTSEND shows its window only
    // then). Always starts the program (callers test SmsOn); throws
    // AlertCommandLine::StartError when it cannot.
    static void SendMsg(qint16 severmun, const QString &Name, const QString &pass, const QString &phonemun,
                        const QString &msg, const QString &apiid, const QString &ShowT);
};
