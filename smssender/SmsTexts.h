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
