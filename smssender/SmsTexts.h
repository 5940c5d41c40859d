#pragma once

#include <QString>
#include <QStringList>

namespace txtsend {

// The language texts of TXTSEND. Where they cannot be read, every text
// stays empty.
struct SmsTexts
{
    static constexpr int StatusCount = 7;   // rows 183-189
    static constexpr int ReplyCount = 11;   // rows 190-200
    static constexpr int ErrorCount = 26;   // rows 218-243

    QStringList StatusText = emptyTexts(StatusCount);
    QStringList ReplyText = emptyTexts(ReplyCount);
    QStringList ErrorText = emptyTexts(ErrorCount);
    QString okCaption;      // row 82
    QString startStatus;    // row 185, the status line at start
    QString noGateway;      // row 286, the cause shown when txtsend.ini gives no usable address
    // Causes of a failed send that the tables above have no text for.
    QString zeroPhone;      // row 344, an alert's phone number that begins with 0
    QString noSuchGateway;  // row 345, a gateway number other than 0 and 1
    QString noKnownCode;    // row 346, an answer without a code of the reply tables
    QString closedEarly;    // row 347, the window closed before the gateway answered
    QString noAnswer;       // row 348, the gateway gave no answer to the request
    QString refused;        // row 362, the gateway refused the connection (its address and port follow)
    QString hostNotFound;   // row 363, the gateway's host name was not found (the name follows)
    QString unknownOutcome; // row 364, the window closed after the request reached the gateway

    // Roles of StatusText.
    enum Status {
        ZeroPhoneText = 0,
        ZeroPhoneTitle = 1,
        Connecting = 2,
        FailurePrefix = 3,
        Connected = 4,
        Sent = 5,
        TimedOut = 6,
    };

    // Reads the texts of language 0-2 from the LangData table of the given
    // database. When it cannot be read the texts stay empty and error says
    // why.
    static SmsTexts InitLanguage(const QString &databasePath, int language, QString *error = nullptr);

private:
    static QStringList emptyTexts(int count);
};

} // namespace txtsend
