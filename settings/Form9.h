#pragma once
// Form9, the SMS alert window: the gateway, its account, password and
// api_id (gateway 1 only), the phone number, and per event type whether an
// SMS goes out and its text, which the editor keeps within one message.
// It sends a test SMS and saves everything with OK.
//
// Its public service, the SMS: SendMsg starts the SMS sender TXTSEND with
// the eight fields of a message (gateway, account, password, phone, text,
// api_id, mode, language) and does not wait for it. The first alert loads
// the window hidden.

#include "platform/forms/ComboBox.h"
#include "settings/AlertCommandLine.h"
#include "settings/AlertWindow.h"

#include <QString>
#include <QtGlobal>

class Form9 : public AlertWindow
{
    Q_OBJECT
public:
    static constexpr int Number = 9;
    // Characters of one SMS: fewer when a character lies outside 7-bit ASCII.
    static constexpr int TextLimit = 160;
    static constexpr int WideTextLimit = 70;

    Form9();

    // The one argument of TXTSEND: "[gateway][Name][pass][phone][msg]
    // [apiid][ShowT][language]", the gateway as decimal digits.
    static QString SmsCommandLine(qint16 severmun, const QString &Name, const QString &pass,
                                  const QString &phonemun, const QString &msg, const QString &apiid,
                                  const QString &ShowT);

    // Sends an SMS ("F" alert, "T" test: TXTSEND shows its window only
    // then), the line on TXTSEND's standard input; `about` (an alert's
    // event, in English) goes to TXTSEND to name in its line on standard
    // error. Always starts the program (callers test SmsOn); throws
    // AlertCommandLine::StartError when it cannot, and `ended` hears how a
    // TXTSEND that started came out (a test's only when its window has
    // closed).
    static void SendMsg(qint16 severmun, const QString &Name, const QString &pass, const QString &phonemun,
                        const QString &msg, const QString &apiid, const QString &ShowT, const QString &about,
                        const AlertCommandLine::Ended &ended);

    korva::ComboBox *Combo1;   // the gateway; its index is the gateway number
    korva::TextBox *Text3;     // account
    korva::TextBox *Text1;     // api_id, shown for gateway 1 only
    korva::TextBox *Text5;     // password
    korva::TextBox *Text6;     // phone number

    // The gateway of the last click on the list (1 after load).
    qint16 Gateway = 1;

    // The window's branch of the language routine.
    void applyTexts();

protected:
    void onLoad() override;
    void onActivate() override;
    void sendTest() override;
    void gridScrolled() override;

private:
    void Combo1_Click();
    void Command2_Click();
    void SendTestMsg();
    void Text7_Change();
};
