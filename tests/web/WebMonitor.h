#pragma once
// Korva started here on the UPS simulator with its web server on: the
// program folder gets the built web folders, the language table and the
// no-data picture, a config.kvx with the web server on a free port, both
// passwords and the language; the start returns once the server listens
// and the UPS's readings are in.

#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "web/MD5BAS.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace webtest {

inline const QString BrowserLoginPassword = QStringLiteral("secret123");
inline const QString BrowserControlPassword = QStringLiteral("ctl456");

// The cookie a browser logs in with: the hash of the login password's hash
// and the key of the login page it was shown.
inline QString sessionCookie(const QString &loginKey)
{
    return QStringLiteral("kv=") + MD5BAS::MD5Hex(MD5BAS::MD5Hex(BrowserLoginPassword) + loginKey);
}

// The web folder of each language: 0 English, 1 Traditional, 2 Simplified Chinese.
inline const QString WebFolders[] = {QStringLiteral("httpEnglish"), QStringLiteral("httpBig5"), QStringLiteral("httpGB232")};

// Starts `monitor` (set up by the caller, a child-process modifier
// included) and gives the port it serves on; false with the reason in
// `why` when it did not come up.
bool startWebMonitor(int language, const korva::testing::UpsSimProcess &ups, korva::testing::TestProgram &program,
                     QProcess &monitor, int *port, QByteArray *why);

} // namespace webtest
