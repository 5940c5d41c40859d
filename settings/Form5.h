#pragma once
// Form5, the e-mail alert window: the mail server, sender, recipient and
// test subject, and per event type whether a mail goes out and its text.
// It sends a test mail and saves everything with OK.
//
// Its public service, the alert mail: mailto starts the mail program
// Sendrel with the nine fields of a mail (host, sender name and address,
// recipient name and address, subject, body, kind, language) and does not
// wait for it. The first alert loads the window hidden.

#include "settings/AlertCommandLine.h"
#include "settings/AlertWindow.h"

#include <QString>

class Form5 : public AlertWindow
{
    Q_OBJECT
public:
    static constexpr int Number = 5;

    Form5();

    // The one argument of Sendrel: "[host][fromName][fromMail][toName]
    // [toMail][subject][body][kind][language]" ("F" alert, "T" test).
    static QString MailCommandLine(const QString &inHostName, const QString &inFromName,
                                   const QString &inFromMail, const QString &inToName,
                                   const QString &inToMail, const QString &inMailSubject,
                                   const QString &body, const QString &kind);

    // The body of an alert: SendMsg, and while the web server serves, the
    // link to it.
    static QString AlertBody(const QString &SendMsg);
    // Two line breaks and the address "http://<address>:<port>/index.htm".
    static QString ServerLink(const QString &address);

    // Sends an alert mail (kind "F") from the saved settings' values given.
    // Always starts the program (callers test MailOn); throws
    // AlertCommandLine::StartError when it cannot, and `ended` hears how
    // the mail program's run came out.
    static void mailto(const QString &inHostName, const QString &inFromName, const QString &inFromMail,
                       const QString &inToName, const QString &inToMail, const QString &inMailSubject,
                       const QString &SendMsg, const AlertCommandLine::Ended &ended);

    korva::TextBox *Text1;   // mail server
    korva::TextBox *Text3;   // sender name
    korva::TextBox *Text2;   // sender address
    korva::TextBox *Text5;   // recipient name
    korva::TextBox *Text4;   // recipient address
    korva::TextBox *Text6;   // subject of the test mail

    // The window's branch of the language routine.
    void applyTexts();

protected:
    void onLoad() override;
    void onActivate() override;
    void sendTest() override;
    void gridScrolled() override;

private:
    void SendTestMail();
    void Command2_Click();
    void Text7_KeyPress(int &KeyAscii);
    void Text7_LostFocus();
    QList<korva::TextBox *> boxes() const;
    // False after a message (row 285 and the limit) when a mail from these
    // boxes would not fit into the mail program's one argument: the test
    // mail, and with `alerts` the alert mail of each event whose mail is on.
    // The focus goes into the longest box, or onto the text's cell.
    bool mailsFit(bool alerts);
};
