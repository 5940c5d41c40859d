#pragma once
// Form5, the e-mail alert window. Its public service, the alert mail:
// mailto starts the mail program Sendrel with the nine fields of a mail
// (host, sender name and address, recipient name and address, subject,
// body, kind, language) and does not wait for it.

#include <QString>

class Form5
{
public:
    static constexpr int Number = 5;

    // The one argument of Sendrel: "[host][fromName][fromMail][toName]
    // [toMail][subject][body][kind][language]" ("F" alert, "T" test).
    static QString MailCommandLine(const QString &inHostName, const QString &inFromName,
                                   const QString &inFromMail, const QString &inToName,
                                   const QString &inToMail, const QString &inMailSubject,
                                   const QString &body, const QString &kind);

    // The body of an alert: SendMsg, and when the web server is on, two
    // line breaks and " http://<local address>:<WebPort>/index.htm".
    static QString AlertBody(const QString &SendMsg);

    // Sends an alert mail (kind "F"). Always starts the program (callers
    // test MailOn); throws AlertCommandLine::StartError when it cannot.
    static void mailto(const QString &inHostName, const QString &inFromName, const QString &inFromMail,
                       const QString &inToName, const QString &inToMail, const QString &inMailSubject,
                       const QString &SendMsg);
};
