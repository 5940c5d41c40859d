// The controller's parts on their own: the switch table, the systemd unit
// against a temporary unit folder and a recording systemctl, the log-on
// entry, the single-instance socket, the tray retry and SIGTERM.

#include "TempProgramFolder.h"
#include "WaitFor.h"

#include "core/AutostartEntry.h"
#include "core/CommandLine.h"
#include "core/ProgramFolderLock.h"
#include "core/ServiceControl.h"
#include "core/SingleInstance.h"
#include "core/TerminationSignal.h"
#include "core/TrayIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Points KORVA_SYSTEMCTL, KORVA_UNIT_DIR and XDG_CONFIG_HOME into a
// temporary folder; systemctl there records its arguments, one call a line,
// and fails, saying so, when the file "fail" (or "fail-<its first
// argument>") exists beside it.
class HostFolder
{
public:
    HostFolder()
    {
        writeExecutable(dir.filePath("systemctl"),
                        "#!/bin/sh\n"
                        "echo \"$*\" >> \"$(dirname \"$0\")/systemctl.log\"\n"
                        "if [ -e \"$(dirname \"$0\")/fail\" ] || [ -e \"$(dirname \"$0\")/fail-$1\" ]; then\n"
                        "  echo \"Failed to $1: Access denied\" >&2; exit 1\n"
                        "fi\n");
        qputenv("KORVA_SYSTEMCTL", dir.filePath("systemctl").toUtf8());
        qputenv("KORVA_UNIT_DIR", dir.filePath("units").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    }
    ~HostFolder()
    {
        qunsetenv("KORVA_SYSTEMCTL");
        qunsetenv("KORVA_UNIT_DIR");
        qunsetenv("XDG_CONFIG_HOME");
    }
    // The calls made so far, waiting for at least `expected` of them; only
    // whole lines, so a call still writing its line is left for the next look.
    QStringList calls(int expected = 0) const
    {
        QStringList lines;
        waitFor([&] {
            QString log = readText(dir.filePath("systemctl.log"));
            log.truncate(log.lastIndexOf('\n') + 1);
            lines = log.split('\n', Qt::SkipEmptyParts);
            return lines.size() >= expected;
        });
        return lines;
    }
    QTemporaryDir dir;
};

class RecordingHost : public CommandLine::Host
{
public:
    bool instanceRunning = false;
    bool serviceWorks = true;
    QStringList log;
    bool anotherInstance() override { log << "instance?"; return instanceRunning; }
    void showOtherInstance() override { log << "show"; }
    bool installService() override { log << "install"; return serviceWorks; }
    bool uninstallService() override { log << "uninstall"; return serviceWorks; }
    bool startService() override { log << "start"; return serviceWorks; }
    bool stopService() override { log << "stop"; return serviceWorks; }
    bool writeRunEntry() override { log << "run entry"; return true; }
    void connectServiceManager() override { log << "connect"; }
};

} // namespace

TEST(Switches, Table)
{
    struct Case {
        const char *text;
        bool instanceRunning;
        bool serviceWorks;
        CommandLine::Outcome outcome;
        QStringList log;
    };
    using O = CommandLine::Outcome;
    const Case cases[] = {
        {"", false, true, O::GoOn, {"connect"}},
        {"\\install", false, true, O::End, {"install"}},
        {"\\install", false, false, O::Failed, {"install", "run entry"}},
        {"\\start", true, true, O::End, {"instance?", "show"}},
        {"\\start", true, false, O::End, {"instance?", "show"}},
        {"\\start", false, true, O::End, {"instance?", "start"}},
        {"\\start", false, false, O::Failed, {"instance?", "start"}},
        {"\\close", true, true, O::End, {"stop"}},
        {"\\close", true, false, O::Failed, {"stop"}},
        {"\\uninstall", false, true, O::End, {"uninstall"}},
        {"\\uninstall", false, false, O::Failed, {"uninstall"}},
        {"\\M", true, true, O::End, {"instance?"}},
        {"\\M", false, true, O::GoOn, {"instance?", "connect"}},
        // Anything else is no switch: the monitor starts.
        {"\\INSTALL", false, true, O::GoOn, {"connect"}},
        {"\\install \\M", false, true, O::GoOn, {"connect"}},
        {"\\start ", true, true, O::GoOn, {"connect"}},
        {"/install", false, true, O::GoOn, {"connect"}},
        {"\\m", true, true, O::GoOn, {"connect"}},
    };
    for (const Case &c : cases) {
        RecordingHost host;
        host.instanceRunning = c.instanceRunning;
        host.serviceWorks = c.serviceWorks;
        EXPECT_EQ(CommandLine::handle(QString::fromUtf8(c.text), host), c.outcome) << c.text;
        EXPECT_EQ(host.log, c.log) << c.text;
    }
}

TEST(Switches, TextIsTheArgumentsJoinedByBlanks)
{
    EXPECT_EQ(CommandLine::text({"Korva"}), "");
    EXPECT_EQ(CommandLine::text({"/opt/korva/Korva", "\\install"}), "\\install");
    EXPECT_EQ(CommandLine::text({"Korva", "\\install", "\\M"}), "\\install \\M");
    EXPECT_EQ(CommandLine::text({"Korva", "\\start "}), "\\start ");
}

TEST(Service, InstallWritesTheUnitAndEnablesIt)
{
    HostFolder host;
    QString error;
    ASSERT_TRUE(ServiceControl::install("/opt/my korva/Korva", "/var/lib/korva", &error))
        << error.toStdString();
    const QString unit = readText(host.dir.filePath("units/korvaservice.service"));
    EXPECT_TRUE(unit.contains("ExecStart=\"/opt/my korva/Korva\"\n"));
    EXPECT_TRUE(unit.contains("WorkingDirectory=/var/lib/korva\n"));
    EXPECT_TRUE(unit.contains("KORVA_SERVICE=1"));
    EXPECT_TRUE(unit.contains("QT_QPA_PLATFORM=offscreen"));
    EXPECT_TRUE(unit.contains("\"KORVA_HOME=/var/lib/korva\""));
    EXPECT_TRUE(unit.contains("WantedBy=multi-user.target"));
    EXPECT_EQ(host.calls(), (QStringList{"daemon-reload", "enable korvaservice.service"}));
}

TEST(Service, UnitEscapesWhatSystemdWouldInterpret)
{
    const QString unit = ServiceControl::unitText("/opt/50%\"$x\\/Korva", "/srv/50%");
    EXPECT_TRUE(unit.contains("ExecStart=\"/opt/50%%\\\"$$x\\\\/Korva\"\n")) << unit.toStdString();
    EXPECT_TRUE(unit.contains("WorkingDirectory=/srv/50%%\n")) << unit.toStdString();
}

TEST(Service, FailuresAreReported)
{
    HostFolder host;
    QFile(host.dir.filePath("fail")).open(QIODevice::WriteOnly);
    QString error;
    EXPECT_FALSE(ServiceControl::install("/opt/korva/Korva", "/opt/korva", &error));
    EXPECT_FALSE(error.isEmpty());

    // A unit folder that cannot be made: systemctl is not called.
    QFile(host.dir.filePath("fail")).remove();
    QFile(host.dir.filePath("blocker")).open(QIODevice::WriteOnly);
    qputenv("KORVA_UNIT_DIR", host.dir.filePath("blocker/units").toUtf8());
    const QStringList before = host.calls();
    EXPECT_FALSE(ServiceControl::install("/opt/korva/Korva", "/opt/korva", &error));
    EXPECT_EQ(host.calls(), before);

    // A systemctl that does not exist.
    qputenv("KORVA_SYSTEMCTL", host.dir.filePath("no-such-systemctl").toUtf8());
    EXPECT_FALSE(ServiceControl::startService(&error));
}

TEST(Service, UninstallStartStop)
{
    HostFolder host;
    ASSERT_TRUE(ServiceControl::install("/opt/korva/Korva", "/opt/korva"));
    QString said;
    ASSERT_TRUE(ServiceControl::uninstall(&said));
    EXPECT_EQ(said, QString());
    EXPECT_FALSE(QFile::exists(host.dir.filePath("units/korvaservice.service")));
    // Nothing installed: nothing to do, and said.
    ASSERT_TRUE(ServiceControl::uninstall(&said));
    EXPECT_TRUE(said.startsWith("the service is not installed")) << said.toStdString();
    EXPECT_TRUE(ServiceControl::startService());
    EXPECT_TRUE(ServiceControl::stopService());
    EXPECT_EQ(host.calls().mid(2), (QStringList{"disable korvaservice.service", "daemon-reload",
                                                "start korvaservice.service", "stop korvaservice.service"}));
    // Start and stop are waited for: a refusal is said in systemctl's words.
    QFile(host.dir.filePath("fail-start")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ServiceControl::startService(&said));
    EXPECT_TRUE(said.contains("Failed to start: Access denied")) << said.toStdString();
}

// A step of an install or uninstall that fails leaves the unit as it was
// before: no unit file left behind, an earlier one put back, a unit that
// was enabled enabled again.
TEST(Service, AFailedStepLeavesTheUnitAsItWas)
{
    struct Case {
        const char *name;
        const char *failing;        // the systemctl command that fails
        bool uninstall;             // else install
        const char *before;         // the unit file's text before, nullptr for none
        QStringList calls;
        bool unitAfter;
    };
    const Case cases[] = {
        {"install, systemd not reloaded", "daemon-reload", false, nullptr, {"daemon-reload"}, false},
        {"install, the unit not enabled", "enable", false, nullptr,
         {"daemon-reload", "enable korvaservice.service", "daemon-reload"}, false},
        {"install over an earlier unit, not enabled", "enable", false, "earlier\n",
         {"daemon-reload", "enable korvaservice.service", "daemon-reload"}, true},
        {"uninstall, the unit not disabled", "disable", true, "installed\n", {"disable korvaservice.service"}, true},
        {"uninstall, systemd not reloaded", "daemon-reload", true, "installed\n",
         {"disable korvaservice.service", "daemon-reload", "daemon-reload", "enable korvaservice.service"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostFolder host;
        const QString unit = host.dir.filePath("units/korvaservice.service");
        if (c.before) {
            QDir().mkpath(host.dir.filePath("units"));
            writeExecutable(unit, c.before);
        }
        QFile(host.dir.filePath(QStringLiteral("fail-") + QLatin1String(c.failing))).open(QIODevice::WriteOnly);
        QString error;
        EXPECT_FALSE(c.uninstall ? ServiceControl::uninstall(&error)
                                 : ServiceControl::install("/opt/korva/Korva", "/opt/korva", &error));
        EXPECT_TRUE(error.contains("Access denied")) << error.toStdString();
        EXPECT_EQ(host.calls(), c.calls);
        EXPECT_EQ(QFile::exists(unit), c.unitAfter);
        if (c.before) {
            EXPECT_EQ(readText(unit), QString::fromUtf8(c.before));
        }
        EXPECT_EQ(QDir(host.dir.filePath("units")).entryList(QDir::Files | QDir::Hidden).size(), c.unitAfter ? 1 : 0);
    }
}

TEST(Autostart, EntryStartsTheProgramWithBackslashM)
{
    HostFolder host;
    ASSERT_TRUE(AutostartEntry::write("Korva", "/opt/my korva/Korva", {"\\M"}));
    const QString text = readText(host.dir.filePath("config/autostart/Korva.desktop"));
    // The desktop string unescape, then the Exec unquoting, give the words
    // /opt/my korva/Korva and \M.
    EXPECT_TRUE(text.contains("Exec=\"/opt/my korva/Korva\" \"\\\\\\\\M\"\n")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Korva\n"));
}

TEST(Autostart, FailedWriteIsReported)
{
    HostFolder host;
    QFile(host.dir.filePath("config")).open(QIODevice::WriteOnly); // a file where the folder must go
    QString error;
    EXPECT_FALSE(AutostartEntry::write("Korva", "/opt/korva/Korva", {"\\M"}, &error));
    EXPECT_FALSE(error.isEmpty());
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("run/korva"));
    const QString name = QStringLiteral("Korva|FormDDE");
    const QString server = folder + QLatin1Char('/') + name;
};

TEST_F(SingleInstanceTest, SecondStartFindsTheFirstAndSendsShow)
{
    SingleInstance first(folder, name);
    ASSERT_FALSE(first.anotherInstance());
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::commandReceived, [&](const QString &c) { received << c; });

    SingleInstance second(folder, name);
    EXPECT_TRUE(second.anotherInstance());
    EXPECT_FALSE(second.listen());
    SingleInstance::sendCommand(server, "Show");
    SingleInstance::sendCommand(server, "show");
    waitFor([&] { return received.size() >= 2; });
    EXPECT_EQ(received, (QStringList{"Show", "show"}));
    // Only this user reaches the folder, the lock and the socket.
    EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::Permissions());
}

// A command with nobody listening gives up at once (how soon, bench/controller
// measures) and leaves nothing behind.
TEST_F(SingleInstanceTest, NobodyListeningCostsNothing)
{
    SingleInstance::sendCommand(server, "Show");
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The end of the first leaves nothing in the folder, and the next start
// takes the name.
TEST_F(SingleInstanceTest, TheEndOfTheFirstFreesTheNameAndLeavesNoFile)
{
    {
        SingleInstance first(folder, name);
        ASSERT_FALSE(first.anotherInstance());
        ASSERT_TRUE(first.listen());
        ASSERT_TRUE(QFile::exists(first.lockFilePath()));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList())
        << "the socket file and the lock file go with their instance";
    SingleInstance next(folder, name);
    EXPECT_FALSE(next.anotherInstance());
    EXPECT_TRUE(next.listen());
    SingleInstance third(folder, name);
    EXPECT_TRUE(third.anotherInstance());
}

TEST_F(SingleInstanceTest, LockAndSocketLeftByAKilledProcessAreTakenOver)
{
    // A lock file whose process is gone (its flock went with it) and the
    // socket file it left.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile lock(server + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999\n");
    lock.close();
    QFile(server).open(QIODevice::WriteOnly);
    SingleInstance next(folder, name);
    EXPECT_FALSE(next.anotherInstance());
    EXPECT_TRUE(next.listen());
}

// The lock of a program folder: one holder at a time; the file it makes is
// readable by every user whatever the umask (another user's start must
// open it); a second holder gets it once the first let go.
TEST(ProgramFolderLockTest, OneHolderAtATimeAndTheFileOpenToEveryUser)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("Korva.lock"));
    ProgramFolderLock first(path);
    const mode_t umask = ::umask(077);
    const ProgramFolderLock::State taken = first.take();
    ::umask(umask);
    ASSERT_EQ(taken, ProgramFolderLock::State::Taken) << first.problem().toStdString();
    EXPECT_EQ(first.take(), ProgramFolderLock::State::Taken);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ProgramFolderLock second(path);
    EXPECT_EQ(second.take(), ProgramFolderLock::State::HeldElsewhere);
    EXPECT_TRUE(second.problem().isEmpty());
    first.release();
    EXPECT_EQ(second.take(), ProgramFolderLock::State::Taken);
    // Made read-only meanwhile: a lock needs no write access.
    second.release();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(first.take(), ProgramFolderLock::State::Taken) << first.problem().toStdString();
}

// What is no lock file is said, and never waited on.
TEST(ProgramFolderLockTest, WhatCannotBeLockedIsSaid)
{
    QTemporaryDir temp;
    auto encoded = [](const QString &path) { return QFile::encodeName(path); };
    const struct {
        const char *name;
        std::function<void(const QString &)> make; // given the lock file's path, its folder made
        const char *said;
    } cases[] = {
        {"no folder", nullptr, "No such file or directory"},
        {"a FIFO", [&](const QString &p) { ::mkfifo(encoded(p).constData(), 0644); }, "not a plain file"},
        {"a folder", [](const QString &p) { QDir().mkpath(p); }, "Is a directory"},
        {"a link", [](const QString &p) { QFile::link(QStringLiteral("/etc/hostname"), p); }, "Too many levels"},
    };
    for (const auto &c : cases) {
        const QString folder = temp.filePath(QString::fromLatin1(c.name));
        const QString path = folder + QStringLiteral("/Korva.lock");
        if (c.make) {
            QDir().mkpath(folder);
            c.make(path);
        }
        ProgramFolderLock lock(path);
        EXPECT_EQ(lock.take(), ProgramFolderLock::State::Unavailable) << c.name;
        EXPECT_TRUE(lock.problem().contains(path)) << c.name << ": " << lock.problem().toStdString();
        EXPECT_TRUE(lock.problem().contains(QLatin1String(c.said))) << c.name << ": " << lock.problem().toStdString();
    }
}

TEST(SingleInstanceFolder, OnlyTheRunningUsersOwnFolder)
{
    const struct {
        uint user;
        const char *override, *xdg, *expected;
    } cases[] = {
        {0, "", "/run/user/0", "/run/korva"},
        {1000, "", "/run/user/1000", "/run/user/1000/korva"},
        {1000, "", "", "/opt/korva/.korva-1000"},
        {1000, "", "relative", "/opt/korva/.korva-1000"},
        {0, "/tmp/t/run", "/run/user/0", "/tmp/t/run"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SingleInstance::chooseDirectory(c.user, QString::fromLatin1(c.override), QString::fromLatin1(c.xdg),
                                                  QStringLiteral("/opt/korva")),
                  QLatin1String(c.expected))
            << c.user << " " << c.xdg;
}

namespace {

// A tray that refuses icons until `available` is set.
class FakeTray : public TrayBackend
{
public:
    bool available = false;
    QStringList tips;
    int removed = 0;
    bool add(const QIcon &, const QString &tip) override
    {
        if (available)
            tips << "add " + tip;
        return available;
    }
    void modify(const QIcon &, const QString &tip) override { tips << "modify " + tip; }
    void remove() override { ++removed; }
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(folder.path()).mkdir("Image");
        for (int n : {0, 1, 7}) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(n * 30, 255, 255));
            ASSERT_TRUE(image.save(folder.filePath(QString("Image/Ico%1.ico").arg(n))));
        }
        auto backend = std::make_unique<FakeTray>();
        fake = backend.get();
        TrayIcon &tray = TrayIcon::instance();
        tray.setBackend(std::move(backend));
        tray.TrayID = 0;
        tray.setAppName("Korva");
        tray.setStateText([](int n) { return QString("state %1").arg(n); });
    }
    void TearDown() override
    {
        TrayIcon::instance().setBackend(nullptr);
    }
    // What the controller's Timer1 does each second.
    void tick()
    {
        TrayIcon &tray = TrayIcon::instance();
        if (tray.TrayID == 0)
            tray.TrayID = tray.AddIcon(tray.TrayIco, tray.tipFor(1));
    }
    TempProgramFolder folder;
    FakeTray *fake = nullptr;
};

} // namespace

TEST_F(TrayTest, RetriedUntilATrayExistsThenStateOneTip)
{
    TrayIcon &tray = TrayIcon::instance();
    tray.loadPicture("\\Image\\ico1.ico"); // other letter case than Ico1.ico
    tick();
    tick();
    EXPECT_EQ(tray.TrayID, 0);
    // A state change before the icon exists changes only the picture.
    qint16 state = 7;
    tray.ReNewIco(state);
    EXPECT_TRUE(fake->tips.isEmpty());
    fake->available = true;
    tick();
    EXPECT_EQ(tray.TrayID, 1);
    EXPECT_EQ(fake->tips, QStringList{"add Korva(state 1)"});
    tray.ReNewIco(state);
    EXPECT_EQ(fake->tips.last(), "modify Korva(state 7)");
}

TEST_F(TrayTest, MissingPictures)
{
    TrayIcon &tray = TrayIcon::instance();
    EXPECT_THROW(tray.loadPicture("\\Image\\nothere.ico"), std::runtime_error);
    fake->available = true;
    tick();
    // A state without a picture keeps the previous picture and still
    // changes the tip.
    tray.ReNewIco(*std::make_unique<qint16>(5));
    EXPECT_EQ(fake->tips.last(), "modify Korva(state 5)");
}

TEST_F(TrayTest, TipIsCutTo63Characters)
{
    TrayIcon &tray = TrayIcon::instance();
    tray.setStateText([](int) { return QString(100, 'x'); });
    EXPECT_EQ(tray.tipFor(3).size(), 63);
    EXPECT_TRUE(tray.tipFor(3).startsWith("Korva(xxx"));
}

TEST_F(TrayTest, DoubleClickAndSingleActivationAskForTheMainWindow)
{
    int shows = 0;
    const auto c = QObject::connect(&TrayIcon::instance(), &TrayIcon::showRequested, [&] { ++shows; });
    emit fake->activated(QSystemTrayIcon::DoubleClick);
    emit fake->activated(QSystemTrayIcon::Trigger);
    emit fake->activated(QSystemTrayIcon::Context);
    emit fake->activated(QSystemTrayIcon::MiddleClick);
    QObject::disconnect(c);
    EXPECT_EQ(shows, 2);
}

TEST(Termination, SigtermArrivesOnTheUiThreadInsideANestedWait)
{
    TerminationSignal termination;
    QList<int> received;
    QObject::connect(&termination, &TerminationSignal::requested, [&](int s) { received << s; });
    QTimer::singleShot(50, [] { ::raise(SIGTERM); });
    waitFor([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, QList<int>{SIGTERM});
}
