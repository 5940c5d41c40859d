/*
 * Installs the monitor as a systemd service and drives it through systemctl. unitText builds the
 * unit with escaped paths, putUnit writes or removes its file, and runSystemctl runs each
 * systemctl step, waiting at most two minutes for it. install and uninstall first read the current
 * unit with currentUnit, so a failed later step can put that text back, reload systemd and
 * re-enable the unit. connect sends READY=1 to the socket named by NOTIFY_SOCKET, as the unit's
 * Type=notify expects. logEvent writes one syslog line under the daemon facility.
 */
#include "core/ServiceControl.h"

#include "platform/Launch.h"
#include "platform/PrintableLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace {

// Longer than systemd's own time for a unit to start or stop (90 s).
constexpr int SystemctlTimeoutMs = 120000;

// Every error text goes through here, so any caller may pass a null pointer when it wants no
// reason; a new text replaces the old one.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Unit files expand "%" specifiers everywhere, and "$" variables on the
// command line; quoted words take C escapes.
QString unitEscaped(const QString &text, bool commandLine, bool quoted)
{
    QString escaped;
    // Traced for a quoted command line, a$b%"c becomes "a$$b%%\"c": the percent is always doubled,
    // the dollar only on the command line, and backslash and quote get a backslash only when
    // quoted.
    for (const QChar c : text) {
        if (quoted && (c == QLatin1Char('\\') || c == QLatin1Char('"')))
            escaped += QLatin1Char('\\');
        if (c == QLatin1Char('%') || (commandLine && c == QLatin1Char('$')))
            escaped += c;
        escaped += c;
    }
    return quoted ? QLatin1Char('"') + escaped + QLatin1Char('"') : escaped;
}

} // namespace

QString ServiceControl::systemctlPath()
{
    // An empty variable counts as unset, so QProcess then looks up plain systemctl on PATH.
    const QString path = qEnvironmentVariable("KORVA_SYSTEMCTL");
    return path.isEmpty() ? QStringLiteral("systemctl") : path;
}

QString ServiceControl::unitFolder()
{
    const QString folder = qEnvironmentVariable("KORVA_UNIT_DIR");
    return folder.isEmpty() ? QStringLiteral("/etc/systemd/system") : folder;
}

QString ServiceControl::unitPath()
{
    // With KORVA_UNIT_DIR unset this is /etc/systemd/system/korvaservice.service.
    return unitFolder() + QLatin1Char('/') + UnitName;
}

// %2 is the quoted program, %3 the bare folder, and %4 a quoted KORVA_HOME=folder, kept as one
// Environment assignment even when the folder has spaces.
QString ServiceControl::unitText(const QString &program, const QString &folder)
{
    // KillMode=process: the alert programs started for the last events
    // must outlive the monitor's own end.
    return QStringLiteral("[Unit]\n"
                          "Description=%1 UPS monitor\n"
                          "After=network.target\n"
                          "\n"
                          "[Service]\n"
                          "Type=notify\n"
                          "NotifyAccess=main\n"
                          "ExecStart=%2\n"
                          "WorkingDirectory=%3\n"
                          "Environment=%4 KORVA_SERVICE=1 KORVA_HEADLESS=1 QT_QPA_PLATFORM=offscreen\n"
                          "KillMode=process\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=multi-user.target\n")
        .arg(DisplayName, unitEscaped(program, true, true), unitEscaped(folder, false, false),
             unitEscaped(QStringLiteral("KORVA_HOME=") + folder, false, true));
}

bool ServiceControl::runSystemctl(const QStringList &args, QString *error)
{
    QProcess process;
    // Merged channels let the failure text below carry systemctl's stdout and stderr together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(systemctlPath(), args);
    if (!process.waitForStarted()) {
        setError(error, systemctlPath() + QStringLiteral(": ") + process.errorString());
        return false;
    }
    // A hung systemctl is killed and reaped before returning, so no child outlives the call.
    if (!process.waitForFinished(SystemctlTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        setError(error, QStringLiteral("systemctl %1 did not finish").arg(args.join(QLatin1Char(' '))));
        return false;
    }
    // A crash and a non-zero exit both count as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        setError(error, QStringLiteral("systemctl %1 failed: %2")
                            .arg(args.join(QLatin1Char(' ')),
                                 QString::fromLocal8Bit(process.readAll()).trimmed()));
        return false;
    }
    return true;
}

namespace {

// The unit file as it is now: its text, or nothing when there is none.
std::optional<QByteArray> currentUnit()
{
    QFile file(ServiceControl::unitPath());
    // A unit file that exists but cannot be opened also gives nothing here.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Writes the unit file whole (or removes it for nothing); false with the
// reason when that failed.
bool putUnit(const std::optional<QByteArray> &text, QString *error)
{
    const QString path = ServiceControl::unitPath();
    if (!text) {
        // A file that is already absent counts as removed.
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        setError(error, QStringLiteral("cannot remove ") + path);
        return false;
    }
    if (!QDir().mkpath(ServiceControl::unitFolder())) {
        setError(error, QStringLiteral("cannot create ") + ServiceControl::unitFolder());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the unit only at commit, so a failed write
    // leaves the old unit whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    file.write(*text);
    // rw-r--r--, set before commit so the finished file has this mode.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    if (!file.commit()) {
        setError(error, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool ServiceControl::install(const QString &program, const QString &folder, QString *error)
{
    for (const QString &path : {program, folder}) {
        // A line break would end the ExecStart= or WorkingDirectory= line and start a new
        // directive, which the escaping does not prevent.
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
            setError(error, QStringLiteral("a path with a line break cannot go into a unit file"));
            return false;
        }
    }
    // A failed step puts back the unit that was there before (or none), so
    // that a failed install leaves nothing behind.
    const std::optional<QByteArray> before = currentUnit();
    if (!putUnit(unitText(program, folder).toUtf8(), error))
        return false;
    if (!runSystemctl({QStringLiteral("daemon-reload")}, error)) {
        putUnit(before, nullptr);
        return false;
    }
    // The undo reloads systemd again so it sees the unit that was put back; the undo's own errors
    // are dropped, so error keeps the reason of the failed enable.
    if (!runSystemctl({QStringLiteral("enable"), UnitName}, error)) {
        putUnit(before, nullptr);
        QString ignored;
        runSystemctl({QStringLiteral("daemon-reload")}, &ignored);
        return false;
    }
    return true;
}

bool ServiceControl::uninstall(QString *error)
{
    const std::optional<QByteArray> before = currentUnit();
    // A missing unit file counts as success, so uninstalling twice is not an error.
    if (!before) {
        setError(error, QStringLiteral("the service is not installed: there is no ") + unitPath());
        return true;
    }
    // Disabled first: a unit that cannot be disabled keeps its file. A
    // failed later step enables the unit that was there again.
    if (!runSystemctl({QStringLiteral("disable"), UnitName}, error))
        return false;
    // Each undo step ignores its own failure, so error still names the step that failed.
    const auto undo = [&before] {
        QString ignored;
        putUnit(before, nullptr);
        runSystemctl({QStringLiteral("daemon-reload")}, &ignored);
        runSystemctl({QStringLiteral("enable"), UnitName}, &ignored);
    };
    if (!putUnit(std::nullopt, error)) {
        undo();
        return false;
    }
    if (!runSystemctl({QStringLiteral("daemon-reload")}, error)) {
        undo();
        return false;
    }
    return true;
}

bool ServiceControl::startService(QString *error)
{
    return runSystemctl({QStringLiteral("start"), UnitName}, error);
}

bool ServiceControl::stopService(QString *error)
{
    return runSystemctl({QStringLiteral("stop"), UnitName}, error);
}

bool ServiceControl::requestStop(QString *error)
{
    // Launched without waiting, because the service being stopped is this process.
    return korva::Launch::start(systemctlPath(), {QStringLiteral("stop"), UnitName}, error);
}

bool ServiceControl::runningAsService()
{
    // Only the exact value 1 counts; the unit sets it.
    return qEnvironmentVariable("KORVA_SERVICE") == QLatin1String("1");
}

void ServiceControl::connect()
{
    const QByteArray socketPath = qgetenv("NOTIFY_SOCKET");
    // Without NOTIFY_SOCKET the process was not started by systemd's notify protocol, and nothing
    // is sent.
    if (socketPath.isEmpty())
        return;
    sockaddr_un address{};
    // A path that fills sun_path with no byte to spare is not tried.
    if (socketPath.size() >= qsizetype(sizeof(address.sun_path)))
        return;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // A leading @ marks an abstract socket, whose name starts with a NUL byte; the length given
    // below counts only the name's bytes.
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0'; // abstract socket
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The terminating NUL is not sent; one datagram goes out, no reply is awaited, and a failed
    // send is ignored.
    static const char ready[] = "READY=1";
    ::sendto(fd, ready, sizeof(ready) - 1, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&address),
             socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socketPath.size())));
    ::close(fd);
}

void ServiceControl::logEvent(int type, int id, const QString &text)
{
    // For example type 1 gives LOG_ERR, 2 LOG_WARNING, and 3 or 0 LOG_INFO.
    const int priority = type == 1 ? LOG_ERR : type == 2 ? LOG_WARNING : LOG_INFO;
    // The log is opened and closed around each entry, tagged KorvaService with the process id.
    openlog("KorvaService", LOG_PID, LOG_DAEMON);
    // One line in the journal, as every line the program writes there.
    syslog(priority, "%s", korva::printableLine(QStringLiteral("[%1] %2").arg(id).arg(text)).toUtf8().constData());
    closelog();
}
