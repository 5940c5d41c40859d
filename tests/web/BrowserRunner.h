#pragma once
// Runs node test files of the browser tests against a Korva started here on
// the UPS simulator, in one of the three languages, with the environment
// the tests read (support.mjs): the server's address, both passwords, the
// event database, the simulator's log and the screenshot folder.

#include "WebMonitor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace webtest {

struct BrowserRun {
    int exitCode = -1;
    QByteArray output;
};

// The test files (*.test.mjs) of a folder, in name order.
QStringList browserTestFiles(const QString &folder);

// Language 0 English, 1 Traditional, 2 Simplified Chinese.
BrowserRun runBrowserTests(int language, const QStringList &files, const korva::testing::UpsSimProcess &ups,
                           korva::testing::TestProgram &program, int timeoutMs = 240000);

// The first column of a query's rows on a database file.
QStringList queryColumn(const QString &file, const char *sql);

// node and Chromium are there.
bool browserAvailable();

} // namespace webtest
