#include "BrowserRunner.h"

#include "FreePort.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>

#include <sqlite3.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace webtest {

namespace {

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// Listening on the port, and linked to the UPS (its readings are in).
bool serving(int port, const UpsSimProcess &ups)
{
    return waitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        return probe.waitForConnected(1000) && ups.loggedCommands().contains(QStringLiteral("I"));
    }, 30000);
}

} // namespace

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
    sqlite3_close(db);
    return rows;
}

BrowserRun runBrowserTests(int language, const QStringList &files, const UpsSimProcess &ups, TestProgram &program,
                           int timeoutMs)
{
    const QString folders[] = {QStringLiteral("httpEnglish"), QStringLiteral("httpBig5"), QStringLiteral("httpGB232")};
    for (const QString &folder : folders)
        copyFolder(QStringLiteral(KORVA_PROGRAM_DIR "/") + folder, program.path(folder));
    QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"), program.path(QStringLiteral("database/LangData.db")));
    program.mapPort(1, ups.devicePath());

    // A port that was free a moment ago may have been taken meanwhile by a
    // test running in parallel: then the monitor starts again on another.
    BrowserRun run;
    QProcess monitor;
    int port = 0;
    for (int attempt = 1;; ++attempt) {
        port = freePort();
        program.writeConfig(false, 1);
        QStringList lines = program.configLines();
        lines[5] = QString::number(port);
        lines[6] = QStringLiteral("T");
        lines[7] = BrowserLoginPassword;
        lines[8] = BrowserControlPassword;
        lines[10] = QString::number(language);
        program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        if (program.start(monitor, QStringLiteral("Korva")) && serving(port, ups))
            break;
        run.output = "the monitor did not come up: " + monitor.readAllStandardError();
        TestProgram::terminate(monitor);
        if (attempt == 3)
            return run;
    }
    run.output.clear();
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_WEB_URL"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    env.insert(QStringLiteral("KORVA_WEB_LOGIN_PASSWORD"), BrowserLoginPassword);
    env.insert(QStringLiteral("KORVA_WEB_CONTROL_PASSWORD"), BrowserControlPassword);
    env.insert(QStringLiteral("KORVA_WEB_EVENT_DB"), program.path(QStringLiteral("database/Event.db")));
    env.insert(QStringLiteral("KORVA_UPSSIM_LOG"), ups.logPath());
    env.insert(QStringLiteral("KORVA_SCREENSHOTS"), QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    env.insert(QStringLiteral("KORVA_WEB_LANGUAGE"), folders[language]);
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), QStringList{QStringLiteral("--test"), QStringLiteral("--test-concurrency=1")} + files);
    if (node.waitForFinished(timeoutMs))
        run.exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    else
        node.kill();
    run.output = node.readAll();
    TestProgram::terminate(monitor);
    return run;
}

} // namespace webtest
