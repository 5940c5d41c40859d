// The monitor as a process: switches, a second start, the service's stop
// request, start-up failures on a run without a display.

#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using korva::testing::TestProgram;

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A config.kvx that mails on the program end (event 2) only, and a mail
// program in the folder that records each mail it is asked to send.
void mailOnProgramEnd(TestProgram &program)
{
    program.writeConfig(false, 0);
    QStringList lines = program.configLines();
    lines[11] = QStringLiteral("FTFFFFFFFFFF");
    program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    program.writeFile(QStringLiteral("Sendrel"), "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/mails.log\"\n");
    QFile(program.path(QStringLiteral("Sendrel"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// The mails sent so far (whole lines only: a mail program may still be
// writing its line).
QStringList mails(const TestProgram &program)
{
    QString log = readText(program.path(QStringLiteral("mails.log")));
    log.truncate(log.lastIndexOf('\n') + 1);
    return log.split('\n', Qt::SkipEmptyParts);
}

// Mails are sent detached: waits until `count` have come.
QStringList waitForMails(const TestProgram &program, int count)
{
    waitFor([&] { return mails(program).size() >= count; });
    return mails(program);
}

// The first-run search: seven seconds on USB, then the serial ports one by
// one, on a loaded machine too.
constexpr int SearchEndsWithinMs = 2 * GenerousWaitMs;

} // namespace

// Each switch of a process started while no monitor runs: what reaches the
// host, and that the process ends without a program end (no row, no mail).
TEST(ControllerProcess, SwitchTable)
{
    struct Case {
        const char *argument;
        bool systemctlFails;
        QStringList calls;
        bool unitAfter;
        bool autostartAfter;
    };
    const Case cases[] = {
        {"\\install", false, {"daemon-reload", "enable korvaservice.service"}, true, false},
        {"\\install", true, {"daemon-reload"}, true, true},
        {"\\start", false, {"start korvaservice.service"}, false, false},
        {"\\close", false, {"stop korvaservice.service"}, false, false},
        {"\\uninstall", false, {"disable korvaservice.service", "daemon-reload"}, false, false},
    };
    for (const Case &c : cases) {
        TestProgram program;
        mailOnProgramEnd(program);
        if (c.systemctlFails)
            program.failSystemctl();
        int exitCode = -1;
        ASSERT_TRUE(program.run("Korva", {QString::fromUtf8(c.argument)}, &exitCode)) << c.argument;
        EXPECT_EQ(exitCode, 0) << c.argument;
        // Detached systemctl calls may land a moment after the end.
        waitFor([&] { return program.systemctlCalls().size() >= c.calls.size(); });
        EXPECT_EQ(program.systemctlCalls(), c.calls) << c.argument;
        EXPECT_EQ(QFile::exists(program.path("../host/units/korvaservice.service")), c.unitAfter) << c.argument;
        const QString autostart = readText(program.path("../host/config/autostart/Korva.desktop"));
        EXPECT_EQ(!autostart.isEmpty(), c.autostartAfter) << c.argument;
        if (c.autostartAfter) {
            EXPECT_TRUE(autostart.contains(QStringLiteral("/Korva\" \"\\\\\\\\M\"\n"))) << autostart.toStdString();
        }
        EXPECT_EQ(program.eventTypes(), QList<int>{}) << c.argument;
        letEventsRun(300);
        EXPECT_EQ(mails(program), QStringList{}) << c.argument;
    }
}

TEST(ControllerProcess, UnitRunsTheInstallingProgramFromItsFolder)
{
    TestProgram program;
    program.writeConfig(false, 0);
    int exitCode = -1;
    ASSERT_TRUE(program.run("Quenlo", {"\\install"}, &exitCode));
    const QString unit = readText(program.path("../host/units/korvaservice.service"));
    EXPECT_TRUE(unit.contains(QStringLiteral("ExecStart=\"%1\"\n").arg(TestProgram::programPath("Quenlo"))))
        << unit.toStdString();
    EXPECT_TRUE(unit.contains(QStringLiteral("\"KORVA_HOME=%1\"").arg(program.folder()))) << unit.toStdString();
}

TEST(ControllerProcess, SecondStartsEndWhileTheMonitorRunsOn)
{
    TestProgram program;
    mailOnProgramEnd(program);
    QProcess monitor;
    ASSERT_TRUE(program.start(monitor, "Korva"));

    // A plain second start, a log-on start, "\start", and the other build.
    const QList<QPair<QString, QStringList>> starts{
        {"Korva", {}}, {"Korva", {"\\M"}}, {"Korva", {"\\start"}}, {"Quenlo", {}}};
    for (const auto &[name, args] : starts) {
        int exitCode = -1;
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(program.run(name, args, &exitCode)) << name.toStdString();
        EXPECT_EQ(exitCode, 0) << name.toStdString();
        EXPECT_LT(t.elapsed(), 5000) << name.toStdString();
    }
    EXPECT_EQ(monitor.state(), QProcess::Running);
    // "\start" with a monitor running shows it instead of starting the service.
    EXPECT_EQ(program.systemctlCalls(), QStringList{});
    // No program end of the short-lived processes, only the monitor's start.
    EXPECT_EQ(program.eventTypes(), QList<int>{1});
    letEventsRun(1000);
    EXPECT_EQ(mails(program), QStringList{});

    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2}));
    // The monitor's own end mails once.
    EXPECT_EQ(waitForMails(program, 1).size(), 1);
}

TEST(ControllerProcess, SigtermIsTheOrderlyEnd)
{
    TestProgram program;
    program.writeConfig(false, 0);
    QProcess monitor;
    ASSERT_TRUE(program.start(monitor, "Korva", {"\\M"}));
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2}));
    // The next start is not refused by anything the first one left behind.
    QProcess next;
    ASSERT_TRUE(program.start(next, "Korva"));
    EXPECT_EQ(TestProgram::terminate(next), 0);
}

TEST(ControllerProcess, LfConfigStartsTheMonitor)
{
    TestProgram program;
    program.writeConfig(false, 0, "\n");
    QProcess monitor;
    ASSERT_TRUE(program.start(monitor, "Korva"));
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
}

// Without a display nobody answers "Initial Error!": it is logged and the
// process ends with a failure code instead of waiting.
TEST(ControllerProcess, HeadlessStartUpFailureEndsNonZero)
{
    struct Case {
        const char *name;
        std::function<void(TestProgram &)> breakIt;
    };
    const Case cases[] = {
        {"FiftyTwoLines", [](TestProgram &p) {
             QStringList lines = p.configLines().mid(0, 52);
             p.writeFile("config.kvx", (lines.join("\r\n") + "\r\n").toUtf8());
         }},
        {"NoTrayPicture", [](TestProgram &p) {
             QFile::remove(p.path("Image/ico1.ico"));
             QFile::remove(p.path("Image/Ico1.ico"));
         }},
        {"NoDatabases", [](TestProgram &p) { QDir(p.path("database")).removeRecursively(); }},
    };
    for (const Case &c : cases) {
        TestProgram program;
        program.writeConfig(false, 0);
        c.breakIt(program);
        int exitCode = 0;
        QByteArray errors;
        ASSERT_TRUE(program.run("Korva", {}, &exitCode, &errors)) << c.name;
        EXPECT_EQ(exitCode, 1) << c.name;
        // The box bears the program's name, also when the configuration
        // failed before the name was set.
        EXPECT_TRUE(errors.contains("Korva: Initial Error!")) << c.name << errors.toStdString();
    }
}

TEST(ControllerProcess, HeadlessMissingConfigIsLoggedAndTheStartGoesOn)
{
    TestProgram program;
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(program.start(monitor, "Korva"));
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    EXPECT_TRUE(monitor.readAllStandardError().contains("LOAD CONFIG ERROR"));
}

// The service's stop request while the first-run search waits for the UPS
// (a wait that lets every event run): the orderly end, at once.
TEST(ControllerProcess, SigtermDuringTheFirstRunSearch)
{
    TestProgram program;
    program.writeConfig(true, 0);
    // Dalvoro is started just before the search: once it ran, the search
    // is under way, with most of its seven seconds on USB ahead.
    program.writeFile(QStringLiteral("Dalvoro"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/dalvoro.ran\"\n");
    QFile(program.path(QStringLiteral("Dalvoro"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcess monitor;
    ASSERT_TRUE(program.start(monitor, "Korva"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(program.path(QStringLiteral("dalvoro.ran"))); }));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2}));
    EXPECT_EQ(program.configLines().value(0), "T"); // the search never finished
}

// A first start with no config.kvx: the defaults, the search finds the
// simulated UPS on COM3, the file is saved, the link polls it, and SIGTERM
// ends the monitor cleanly.
TEST(ControllerProcess, FirstStartFindsTheUpsAndSavesItsPort)
{
    korva::testing::UpsSimProcess ups;
    ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
    TestProgram program;
    program.mapPort(3, ups.devicePath());
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(program.start(monitor, "Korva"));

    waitFor([&] { return program.configLines().value(0) == "F"; }, SearchEndsWithinMs);
    const QStringList lines = program.configLines();
    ASSERT_EQ(lines.size(), 53);
    EXPECT_EQ(lines.mid(0, 7), (QStringList{"F", "3", "5", "1", "C", "1888", "T"}));
    // After the search the link polls the UPS with the status query.
    const int probes = int(ups.loggedCommands().size());
    waitFor([&] { return ups.loggedCommands().size() >= probes + 2; });
    EXPECT_TRUE(ups.loggedCommands().mid(probes).contains("Q1"));

    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    const QList<int> events = program.eventTypes();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first(), 1);
    EXPECT_EQ(events.last(), 2);
    EXPECT_TRUE(monitor.readAllStandardError().contains("LOAD CONFIG ERROR"));
}

// A first run whose file already names a serial port: the link holds that
// port open while the search runs, and the UPS answers on another one. The
// link moves to the port found, and the monitor polls the UPS there.
TEST(ControllerProcess, FirstRunMovesTheOpenLinkToThePortFound)
{
    korva::testing::UpsSimProcess silent;
    ASSERT_TRUE(silent.start({"--command", "silent on"})) << silent.errorText().toStdString();
    korva::testing::UpsSimProcess ups;
    ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
    TestProgram program;
    program.writeConfig(true, 3);
    program.mapPort(3, silent.devicePath());
    program.mapPort(4, ups.devicePath());
    QProcess monitor;
    ASSERT_TRUE(program.start(monitor, "Korva"));

    waitFor([&] { return program.configLines().value(0) == "F"; }, SearchEndsWithinMs);
    EXPECT_EQ(program.configLines().mid(0, 2), (QStringList{"F", "4"}));
    // Event 3: the link is up, on COM4.
    EXPECT_TRUE(waitFor([&] { return program.eventTypes().contains(3); }));
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
}

namespace {

// Copies a folder with everything in it.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

QList<int> eventTypesIn(const QString &eventDb)
{
    QList<int> types;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(eventDb).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type FROM allevent ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                types << sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return types;
}

} // namespace

// The program folder the build assembles, copied as an installer would:
// the monitor starts from it with nothing added but a config.kvx and a
// port map, and ends cleanly on SIGTERM.
TEST(ControllerProcess, StartsFromACopyOfTheBuiltProgramFolder)
{
    TestProgram program; // its host folders keep the run away from the host
    QTemporaryDir temp;
    const QString home = temp.filePath(QStringLiteral("korva"));
    ASSERT_TRUE(copyFolder(QStringLiteral(KORVA_PROGRAM_DIR), home));
    program.writeConfig(false, 0);
    ASSERT_TRUE(QFile::copy(program.path(QStringLiteral("config.kvx")), home + QStringLiteral("/config.kvx")));
    ASSERT_TRUE(QFile::copy(program.path(QStringLiteral("serialports.map")), home + QStringLiteral("/serialports.map")));

    QProcessEnvironment env = program.environment();
    env.insert(QStringLiteral("KORVA_HOME"), home);
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.start(TestProgram::programPath(QStringLiteral("Korva")), {});
    ASSERT_TRUE(monitor.waitForStarted());
    const QString eventDb = home + QStringLiteral("/database/Event.db");
    waitFor([&] { return !eventTypesIn(eventDb).isEmpty() || monitor.state() != QProcess::Running; });
    ASSERT_EQ(eventTypesIn(eventDb), QList<int>{1}) << monitor.readAllStandardError().toStdString();
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    EXPECT_EQ(eventTypesIn(eventDb), (QList<int>{1, 2}));
}
