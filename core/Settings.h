#pragma once
// The program-wide settings: every value kept in config.kvx. Read once at
// start by Form12::ReadConfig, written whole by DataCenter::SaveConfig.
// Everyone reads them through DataCenter::settings(); only the settings
// windows, the language chooser and the first-run port search change them
// (each followed by a save). The link port of line 2 lives on the
// controller (Form12.ConnectPort), not here.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <map>

namespace DataCenter {

constexpr int EventCount = 12;

struct Settings {
    bool FirstRun = false;             // line 1
    qint16 SysShuntDownDelay = 0;      // line 3, minutes
    qint16 UPSShuntDownDelay = 0;      // line 4, minutes
    bool Celsius = false;              // line 5 ("C"/"F")
    qint16 WebPort = 0;                // line 6
    bool NetworkOn = false;            // line 7
    QString LoginPassword;             // line 8
    QString ControlPassword;           // line 9
    bool AutoSaveOn = false;           // line 10
    // Line 11. Changed only through DataCenter::SetLanguage, which also
    // keeps HttpFolder (the web pages of that language, with its trailing
    // backslash, relative to the program folder).
    qint16 LanguageIndex = 0;
    QString HttpFolder = QStringLiteral("httpEnglish\\");

    std::array<bool, EventCount> MailOn{};       // line 12, element i = event i+1
    QString MailHost;                            // line 13
    QString MailFromName;                        // line 14
    QString MailFromAddr;                        // line 15
    QString MailToName;                          // line 16
    QString MailToAddr;                          // line 17
    QString MailSubject;                         // line 18
    std::array<QString, EventCount> MailText;    // lines 19-30

    std::array<bool, EventCount> SmsOn{};        // line 31
    qint16 SmsProvider = 0;                      // line 32, gateway 0 or 1
    QString SmsUser;                             // line 33
    QString SmsPass;                             // line 34
    QString SmsPhone;                            // line 35
    QString SmsApiId;                            // line 36
    std::array<QString, EventCount> SmsText;     // lines 37-48

    qint16 PowerFailSysTime = 0;       // line 49, minutes
    qint16 PowerFailUPSTime = 0;       // line 50
    qint16 BatLowSysTime = 0;          // line 51
    qint16 BatLowUPSTime = 0;          // line 52
    bool PowerFailSysOn = false;       // line 53, character 1
    bool PowerFailUPSOn = false;       // character 2
    bool BatLowSysOn = false;          // character 3
    bool BatLowUPSOn = false;          // character 4
    bool EventPopup = false;           // character 5

    // Text lines of the file that were not UTF-8 when read, by line number:
    // their bytes and the text they were read as (each undecodable byte a
    // replacement character). A save writes such a line back byte for byte
    // while its setting still holds that text, so that a line nobody
    // edited never changes.
    struct KeptLine {
        QByteArray bytes;
        QString readAs;
    };
    std::map<int, KeptLine> KeptLines;
};

// The one settings record of the running program.
Settings &settings();

} // namespace DataCenter
