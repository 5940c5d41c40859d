// The web pages in headless Chromium against the real monitor and the UPS
// simulator: the node test files of tests/web/browser run against a Korva
// started here, once per language; then the event database and the
// simulator's log are checked.

#include "FreePort.h"
#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <sqlite3.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;

namespace {

const QString LoginPassword = QStringLiteral("secret123");
const QString ControlPassword = QStringLiteral("ctl456");
const QString BrowserTests = QStringLiteral(KORVA_SOURCE_DIR "/tests/web/browser");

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

QStringList query(const QString &file, const char *sql)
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

struct BrowserRun {
    int exitCode = -1;
    QByteArray output;
};

// One language: the monitor on the simulator, then the given test files.
BrowserRun runBrowserTests(int language, const QStringList &files, const UpsSimProcess &ups, TestProgram &program)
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
        port = webtest::freePort();
        program.writeConfig(false, 1);
        QStringList lines = program.configLines();
        lines[5] = QString::number(port);
        lines[6] = QStringLiteral("T");
        lines[7] = LoginPassword;
        lines[8] = ControlPassword;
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
    env.insert(QStringLiteral("KORVA_WEB_LOGIN_PASSWORD"), LoginPassword);
    env.insert(QStringLiteral("KORVA_WEB_CONTROL_PASSWORD"), ControlPassword);
    env.insert(QStringLiteral("KORVA_WEB_EVENT_DB"), program.path(QStringLiteral("database/Event.db")));
    env.insert(QStringLiteral("KORVA_UPSSIM_LOG"), ups.logPath());
    env.insert(QStringLiteral("KORVA_SCREENSHOTS"), QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    env.insert(QStringLiteral("KORVA_WEB_LANGUAGE"), folders[language]);
    QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), QStringList{QStringLiteral("--test"), QStringLiteral("--test-concurrency=1")} + files);
    if (node.waitForFinished(240000))
        run.exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    else
        node.kill();
    run.output = node.readAll();
    TestProgram::terminate(monitor);
    return run;
}

QStringList browserTestFiles()
{
    QStringList files;
    for (const QString &name : QDir(BrowserTests).entryList({QStringLiteral("*.test.mjs")}, QDir::Files, QDir::Name))
        files << BrowserTests + QLatin1Char('/') + name;
    return files;
}

} // namespace

TEST(WebBrowser, PagesInChromiumAgainstTheMonitor)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() || !QFile::exists(QStringLiteral("/usr/bin/chromium")))
        FAIL() << "node and /usr/bin/chromium are needed: run scripts/setup.sh";
    UpsSimProcess ups;
    ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
    TestProgram program;
    const BrowserRun run = runBrowserTests(0, browserTestFiles(), ups, program);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();

    // Three logins (the failed one left no row), the self-test and the
    // shutdown reached the UPS, in that order.
    EXPECT_EQ(query(program.path(QStringLiteral("database/Event.db")), "SELECT loginIP FROM HTTPLOG ORDER BY rowid"),
              (QStringList{"127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1"}));
    const QStringList commands = ups.loggedCommands();
    const qsizetype test = commands.indexOf(QStringLiteral("T"));
    EXPECT_GE(test, 0);
    EXPECT_GT(commands.indexOf(QStringLiteral("S01R0001")), test);
}

TEST(WebBrowser, PagesOfTheOtherLanguages)
{
    for (int language : {1, 2}) {
        UpsSimProcess ups;
        ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
        TestProgram program;
        const BrowserRun run = runBrowserTests(language, {BrowserTests + QStringLiteral("/30-screenshots.test.mjs")}, ups, program);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
}
