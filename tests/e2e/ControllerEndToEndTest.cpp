// The monitor as a process: switches, a second start, the service's stop
// request, start-up failures on a run without a display.

#include "EnvVar.h"
#include "OtherUser.h"
#include "TestProgram.h"
#include "UpsSimProcess.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using korva::testing::OtherUser;
using korva::testing::TestProgram;
using korva::testing::connectError;
using korva::testing::createError;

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

// What a run without a display writes on standard error of its "Initial
// Error!" box: one line, the box's first line and the cause under it
// joined by a blank. The cause; empty when there was no such box.
const QByteArray InitialError = "Korva: Initial Error! ";

QByteArray initialErrorCause(const QByteArray &errors)
{
    const qsizetype at = errors.indexOf(InitialError);
    if (at < 0)
        return QByteArray();
    const QByteArray cause = errors.mid(at + InitialError.size());
    return cause.left(cause.indexOf('\n'));
}

// True when standard error says the start failed with the cause on the
// same line: it names `file` and holds `reason`.
::testing::AssertionResult boxSaysWhy(const QByteArray &errors, const QByteArray &file, const QByteArray &reason = {})
{
    const QByteArray cause = initialErrorCause(errors);
    if (cause.isEmpty() || cause.startsWith("Korva:") || cause.contains("\\n")
        || !cause.contains(file) || !cause.contains(reason))
        return ::testing::AssertionFailure() << "the cause: " << cause.toStdString() << "\nstandard error:\n"
                                             << errors.toStdString();
    return ::testing::AssertionSuccess();
}

// Mails are sent detached: waits until `count` have come.
QStringList waitForMails(const TestProgram &program, int count)
{
    waitFor([&] { return mails(program).size() >= count; });
    return mails(program);
}

// upssim on a pseudo-terminal at COM5, and the real monitor started on it
// until the link is up (event 3).
struct MonitorOnUpssim {
    ::testing::AssertionResult start()
    {
        if (!ups.start())
            return ::testing::AssertionFailure() << "upssim: " << ups.errorText().toStdString();
        program.writeConfig(false, 5);
        program.mapPort(5, ups.devicePath());
        if (!program.start(monitor, "Korva"))
            return ::testing::AssertionFailure() << "the monitor did not start";
        if (!waitFor([&] { return program.eventTypes().contains(3); }))
            return ::testing::AssertionFailure() << "no link to upssim";
        return ::testing::AssertionSuccess();
    }

    korva::testing::UpsSimProcess ups;
    TestProgram program;
    QProcess monitor;
};

// The first-run search: seven seconds on USB, then the serial ports one by
// one, on a loaded machine too.
constexpr int SearchEndsWithinMs = 2 * GenerousWaitMs;

// Lets a first run's search end (its port saved, or the save said to have
// failed) and ends the monitor: what it said on standard error.
QByteArray errorsOfTheFirstSearch(const TestProgram &program, QProcess &monitor)
{
    QByteArray errors;
    waitFor(
        [&] {
            errors += monitor.readAllStandardError();
            return program.configLines().value(0) == "F" || errors.contains("was not saved");
        },
        SearchEndsWithinMs);
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    return errors + monitor.readAllStandardError();
}

} // namespace

// Each switch of a process started while no monitor runs: what reaches the
// host, and that the process ends without a program end (no row, no mail).
// A switch whose action fails (systemctl refuses, or there is none on the
// PATH) ends non-zero and leaves the unit as it was; a failed install
// writes the log-on start entry instead.
TEST(ControllerProcess, SwitchTable)
{
    enum class Systemctl { Works, Fails, Absent };
    struct Case {
        const char *argument;
        Systemctl systemctl;
        bool unitBefore;
        QStringList calls;
        int exitCode;
        bool unitAfter;
        bool autostartAfter;
    };
    const Case cases[] = {
        {"\\install", Systemctl::Works, false, {"daemon-reload", "enable korvaservice.service"}, 0, true, false},
        {"\\install", Systemctl::Fails, false, {"daemon-reload"}, 1, false, true},
        {"\\install", Systemctl::Absent, false, {}, 1, false, true},
        {"\\start", Systemctl::Works, true, {"start korvaservice.service"}, 0, true, false},
        {"\\start", Systemctl::Fails, true, {"start korvaservice.service"}, 1, true, false},
        {"\\close", Systemctl::Works, true, {"stop korvaservice.service"}, 0, true, false},
        {"\\close", Systemctl::Absent, true, {}, 1, true, false},
        {"\\uninstall", Systemctl::Works, true, {"disable korvaservice.service", "daemon-reload"}, 0, false, false},
        {"\\uninstall", Systemctl::Works, false, {}, 0, false, false},
        {"\\uninstall", Systemctl::Fails, true, {"disable korvaservice.service"}, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.argument) + (c.systemctl == Systemctl::Works ? "" : c.systemctl == Systemctl::Fails
                                                                                      ? ", systemctl fails"
                                                                                      : ", no systemctl"));
        TestProgram program;
        mailOnProgramEnd(program);
        if (c.systemctl == Systemctl::Fails)
            program.failSystemctl();
        if (c.systemctl == Systemctl::Absent)
            program.removeSystemctl();
        const QString unit = program.path("../host/units/korvaservice.service");
        if (c.unitBefore) {
            QDir().mkpath(QFileInfo(unit).absolutePath());
            QFile file(unit);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Unit]\n");
        }
        int exitCode = -1;
        QByteArray errors;
        ASSERT_TRUE(program.run("Korva", {QString::fromUtf8(c.argument)}, &exitCode, &errors));
        EXPECT_EQ(exitCode, c.exitCode) << errors.toStdString();
        EXPECT_EQ(program.systemctlCalls(), c.calls);
        EXPECT_EQ(QFile::exists(unit), c.unitAfter);
        const QString autostart = readText(program.path("../host/config/autostart/Korva.desktop"));
        EXPECT_EQ(!autostart.isEmpty(), c.autostartAfter);
        if (c.autostartAfter) {
            EXPECT_TRUE(autostart.contains(QStringLiteral("/Korva\" \"\\\\\\\\M\"\n"))) << autostart.toStdString();
            EXPECT_EQ(errors.count("Korva: the service was not installed: "), 1) << errors.toStdString();
            EXPECT_EQ(errors.count("Korva: instead, this user's log-on starts Korva: "), 1) << errors.toStdString();
        }
        EXPECT_EQ(program.eventTypes(), QList<int>{});
        letEventsRun(300);
        EXPECT_EQ(mails(program), QStringList{});
    }
}

// The unit runs the program that installed it, in its program folder, and
// the install says which folder that is and what it still lacks there.
TEST(ControllerProcess, UnitRunsTheInstallingProgramFromItsFolder)
{
    TestProgram program;
    program.writeConfig(false, 0);
    int exitCode = -1;
    QByteArray errors;
    ASSERT_TRUE(program.run("Quenlo", {"\\install"}, &exitCode, &errors));
    EXPECT_EQ(exitCode, 0) << errors.toStdString();
    const QString unit = readText(program.path("../host/units/korvaservice.service"));
    EXPECT_TRUE(unit.contains(QStringLiteral("ExecStart=\"%1\"\n").arg(TestProgram::programPath("Quenlo"))))
        << unit.toStdString();
    EXPECT_TRUE(unit.contains(QStringLiteral("\"KORVA_HOME=%1\"").arg(program.folder()))) << unit.toStdString();
    const QString said = QString::fromUtf8(errors);
    EXPECT_TRUE(said.contains(QStringLiteral("runs %1 in the program folder %2, whose config.kvx, Sendrel and "
                                             "serialports.map it uses; that folder has no Sendrel yet\n")
                                  .arg(TestProgram::programPath("Quenlo"), program.folder())))
        << errors.toStdString();
}

namespace {

// The service manager's notification socket, as systemd hands it to a
// service of Type=notify (NOTIFY_SOCKET): what the monitor tells it.
class NotifySocket
{
public:
    explicit NotifySocket(const QString &path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~NotifySocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isBound() const { return m_bound; }
    QString path() const { return m_path; }
    // Every message that came so far.
    QByteArray received()
    {
        char buffer[512];
        ssize_t n;
        while ((n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0)
            m_received += QByteArray(buffer, n) + '\n';
        return m_received;
    }

private:
    QString m_path;
    int m_fd = -1;
    bool m_bound = false;
    QByteArray m_received;
};

} // namespace

// Started by the service manager: it hears that the service is up once the
// start-up went through (the program start logged), so that "\start" of a
// service whose start fails fails too; a start that fails tells it nothing.
TEST(ControllerProcess, TheServiceManagerHearsOfAStartOnlyOnceItWentThrough)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a start that fails" : "a start that goes through");
        TestProgram program;
        program.writeConfig(false, 0);
        if (fails)
            QDir(program.path("database")).removeRecursively();
        NotifySocket manager(program.root() + QStringLiteral("/notify"));
        ASSERT_TRUE(manager.isBound());
        QProcessEnvironment env = program.environment();
        env.insert(QStringLiteral("NOTIFY_SOCKET"), manager.path());
        QProcess monitor;
        monitor.setProcessEnvironment(env);
        monitor.start(TestProgram::programPath(QStringLiteral("Korva")), {});
        ASSERT_TRUE(monitor.waitForStarted());
        if (fails) {
            ASSERT_TRUE(monitor.waitForFinished(GenerousWaitMs));
            EXPECT_EQ(monitor.exitCode(), 1);
            EXPECT_EQ(manager.received(), QByteArray());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return manager.received().contains("READY=1"); })) << manager.received().toStdString();
        EXPECT_EQ(program.eventTypes(), QList<int>{1});
        EXPECT_EQ(TestProgram::terminate(monitor), 0);
    }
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
        // Each ends on its own; the bound only guards against one that waits.
        ASSERT_TRUE(program.run(name, args, &exitCode, nullptr, GenerousWaitMs)) << name.toStdString();
        EXPECT_EQ(exitCode, 0) << name.toStdString();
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

// The service manager's stop, Ctrl+C and a closed terminal or session all
// end the monitor the orderly way: event 2, and nothing left behind that
// would refuse the next start.
TEST(ControllerProcess, EverySignalOfAnEndIsTheOrderlyEnd)
{
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        TestProgram program;
        program.writeConfig(false, 0);
        QProcess monitor;
        ASSERT_TRUE(program.start(monitor, "Korva", {"\\M"})) << signalNumber;
        const QString socket = program.runtimeFolder() + QStringLiteral("/Korva|FormDDE");
        EXPECT_TRUE(QFileInfo(socket).exists()) << signalNumber;
        EXPECT_EQ(TestProgram::terminate(monitor, 10000, signalNumber), 0) << signalNumber;
        EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2})) << signalNumber;
        EXPECT_FALSE(QFileInfo(socket).exists()) << signalNumber;
        QProcess next;
        ASSERT_TRUE(program.start(next, "Korva")) << signalNumber;
        EXPECT_EQ(TestProgram::terminate(next), 0);
    }
}

// Another local user can neither take the single-instance lock first (here:
// a lock in the shared temporary folder naming a live process of the
// program's name, which an older monitor obeyed) nor reach the monitor's
// folder or socket.
TEST(ControllerProcess, AnotherLocalUserCannotKeepTheMonitorFromStarting)
{
    QString why;
    if (!OtherUser::available(&why))
        GTEST_SKIP() << why.toStdString();
    TestProgram program;
    program.writeConfig(false, 0);
    // Every folder on the way open to all, the temporary folder as /tmp is.
    const QString shared = program.root() + QStringLiteral("/host/tmp");
    for (const QString &folder : {program.root(), program.root() + QStringLiteral("/host")})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);

    const QByteArray staleLock = QFile::encodeName(shared + QStringLiteral("/Korva|FormDDE.lock"));
    const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                               + QCoreApplication::applicationName().toUtf8() + '\n'
                               + QSysInfo::machineHostName().toUtf8() + '\n';
    ASSERT_EQ(OtherUser::run([&] {
                  const int fd = ::open(staleLock.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                  if (fd < 0)
                      return errno;
                  const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
                  ::close(fd);
                  return written ? 0 : EIO;
              }),
              0);

    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(program.start(monitor, "Korva")) << "the monitor obeyed another user's lock";
    const QString folder = program.runtimeFolder();
    const QByteArray socket = QFile::encodeName(folder + QStringLiteral("/Korva|FormDDE"));
    const QByteArray planted = QFile::encodeName(folder + QStringLiteral("/planted"));
    EXPECT_EQ(OtherUser::run([&] { return connectError(socket); }), EACCES);
    EXPECT_EQ(OtherUser::run([&] { return createError(planted); }), EACCES);

    // A second start of the same user says so and ends.
    int exitCode = -1;
    QByteArray errors;
    ASSERT_TRUE(program.run("Korva", {}, &exitCode, &errors));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(errors.contains("a monitor is already running")) << errors.toStdString();
    EXPECT_EQ(monitor.state(), QProcess::Running);
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
}

namespace {

// Every file and folder under `folder`, by path.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

constexpr char AnotherMonitorRunsHere[] = "already runs on the program folder";

} // namespace

// One monitor per program folder, whoever starts it. Root's monitor, started
// with a umask that keeps others out of new files: another user's start on
// the same folder (read-only for that user) says so and ends. Once root's
// monitor has ended, that user's monitor runs on the folder (the lock file
// root made is no obstacle), and root's own start ends without writing
// anything.
TEST(ControllerProcess, OneMonitorPerProgramFolderWhoeverStartsIt)
{
    TestProgram program;
    if (!program.runAsNobody(true))
        GTEST_SKIP() << "needs root, the user nobody and setpriv to start as a second user";
    program.runAsNobody(false);
    program.writeConfig(false, 0);
    QProcess monitor;
    const mode_t umask = ::umask(077);
    const bool started = program.start(monitor, "Korva");
    ::umask(umask);
    ASSERT_TRUE(started);

    program.runAsNobody(true);
    for (const QStringList &arguments : {QStringList{}, QStringList{"\\M"}, QStringList{"\\start"}}) {
        int exitCode = -1;
        QByteArray errors;
        ASSERT_TRUE(program.run("Korva", arguments, &exitCode, &errors)) << arguments.join(' ').toStdString();
        EXPECT_EQ(exitCode, 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(AnotherMonitorRunsHere)) << errors.toStdString();
    }
    program.runAsNobody(false);
    EXPECT_EQ(program.systemctlCalls(), QStringList{}) << "\\start started the service beside the monitor";
    EXPECT_EQ(program.eventTypes(), QList<int>{1});
    EXPECT_EQ(monitor.state(), QProcess::Running);
    EXPECT_EQ(TestProgram::terminate(monitor), 0);

    // The folder becomes the other user's; the lock file stays root's.
    const QString lockFile = program.path(QStringLiteral("database/Korva.lock"));
    ASSERT_TRUE(QFileInfo(lockFile).isFile());
    ASSERT_TRUE(OtherUser::give(program.folder(), {lockFile}));
    program.runAsNobody(true);
    QProcess othersMonitor;
    othersMonitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(program.start(othersMonitor, "Korva"));
    program.runAsNobody(false);
    const QStringList files = filesIn(program.folder());
    int exitCode = -1;
    QByteArray errors;
    ASSERT_TRUE(program.run("Korva", {}, &exitCode, &errors));
    EXPECT_EQ(exitCode, 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(AnotherMonitorRunsHere)) << errors.toStdString();
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2, 1}));
    EXPECT_EQ(filesIn(program.folder()), files);
    EXPECT_EQ(TestProgram::terminate(othersMonitor), 0);
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2, 1, 2}));
}

// Six starts at once by two users on a program folder both may write, its
// day table not made yet: one monitor runs, the five others end at once
// with no failure and nothing logged.
TEST(ControllerProcess, SixStartsAtOnceByTwoUsersLeaveOneMonitor)
{
    TestProgram program;
    if (!program.runAsNobody(true))
        GTEST_SKIP() << "needs root, the user nobody and setpriv to start as a second user";
    program.runAsNobody(false);
    program.writeConfig(false, 0);
    ASSERT_TRUE(OtherUser::give(program.folder()));

    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 6; ++i) {
        program.runAsNobody(i % 2 == 1);
        starts.push_back(std::make_unique<QProcess>());
        program.launch(*starts.back(), "Korva");
    }
    program.runAsNobody(false);
    auto ended = [&] {
        return std::count_if(starts.begin(), starts.end(),
                             [](const auto &p) { return p->state() == QProcess::NotRunning; });
    };
    waitFor([&] { return ended() == 5 && program.eventTypes() == QList<int>{1}; });
    EXPECT_EQ(ended(), 5);
    EXPECT_EQ(program.eventTypes(), QList<int>{1});
    QProcess *running = nullptr;
    for (const auto &p : starts) {
        if (p->state() != QProcess::NotRunning) {
            running = p.get();
            continue;
        }
        const QByteArray errors = p->readAllStandardError();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(p->exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains("a monitor is already running") || errors.contains(AnotherMonitorRunsHere))
            << errors.toStdString();
    }
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(TestProgram::terminate(*running), 0) << running->readAllStandardError().toStdString();
    EXPECT_EQ(program.eventTypes(), (QList<int>{1, 2}));
}

// Connections to the local socket that never deliver a command cannot tie
// up the monitor's handles: a few are served at a time, each is dropped
// after a second, and later starts still reach the monitor. Started with
// a low soft limit of handles, as a service gets, it raises it to the hard
// one.
TEST(ControllerProcess, TheLocalSocketCannotBeFloodedAndTheHandleLimitIsRaised)
{
    TestProgram program;
    program.writeConfig(false, 0);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max <= 256)
        GTEST_SKIP() << "the hard limit of open files is too low to lower the soft one";
    struct rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    QProcess monitor;
    const bool started = program.start(monitor, "Korva");
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(started);
    const QStringList limit = readText(QStringLiteral("/proc/%1/limits").arg(monitor.processId()))
                                  .split(u'\n')
                                  .filter(QStringLiteral("Max open files"));
    ASSERT_EQ(limit.size(), 1);
    const QStringList values = limit.first().mid(QStringLiteral("Max open files").size()).simplified().split(u' ');
    EXPECT_EQ(values.value(0), values.value(1)) << limit.first().toStdString();

    std::vector<std::unique_ptr<QLocalSocket>> idle;
    int connected = 0;
    for (int i = 0; i < 40; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        QObject::connect(socket.get(), &QLocalSocket::connected, [&connected] { ++connected; });
        socket->connectToServer(program.runtimeFolder() + QStringLiteral("/Korva|FormDDE"));
        idle.push_back(std::move(socket));
    }
    auto allDropped = [&] {
        return std::all_of(idle.begin(), idle.end(),
                           [](const auto &s) { return s->state() == QLocalSocket::UnconnectedState; });
    };
    waitFor(allDropped);
    EXPECT_GE(connected, 4);
    EXPECT_TRUE(allDropped()) << "connections without a command stay open";

    int exitCode = -1;
    QByteArray errors;
    ASSERT_TRUE(program.run("Korva", {}, &exitCode, &errors));
    EXPECT_TRUE(errors.contains("a monitor is already running")) << errors.toStdString();
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
}

// A UPS whose replies turn into noise is lost like a silent one (event 4),
// and the noise is never read: the mains failure behind it is not seen.
TEST(ControllerProcess, RepliesReplacedByNoiseLoseTheLink)
{
    MonitorOnUpssim run;
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.ups.control(QStringLiteral("garbage on")), QStringLiteral("ok"));
    ASSERT_EQ(run.ups.control(QStringLiteral("mains fail")), QStringLiteral("ok"));
    EXPECT_TRUE(waitFor([&] { return run.program.eventTypes().contains(4); }));
    EXPECT_EQ(run.program.eventTypes(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(TestProgram::terminate(run.monitor), 0);
}

// One damaged status reply among good ones (half a reply, noise in front of
// it, two characters short, junk of its length, a reply split by a pause of
// 1.6 s) costs at most its reading: no link loss, no event 4 and its alerts.
// The sign that the damaged reply is over: a row holding the input voltage
// set after it, read from a later reply.
TEST(ControllerProcess, OneDamagedStatusReplyIsNoLinkLoss)
{
    MonitorOnUpssim run;
    ASSERT_TRUE(run.start());
    const char *const faults[] = {"once half", "once noise", "once short", "once garbage", "once split 1600"};
    int volts = 200;
    for (const char *fault : faults) {
        ++volts;
        ASSERT_EQ(run.ups.control(QString::fromLatin1(fault)), QStringLiteral("ok"));
        ASSERT_EQ(run.ups.control(QStringLiteral("set input %1").arg(volts)), QStringLiteral("ok"));
        EXPECT_TRUE(waitFor([&] { return run.program.readingInputVolts(QDate::currentDate()).contains(volts); }))
            << fault;
        EXPECT_EQ(run.program.eventTypes(), (QList<int>{1, 3})) << fault;
    }
    EXPECT_EQ(TestProgram::terminate(run.monitor), 0);
}

// Damaged status replies among good ones, and while the link is lost. Each
// would read as a power failure at 111 V with the output off; none becomes
// a reading, a row or an event, each is said on standard error, and none
// brings the lost link back.
TEST(ControllerProcess, ADamagedStatusReplyIsNoRowNoEventAndNoLink)
{
    MonitorOnUpssim run;
    ASSERT_TRUE(run.start());
    const char *const damaged[] = {
        "(111.0 000.0 0x0.0 000 50.0 2.27 25.0 10000001\\r",     // a letter in the output voltage
        "(111.0 000.0 000.0 000 50.0 2.27 25.0 100002 1\\r",     // status bits other than 0 and 1
        "(111.0 000.0 000.0 000 50.0 2.27\\x0025.0 10000001\\r",  // a NUL for a blank
        "(111.0 000.0 000.0 000 5614 2.27 25.0 10000001\\r",     // the frequency's point a digit
        "(xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\r",
    };
    const auto send = [&](const char *line) {
        return run.ups.control(QStringLiteral("send ") + QLatin1String(line)) == QLatin1String("ok");
    };
    int volts = 200;
    for (const char *line : damaged) {
        ++volts;
        ASSERT_TRUE(send(line)) << line;
        ASSERT_EQ(run.ups.control(QStringLiteral("set input %1").arg(volts)), QStringLiteral("ok"));
        // A row of a later reply: the damaged one has been read.
        EXPECT_TRUE(waitFor([&] { return run.program.readingInputVolts(QDate::currentDate()).contains(volts); }))
            << line;
    }
    const QList<double> rows = run.program.readingInputVolts(QDate::currentDate());
    EXPECT_FALSE(rows.contains(111.0) || rows.contains(0.0)) << "a row of a damaged reply";
    EXPECT_EQ(run.program.eventTypes(), (QList<int>{1, 3}));

    ASSERT_EQ(run.ups.control(QStringLiteral("silent on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return run.program.eventTypes().contains(4); }));
    const qsizetype rowsAtTheLoss = run.program.readingInputVolts(QDate::currentDate()).size();
    for (const char *line : damaged) {
        const qsizetype asked = run.ups.commandLog().size();
        ASSERT_TRUE(send(line)) << line;
        // Two status queries later the reply has been read.
        EXPECT_TRUE(waitFor([&] { return run.ups.commandLog().size() >= asked + 2; })) << line;
    }
    EXPECT_EQ(run.program.eventTypes(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(run.program.readingInputVolts(QDate::currentDate()).size(), rowsAtTheLoss);

    // A whole reply brings the link back.
    ASSERT_EQ(run.ups.control(QStringLiteral("silent off")), QStringLiteral("ok"));
    EXPECT_TRUE(waitFor([&] { return run.program.eventTypes() == QList<int>{1, 3, 4, 3}; }));
    EXPECT_EQ(TestProgram::terminate(run.monitor), 0);
    const QByteArray errors = run.monitor.readAllStandardError();
    EXPECT_TRUE(errors.contains(": a damaged reply was dropped")) << errors.toStdString();
}

// Run as the service, no window shows the message line: standard error
// (the journal) tells the same story, each line once. Out of the box no
// computer shutdown is set for a power failure or a low battery, and the
// start says so, once. A notice on the message line is said once on
// standard error, by its error line.
TEST(ControllerProcess, StandardErrorTellsWhatTheMessageLineTellsOnce)
{
    korva::testing::UpsSimProcess ups;
    ASSERT_TRUE(ups.start()) << ups.errorText().toStdString();
    TestProgram program;
    program.writeConfig(false, 5);   // the values of a missing file: no shutdown set
    ASSERT_TRUE(program.chooseLanguage(0));
    program.mapPort(5, ups.devicePath());
    QProcess monitor;
    ASSERT_TRUE(program.start(monitor, "Korva"));
    ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(3); })) << "no link to upssim";

    const struct {
        const char *control;
        int event;
    } steps[] = {{"mains fail", 6}, {"battery low", 7}, {"mains ok", 8}, {"silent on", 4}};
    for (const auto &step : steps) {
        ASSERT_EQ(ups.control(QLatin1String(step.control)), QStringLiteral("ok"));
        ASSERT_TRUE(waitFor([&] { return program.eventTypes().contains(step.event); })) << step.control;
    }
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += monitor.readAllStandardError();
        return errors.contains("Korva: Connection lost\n");
    })) << errors.toStdString();
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    errors += monitor.readAllStandardError();

    const QStringList lines = QString::fromUtf8(errors).split(u'\n');
    for (const char *event : {"Program started", "UPS connected", "Power failure", "Battery low", "Power restored",
                              "Connection lost", "Program closed"})
        EXPECT_EQ(lines.count(QStringLiteral("Korva: ") + QLatin1String(event)), 1) << event << "\n" << errors.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("no computer shutdown is set for a power failure or a low battery")).size(), 1)
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("No computer shutdown is set")) << "the notice's message line said a second time";
}

// The link's port mapped to a device that does not exist, in English: the
// line names the port and its device, what failed and why, in English; a
// line that comes every second is said once, and the receive steps between
// add nothing of their own.
TEST(ControllerProcess, APortWithoutItsDeviceIsNamedWithTheReason)
{
    TestProgram program;
    program.writeConfig(false, 9);
    ASSERT_TRUE(program.chooseLanguage(0));
    const QString device = program.path(QStringLiteral("ttyS8-missing"));
    program.mapPort(9, device);
    QProcess monitor;
    ASSERT_TRUE(program.start(monitor, "Korva"));
    const QString port = QStringLiteral("COM9 (%1): ").arg(device);
    const QByteArray open = (port + QStringLiteral("cannot open: No such file or directory (error 8002)\n")).toUtf8();
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += monitor.readAllStandardError();
        return errors.contains(open);
    })) << errors.toStdString();
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    errors += monitor.readAllStandardError();
    EXPECT_EQ(errors.count(open), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains("cannot receive")) << errors.toStdString();
    EXPECT_FALSE(QString::fromUtf8(errors).contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << errors.toStdString();
}

// A database that cannot be written, because its folder is on a file
// system mounted read-only (here in a private mount namespace): SQLite
// would open the databases for reading only, and every row of the run would
// be lost. The start fails instead, saying first of all, on one line, the
// file and the real cause; never the reason of a step SQLite tries after it
// (the journal it cannot find), nor the lock file that cannot be made
// there either. The read-only folder: the program folder of a monitor
// killed, so that its write-ahead files stay; the database folder of one
// that ended as it should; the database folder of one never started, so
// that database/Korva.lock is not there yet.
TEST(ControllerProcess, ADatabaseThatCannotBeWrittenFailsTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a read-only mount in a private mount namespace";
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "unshare -m (a private mount namespace) is not available here";
    enum class Before { Killed, Ended, NeverStarted };
    const struct {
        const char *name;
        Before before;
        const char *readOnly;   // the folder mounted read-only
    } cases[] = {
        {"killed, the program folder read-only", Before::Killed, ""},
        {"ended, the database folder read-only", Before::Ended, "database"},
        {"never started, the database folder read-only", Before::NeverStarted, "database"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program;
        program.writeConfig(false, 0);
        ASSERT_TRUE(program.chooseLanguage(0));
        if (c.before != Before::NeverStarted) {
            QProcess earlier;
            ASSERT_TRUE(program.start(earlier, "Korva"));
            if (c.before == Before::Killed) {
                earlier.kill();
                earlier.waitForFinished();
            } else {
                ASSERT_EQ(TestProgram::terminate(earlier), 0);
            }
        }
        ASSERT_EQ(QFile::exists(program.path(QStringLiteral("database/Korva.lock"))), c.before != Before::NeverStarted);

        QProcess monitor;
        monitor.setProcessEnvironment(program.environment());
        monitor.start(QStringLiteral("unshare"),
                      {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" && exec \"$2\""),
                       QStringLiteral("sh"), program.path(QLatin1String(c.readOnly)),
                       TestProgram::programPath(QStringLiteral("Korva"))});
        ASSERT_TRUE(monitor.waitForFinished(20000)) << "the monitor ran on a read-only database";
        const QByteArray errors = monitor.readAllStandardError();
        EXPECT_EQ(monitor.exitCode(), 1) << errors.toStdString();
        EXPECT_TRUE(errors.startsWith(InitialError)) << errors.toStdString();
        EXPECT_TRUE(boxSaysWhy(errors, "database/data.db", "Read-only file system"));
        EXPECT_FALSE(errors.contains("No such file or directory")) << errors.toStdString();
        EXPECT_FALSE(errors.contains("Korva.lock")) << errors.toStdString();
    }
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
// process ends with a failure code instead of waiting. The box gives the
// cause under its first line; the reason names the real file, never an old
// name that is no path, and the system's own reason where there is one.
// The failure is said once, and nothing the start would have said after
// the failing step (the no-shutdown notice) comes before it.
TEST(ControllerProcess, HeadlessStartUpFailureEndsNonZero)
{
    struct Case {
        const char *name;
        std::function<void(TestProgram &)> breakIt;
        const char *names = nullptr;   // a file of the program folder the reason names
        const char *reason = "";       // and the system's reason it gives
        bool languageTableGone = false;   // its box comes before, as the start reads it first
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
        {"NoDatabases", [](TestProgram &p) { QDir(p.path("database")).removeRecursively(); }, "database/data.db", "",
         true},
        // As on a full disk: SQLite can make no journal file beside data.db.
        {"NoJournalBesideTheReadings", [](TestProgram &p) { QDir().mkdir(p.path("database/data.db-wal")); },
         "database/data.db", "(Is a directory)"},
    };
    for (const Case &c : cases) {
        TestProgram program;
        program.writeConfig(false, 0);
        ASSERT_TRUE(program.chooseLanguage(0));
        c.breakIt(program);
        int exitCode = 0;
        QByteArray errors;
        ASSERT_TRUE(program.run("Korva", {}, &exitCode, &errors)) << c.name;
        EXPECT_EQ(exitCode, 1) << c.name;
        // The box bears the program's name, also when the configuration
        // failed before the name was set, and nothing is said before it
        // but the box of a language table that is not there.
        const QByteArray before = errors.left(errors.indexOf(InitialError));
        EXPECT_TRUE(c.languageTableGone ? before.startsWith("Korva: The language table ") && before.count('\n') == 1
                                        : before.isEmpty())
            << c.name << errors.toStdString();
        EXPECT_FALSE(errors.contains(".mdb")) << c.name << errors.toStdString();
        // A desktop user reads the cause in the box, under its first line.
        if (c.names) {
            EXPECT_TRUE(boxSaysWhy(errors, QFile::encodeName(program.path(QLatin1String(c.names))), c.reason)) << c.name;
        }
        const QByteArray cause = initialErrorCause(errors);
        EXPECT_EQ(errors.count(cause), 1) << c.name << errors.toStdString();
        EXPECT_FALSE(errors.contains("no computer shutdown is set")) << c.name << errors.toStdString();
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
// (a wait that lets every event run): the orderly end, without the search
// running to its end (how soon, bench/controller measures).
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
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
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
    EXPECT_EQ(lines.mid(0, 7), (QStringList{"F", "3", "5", "10", "C", "1888", "T"}));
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

namespace {

// The example mail program of the README: the indented block that starts
// with "#!/bin/sh", without its indent.
QByteArray readmesSendrel()
{
    const QStringList lines = readText(QStringLiteral(KORVA_SOURCE_DIR "/README.md")).split(u'\n');
    const qsizetype first = lines.indexOf(QStringLiteral("    #!/bin/sh"));
    if (first < 0)
        return QByteArray();
    QByteArray script;
    for (qsizetype i = first; i < lines.size() && (lines[i].startsWith(QLatin1String("    ")) || lines[i].isEmpty()); ++i)
        script += lines[i].mid(4).toUtf8() + '\n';
    return script.trimmed() + '\n';
}

} // namespace

// The README's mail program, as a user would save it, behind the real
// monitor, which mails the program start: it hands the mail to sendmail
// (here a stand-in that sends nothing) with only what is not plain ASCII
// encoded and an empty name left out, the mail text of an old config.kvx
// with "][" in it whole; and a mail sendmail refuses is said with
// sendmail's reason.
TEST(ControllerProcess, TheReadmesMailProgramHandsTheMailToSendmail)
{
    const QByteArray sendrel = readmesSendrel();
    ASSERT_FALSE(sendrel.isEmpty()) << "no mail program in the README";
    const auto word = [](const QString &text) {
        return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(text.toUtf8().toBase64()) + QStringLiteral("?=");
    };
    const struct {
        const char *name;
        int language;
        QString fromName, toName;
        QString from, to, subject;
        bool refused;
    } cases[] = {
        {"a Chinese sender name", 0, "UPS room 電源", "Ops",
         word("UPS room 電源") + " <ups@example.org>", "\"Ops\" <ops@example.org>", "Program started", false},
        {"a Chinese subject, no recipient name", 1, "UPS \"room\"", "",
         "\"UPS \\\"room\\\"\" <ups@example.org>", "ops@example.org", word("程式啟動"), false},
        {"sendmail refuses", 0, "UPS", "Ops", {}, {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program;
        program.writeConfig(false, 0);
        ASSERT_TRUE(program.chooseLanguage(c.language));
        QStringList lines = program.configLines();
        lines[11] = QStringLiteral("TFFFFFFFFFFF");
        lines.replace(12, QStringLiteral("smtp.example.org"));
        lines.replace(13, c.fromName);
        lines.replace(14, QStringLiteral("ups@example.org"));
        lines.replace(15, c.toName);
        lines.replace(16, QStringLiteral("ops@example.org"));
        lines.replace(18, QStringLiteral("Korva ][ is up"));   // stored before the window refused brackets
        program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        program.writeFile(QStringLiteral("Sendrel"), sendrel);
        QFile(program.path(QStringLiteral("Sendrel"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString stored = program.path(QStringLiteral("sent"));
        program.writeFile(QStringLiteral("sendmail"),
                          c.refused ? QByteArray("#!/bin/sh\necho 'sendmail: relay refused' >&2\nexit 75\n")
                                    : "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncat > \"$0.mail\"\nmv \"$0.mail\" \""
                                          + QFile::encodeName(stored) + "\"\n");
        QFile(program.path(QStringLiteral("sendmail"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const EnvVar sendmail("SENDMAIL", QFile::encodeName(program.path(QStringLiteral("sendmail"))));

        QProcess monitor;
        ASSERT_TRUE(program.start(monitor, "Korva"));
        QByteArray errors;
        if (c.refused) {
            EXPECT_TRUE(waitFor([&] {
                errors += monitor.readAllStandardError();
                return errors.contains("Korva: Alert not sent: Program started (E-mail alerts): sendmail: relay refused\n");
            })) << errors.toStdString();
            EXPECT_TRUE(errors.contains("Sendrel: sendmail: relay refused\n")) << errors.toStdString();
        } else {
            ASSERT_TRUE(waitFor([&] { return QFile::exists(stored); }));
            EXPECT_EQ(readText(program.path(QStringLiteral("sendmail.args"))),
                      "-i\n-f\nups@example.org\n--\nops@example.org\n");
            const QString mail = readText(stored);
            EXPECT_TRUE(mail.startsWith(QStringLiteral("From: %1\nTo: %2\nSubject: %3\n").arg(c.from, c.to, c.subject)))
                << mail.toStdString();
            EXPECT_TRUE(mail.endsWith(QStringLiteral("\n\nKorva )( is up\n"))) << mail.toStdString();
        }
        EXPECT_EQ(TestProgram::terminate(monitor), 0);
    }
}

namespace {

// A config.kvx with the given mail and SMS flags (twelve "T"/"F"), and
// the real TXTSEND beside it with no gateway in its txtsend.ini.
void alertsOn(TestProgram &program, int port, const QString &mailOn, const QString &smsOn)
{
    program.writeConfig(false, port);
    program.chooseLanguage(0);
    QStringList lines = program.configLines();
    lines[11] = mailOn;
    lines[30] = smsOn;
    program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    QFile::link(QStringLiteral(KORVA_PROGRAM_DIR "/TXTSEND"), program.path(QStringLiteral("TXTSEND")));
    program.writeFile(QStringLiteral("txtsend.ini"), QByteArray());
}

void writeScript(TestProgram &program, const QString &name, const QByteArray &body)
{
    program.writeFile(name, "#!/bin/sh\n" + body);
    QFile(program.path(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

} // namespace

// Run as the service, mains that fail and return three times with the SMS
// alert on both events and the mail on the failure, neither able to go
// out: each failed alert is its own line on standard error, read as the
// message line reads; what the programs wrote follows their names, and a
// line of the mail program that looks like the monitor's own, or carries
// a terminal sequence or a right-to-left override, passes for nothing.
TEST(ControllerProcess, EachFailedAlertIsSaidOnItsOwnLineAndTheProgramsLinesByTheirName)
{
    MonitorOnUpssim run;
    alertsOn(run.program, 5, QStringLiteral("FFFFFTFFFFFF"), QStringLiteral("FFFFFTFTFFFF"));
    writeScript(run.program, QStringLiteral("Sendrel"),
                "echo 'Korva: Power restored'\nprintf 'bad\\033[31m \\342\\200\\256x\\n' >&2\nexit 1\n");
    ASSERT_TRUE(run.ups.start()) << run.ups.errorText().toStdString();
    run.program.mapPort(5, run.ups.devicePath());
    ASSERT_TRUE(run.program.start(run.monitor, "Korva"));
    ASSERT_TRUE(waitFor([&] { return run.program.eventTypes().contains(3); })) << "no link to upssim";

    constexpr int Flaps = 3;
    for (int flap = 1; flap <= Flaps; ++flap) {
        for (const auto &[control, event] : {std::pair{"mains fail", 6}, std::pair{"mains ok", 8}}) {
            ASSERT_EQ(run.ups.control(QLatin1String(control)), QStringLiteral("ok"));
            ASSERT_TRUE(waitFor([&] { return run.program.eventTypes().count(event) == flap; })) << control;
        }
    }
    const QByteArray noGateway = "TXTSEND: gateway 0: failed: no address or port set in txtsend.ini\n";
    const QByteArray failure = "Korva: Alert not sent: Power failure (SMS alerts): " + noGateway;
    const QByteArray restore = "Korva: Alert not sent: Power restored (SMS alerts): " + noGateway;
    const QByteArray mail = "Korva: Alert not sent: Power failure (E-mail alerts): bad\\x1b[31m \\u202ex\n";
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += run.monitor.readAllStandardError();
        return errors.count(failure) == Flaps && errors.count(restore) == Flaps && errors.count(mail) == Flaps;
    })) << errors.toStdString();
    EXPECT_EQ(TestProgram::terminate(run.monitor), 0);
    errors += run.monitor.readAllStandardError();

    EXPECT_EQ(errors.count("\n" + noGateway), 2 * Flaps) << "TXTSEND's own line, named once";
    EXPECT_EQ(errors.count("Sendrel: Korva: Power restored\n"), Flaps) << errors.toStdString();
    EXPECT_EQ(errors.count("\nKorva: Power restored\n"), Flaps) << "only the events";
    EXPECT_EQ(errors.count("Sendrel: bad\\x1b[31m \\u202ex\n"), Flaps) << errors.toStdString();
    EXPECT_FALSE(errors.contains('\x1b'));
    EXPECT_FALSE(QString::fromUtf8(errors).contains(QChar(0x202e)));
}

// A mail program still running when the monitor ends, orderly or killed,
// that then writes more than a pipe holds: nothing keeps what it writes (no
// file grows for it), its writes neither block nor fail, and it is not
// ended by writing into a monitor that is gone.
TEST(ControllerProcess, AnAlertProgramThatOutlivesTheMonitorKeepsNothing)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        TestProgram program;
        alertsOn(program, 0, QStringLiteral("TFFFFFFFFFFF"), QStringLiteral("FFFFFFFFFFFF"));
        writeScript(program, QStringLiteral("Sendrel"),
                    "set -e\n"
                    "here=$(dirname \"$0\")\n"
                    "touch \"$here/started\"\n"
                    "while kill -0 $PPID 2>/dev/null; do sleep 0.05; done\n"
                    "echo 'after the monitor ended' > /dev/stderr\n"
                    "yes 'a line of the flood' | head -c 20000000 >&2\n"
                    "echo 'after the flood'\n"
                    "stat -L -c %s /proc/$$/fd/2 > \"$here/held.tmp\"\n"
                    "mv \"$here/held.tmp\" \"$here/held\"\n");
        QProcess monitor;
        ASSERT_TRUE(program.start(monitor, "Korva"));
        ASSERT_TRUE(waitFor([&] { return QFile::exists(program.path(QStringLiteral("started"))); }));
        const int status = TestProgram::terminate(monitor, 10000, signal);
        EXPECT_EQ(status, signal == SIGTERM ? 0 : -1);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(program.path(QStringLiteral("held"))); }))
            << "the mail program did not live on";
        EXPECT_EQ(readText(program.path(QStringLiteral("held"))).trimmed(), "0") << "its standard error is kept";
    }
}

// A line folded into a streak (a port whose device cannot be opened,
// tried every second) and still coming when the monitor ends is said as it
// ends, with how often it came. The port's "device" is a plain file, so
// that the test sees each try.
TEST(ControllerProcess, AStreakStillGoingWhenTheMonitorEndsIsSaidWithItsCount)
{
    TestProgram program;
    program.writeConfig(false, 9);
    ASSERT_TRUE(program.chooseLanguage(0));
    const QString device = program.path(QStringLiteral("not-a-tty"));
    program.writeFile(QStringLiteral("not-a-tty"), QByteArray());
    program.mapPort(9, device);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(device).constData(), IN_OPEN), 0);
    int opened = 0;
    const auto tries = [&] {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event)) + reinterpret_cast<inotify_event *>(buffer + at)->len)
                ++opened;
        return opened;
    };
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(program.start(monitor, "Korva"));
    EXPECT_TRUE(waitFor([&] { return tries() >= 3; })) << opened;
    ::close(watch);
    EXPECT_EQ(TestProgram::terminate(monitor), 0);
    const QString errors = QString::fromUtf8(monitor.readAllStandardError());
    const QString port = QStringLiteral("Korva: COM9 (%1): cannot open: ").arg(device);
    EXPECT_EQ(errors.count(port), 2) << errors.toStdString();
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(port) + QStringLiteral(".* \\(came \\d+ more times, the last at \\d\\d:\\d\\d:\\d\\d\\)\n"))
                    .match(errors)
                    .hasMatch())
        << errors.toStdString();
    // The count comes before the end is said.
    EXPECT_LT(errors.indexOf(QStringLiteral(" more times, the last at ")), errors.indexOf(QStringLiteral("Korva: Program closed")))
        << errors.toStdString();
}

// The alert mail links to the web server that serves: its address with
// the port it listens on (after two line breaks, no blank before it), and
// no address when the server is off or could not listen (its port taken).
// The "Program closed" mail of the end links to nothing: the server stops
// right after it.
TEST(ControllerProcess, TheAlertMailLinksToTheServerThatServes)
{
    enum Server { Serving, Off, PortTaken };
    for (const Server server : {Serving, Off, PortTaken}) {
        SCOPED_TRACE(int(server));
        QTcpServer taker;
        int port = 0;
        while (!taker.isListening()) {
            port = QRandomGenerator::global()->bounded(20000, 32768);
            taker.listen(QHostAddress::AnyIPv4, quint16(port));
        }
        if (server != PortTaken)
            taker.close();   // free for the monitor (unless another test took it meanwhile: said below)
        TestProgram program;
        alertsOn(program, 0, QStringLiteral("TTFFFFFFFFFF"), QStringLiteral("FFFFFFFFFFFF"));
        QStringList lines = program.configLines();
        lines[5] = QString::number(port);
        lines[6] = server == Off ? QStringLiteral("F") : QStringLiteral("T");
        program.writeFile(QStringLiteral("config.kvx"), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        // Each mail in a file named after its subject.
        writeScript(program, QStringLiteral("Sendrel"),
                    "subject=$(printf '%s' \"$1\" | head -n 1 | cut -d ']' -f 6 | cut -c 2-)\n"
                    "printf '%s' \"$1\" > \"$0.$$.tmp\"\nmv \"$0.$$.tmp\" \"$0.$subject.mail\"\n");
        QProcess monitor;
        monitor.setProcessChannelMode(QProcess::SeparateChannels);
        ASSERT_TRUE(program.start(monitor, "Korva"));
        const auto mailBody = [&](const char *subject) {
            const QString file = program.path(QStringLiteral("Sendrel.%1.mail").arg(QLatin1String(subject)));
            if (!waitFor([&] { return QFile::exists(file); }))
                return QStringLiteral("no mail");
            const QStringList fields = readText(file).split(QStringLiteral("]["));
            return fields.size() == 9 ? fields[6] : QStringLiteral("not nine fields");
        };
        const QString body = mailBody("Program started");
        EXPECT_EQ(TestProgram::terminate(monitor), 0);
        const QByteArray errors = monitor.readAllStandardError();
        EXPECT_EQ(mailBody("Program closed").toStdString(), "");
        if (server == Serving && !errors.contains("cannot listen")) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A\r\n\r\nhttp://\\d+\\.\\d+\\.\\d+\\.\\d+:%1/index\\.htm\\z")
                                               .arg(port))
                            .match(body)
                            .hasMatch())
                << body.toStdString();
        } else {
            EXPECT_TRUE(server != Serving || errors.contains("cannot listen"));
            EXPECT_EQ(body, QString()) << errors.toStdString();
        }
    }
}

// A config.kvx that root set up for a group: line 1 "T", so that the
// first-run search saves the port found. A member of the group starts the
// monitor in a program folder of root's that the group may write: the save
// goes through. Only root can keep the file's owner, so the file becomes
// that user's, with its group and mode kept, and standard error says so
// once. A user outside the group, in a folder of their own, saves root's
// file too: it becomes theirs in their own group, which may do no more than
// all others (the file holds passwords). Where the folder holding the file
// is not the group's to write (the program folder, or etc/ that config.kvx
// links to), the member still saves the file the group may write: in place,
// root's as before, and standard error says once that it was not atomic.
TEST(ControllerProcess, AUserWhoMayWriteASharedConfigSavesIt)
{
    constexpr gid_t SharingGroup = 4242;
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "this system has no user nobody";
    enum class Folder { SharedWritable, SharedReadOnly, Nobodys };
    struct Case {
        const char *name;
        int nobodysGroup;     // beside nobody's own
        Folder folder;        // the program folder
        bool linkedIntoEtc;   // config.kvx a link to etc/config.kvx, etc/ root's and read-only to the group
        bool savedAsNobody;   // else root keeps the file
        gid_t savedGroup;
        mode_t savedMode;
        const char *said;
    };
    const Case cases[] = {
        {"a member of the group", int(SharingGroup), Folder::SharedWritable, false, true, SharingGroup, 0664,
         "config.kvx: this user cannot keep the owner (uid 0) of "},
        {"a user outside the group", OtherUser::NoGroup, Folder::Nobodys, false, true, nobody->pw_gid, 0644,
         "config.kvx: this user cannot keep the owner (uid 0) and the group (gid 4242) of "},
        {"a member, the folder read-only to the group", int(SharingGroup), Folder::SharedReadOnly, false, false,
         SharingGroup, 0664, "config.kvx: %1 cannot be replaced whole (Permission denied: "},
        {"a member, the file linked into a folder read-only to the group", int(SharingGroup), Folder::SharedWritable,
         true, false, SharingGroup, 0664, "config.kvx: %1 cannot be replaced whole (Permission denied: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program;
        if (!program.runAsNobody(true, c.nobodysGroup))
            GTEST_SKIP() << "needs root, the user nobody and setpriv to start as a second user";
        program.writeConfig(true, 0);
        QString config = program.path(QStringLiteral("config.kvx"));
        const QString link = config;
        if (c.linkedIntoEtc) {
            ASSERT_TRUE(QDir().mkdir(program.path(QStringLiteral("etc"))));
            config = program.path(QStringLiteral("etc/config.kvx"));
            ASSERT_TRUE(QFile::rename(link, config));
            ASSERT_EQ(::symlink("etc/config.kvx", QFile::encodeName(link).constData()), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(program.path(QStringLiteral("etc"))).constData(), 0755), 0);
        }
        if (c.folder == Folder::Nobodys) {
            ASSERT_TRUE(OtherUser::give(program.folder(), {config}));
        } else {
            for (const QString &relative : {QString(), QStringLiteral("database")})
                ASSERT_EQ(::chown(QFile::encodeName(program.path(relative)).constData(), 0, SharingGroup), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(program.folder()).constData(),
                              c.folder == Folder::SharedWritable ? 0775 : 0755),
                      0);
            ASSERT_EQ(::chmod(QFile::encodeName(program.path(QStringLiteral("database"))).constData(), 0775), 0);
            for (const char *relative : {"database/data.db", "database/Event.db"}) {
                const QByteArray file = QFile::encodeName(program.path(QLatin1String(relative)));
                ASSERT_EQ(::chown(file.constData(), 0, SharingGroup), 0);
                ASSERT_EQ(::chmod(file.constData(), 0664), 0);
            }
        }
        ASSERT_EQ(::chown(QFile::encodeName(config).constData(), 0, SharingGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(config).constData(), 0664), 0);

        // Started without watching the event database: a reader of root's
        // could create its shared-memory file as root's for a moment, before
        // SQLite gives it the database's group, and the monitor would then
        // find the database read-only.
        QProcess monitor;
        program.launch(monitor, QStringLiteral("Korva"));
        ASSERT_TRUE(monitor.waitForStarted());
        const QByteArray errors = errorsOfTheFirstSearch(program, monitor);

        EXPECT_EQ(program.configLines().mid(0, 2), (QStringList{"F", "800"})) << errors.toStdString();
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.linkedIntoEtc);
        struct stat saved {};
        ASSERT_EQ(::stat(QFile::encodeName(config).constData(), &saved), 0);
        EXPECT_EQ(saved.st_uid, c.savedAsNobody ? nobody->pw_uid : 0u);
        EXPECT_EQ(saved.st_gid, c.savedGroup);
        EXPECT_EQ(saved.st_mode & 07777, c.savedMode);
        EXPECT_EQ(errors.count(QString::fromUtf8(c.said).arg(config).toUtf8()), 1) << errors.toStdString();
        EXPECT_FALSE(errors.contains("was not saved")) << errors.toStdString();
    }
}

// The program folder reached through a link (KORVA_HOME <root>/link/korva,
// a link to the program folder) and config.kvx a link "../etc/config.kvx"
// out of it, which the system follows from the real folder: the first
// run's search saves the port found into the file the start read, not
// into one beside the folder the path names (made there for the test).
TEST(ControllerProcess, AFirstRunThroughLinkedFoldersSavesTheFileItRead)
{
    TestProgram program;
    program.writeConfig(true, 0);
    const QDir root(program.root());
    ASSERT_TRUE(root.mkpath(QStringLiteral("etc")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("link/etc")));
    const QString config = root.filePath(QStringLiteral("etc/config.kvx"));
    ASSERT_TRUE(QFile::rename(program.path(QStringLiteral("config.kvx")), config));
    ASSERT_EQ(::symlink("../etc/config.kvx", QFile::encodeName(program.path(QStringLiteral("config.kvx"))).constData()), 0);
    const QString home = root.filePath(QStringLiteral("link/korva"));
    ASSERT_EQ(::symlink(QFile::encodeName(program.folder()).constData(), QFile::encodeName(home).constData()), 0);

    QProcess monitor;
    QProcessEnvironment environment = program.environment();
    environment.insert(QStringLiteral("KORVA_HOME"), home);
    monitor.setProcessEnvironment(environment);
    monitor.start(TestProgram::programPath(QStringLiteral("Korva")), {});
    ASSERT_TRUE(monitor.waitForStarted());
    const QByteArray errors = errorsOfTheFirstSearch(program, monitor);

    EXPECT_EQ(readText(config).split(QStringLiteral("\r\n")).mid(0, 2), (QStringList{"F", "800"})) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(program.path(QStringLiteral("config.kvx"))).isSymLink());
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("link/etc"))).isEmpty());
    EXPECT_FALSE(errors.contains("was not saved")) << errors.toStdString();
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
