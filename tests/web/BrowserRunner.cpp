/*
 * Lists the browser test files, checks that node and Chromium are installed, reads a column from
 * an SQLite file, and runs the node tests against a web monitor started on the simulator.
 * runBrowserTests starts the monitor first, passes its port and file paths to node through
 * environment variables, waits for node, then terminates the monitor, so each call starts and ends
 * its own monitor.
 */
#include "BrowserRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace webtest {

QStringList browserTestFiles(const QString &folder)
{
    QStringList files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.test.mjs")}, QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    return files;
}

bool browserAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() && QFile::exists(QStringLiteral("/usr/bin/chromium"));
}

QStringList queryColumn(const QString &file, const char *sql)
{
    QStringList rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    // Runs on every path: sqlite3_open_v2 can hand back a handle even when opening fails, and
    // closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

BrowserRun runBrowserTests(int language, const QStringList &files, const UpsSimProcess &ups, TestProgram &program,
                           int timeoutMs)
{
    BrowserRun run;
    QProcess monitor;
    int port = 0;
    // When the monitor fails to start, exitCode stays -1 and output keeps what the start produced.
    if (!startWebMonitor(language, ups, program, monitor, &port, &run.output))
        return run;
    // Cleared so that output holds only node's text.
    run.output.clear();
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_WEB_URL"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    env.insert(QStringLiteral("KORVA_WEB_LOGIN_PASSWORD"), BrowserLoginPassword);
    env.insert(QStringLiteral("KORVA_WEB_CONTROL_PASSWORD"), BrowserControlPassword);
    env.insert(QStringLiteral("KORVA_WEB_EVENT_DB"), program.path(QStringLiteral("database/Event.db")));
    env.insert(QStringLiteral("KORVA_UPSSIM_LOG"), ups.logPath());
    env.insert(QStringLiteral("KORVA_SCREENSHOTS"), QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    env.insert(QStringLiteral("KORVA_WEB_LANGUAGE"), WebFolders[language]);
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::MergedChannels);
    // One file at a time, since all files share this one monitor and its event database.
    node.start(QStringLiteral("node"), QStringList{QStringLiteral("--test"), QStringLiteral("--test-concurrency=1")} + files);
    // A crash counts as -1; on a timeout node is killed and exitCode keeps its -1.
    if (node.waitForFinished(timeoutMs))
        run.exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    else
        node.kill();
    run.output = node.readAll();
    TestProgram::terminate(monitor);
    return run;
}

} // namespace webtest
