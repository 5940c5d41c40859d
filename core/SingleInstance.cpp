/*
 * Keeps one running monitor per user. anotherInstance makes the folder private, takes a
 * non-blocking flock on the lock file and writes the pid into it. listen then opens the local
 * socket, and release closes the socket, unlinks the lock file while still locked and closes the
 * descriptor. A later start that finds the lock held uses sendCommand to write its text and
 * disconnect. acceptConnection gathers each connection's bytes until it disconnects and emits them
 * as one command, counting live connections and dropping any that break the size or time limit.
 */
#include "core/SingleInstance.h"

#include "platform/ProgramFolder.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each of the three waits in sendCommand (connect, write, disconnect) gets this long, so a sender
// blocks for about three seconds at most.
constexpr int SendTimeoutMs = 1000;
// A command longer than this many bytes is dropped, so one connection cannot grow its buffer
// without end.
constexpr qint64 MaxCommandBytes = 1024;
// How often a start tries to lock a lock file that another start removes
// each time before it holds it.
constexpr int MaxLockAttempts = 100;

} // namespace

// The first match wins: a non-empty override, then root's fixed folder, then an absolute XDG
// runtime folder. An empty or relative XDG value falls through to the program folder, so user 1000
// gets <programFolder>/.korva-1000.
QString SingleInstance::chooseDirectory(uint effectiveUser, const QString &runtimeOverride,
                                        const QString &xdgRuntimeDir, const QString &programFolder)
{
    if (!runtimeOverride.isEmpty())
        return runtimeOverride;
    if (effectiveUser == 0)
        return QStringLiteral("/run/korva");
    if (QDir::isAbsolutePath(xdgRuntimeDir))
        return xdgRuntimeDir + QStringLiteral("/korva");
    return programFolder + QStringLiteral("/.korva-%1").arg(effectiveUser);
}

QString SingleInstance::defaultDirectory()
{
    return chooseDirectory(::geteuid(), qEnvironmentVariable("KORVA_RUNTIME_DIR"),
                           qEnvironmentVariable("XDG_RUNTIME_DIR"), korva::ProgramFolder::path());
}

QString SingleInstance::defaultServerPath()
{
    return defaultDirectory() + QLatin1Char('/') + DefaultName;
}

SingleInstance::SingleInstance(const QString &directory, const QString &name, QObject *parent)
    : QObject(parent), m_directory(directory), m_name(name)
{
    // Limits the socket file to its owning user, on top of the private folder.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(MaxConnections);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance()
{
    // Also runs when the owner never called release, so a destroyed instance leaves neither the
    // socket nor its lock file.
    release();
}

QString SingleInstance::serverPath() const
{
    return m_directory + QLatin1Char('/') + m_name;
}

QString SingleInstance::lockFilePath() const
{
    return serverPath() + QStringLiteral(".lock");
}

bool SingleInstance::makePrivateDirectory()
{
    const QByteArray path = QFile::encodeName(m_directory);
    // Only the parent is made with default permissions. The folder itself comes from mkdir with
    // mode 0700, and EEXIST lets an existing folder go on to the checks below.
    QDir().mkpath(QFileInfo(m_directory).absolutePath());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        m_problem = QStringLiteral("cannot make %1: %2").arg(m_directory, korva::systemError());
        return false;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link put in place of the folder fails the
    // S_ISDIR test.
    if (::lstat(path.constData(), &st) != 0) {
        m_problem = QStringLiteral("cannot read %1: %2").arg(m_directory, korva::systemError());
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        m_problem = QStringLiteral("%1 is not a folder").arg(m_directory);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        m_problem = QStringLiteral("%1 belongs to another user").arg(m_directory);
        return false;
    }
    // For example, mode 0755 has group and other bits 055, so it is changed to 0700. Mode 0700
    // gives 0 and skips chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        m_problem = QStringLiteral("cannot make %1 private: %2").arg(m_directory, korva::systemError());
        return false;
    }
    return true;
}

bool SingleInstance::anotherInstance()
{
    // Either the lock is already held by this instance or the folder has already failed. A set
    // problem is never retried, and the answer is false in both cases.
    if (m_lockFd >= 0 || !m_problem.isEmpty())
        return false;
    if (!makePrivateDirectory())
        return false;
    const QByteArray lockPath = QFile::encodeName(lockFilePath());
    for (int attempt = 1;; ++attempt) {
        // O_CLOEXEC keeps the descriptor, and with it the flock, out of programs this process
        // starts. O_NOFOLLOW refuses a symbolic link at the lock path.
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_problem = QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(lockPath), korva::systemError());
            return false;
        }
        // EWOULDBLOCK means another process holds the lock, so the answer is true. Any other error
        // sets the problem and gives false, and the monitor then runs without a lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            if (!held)
                m_problem = QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(lockPath), korva::systemError());
            ::close(fd);
            return held;
        }
        // The holder before removes the file as it ends: a file opened just
        // before that is locked in vain, since the next start makes and
        // locks a new one. Only the file the name still leads to counts.
        struct stat locked {};
        struct stat named {};
        // If either stat fails, for example because the name is already gone, the attempt counts
        // as a replaced file and is tried again.
        if (::fstat(fd, &locked) == 0 && ::lstat(lockPath.constData(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino) {
            m_lockFd = fd;
            break;
        }
        ::close(fd);
        // After 100 replaced files in a row this gives up with a problem instead of looping on.
        if (attempt == MaxLockAttempts) {
            m_problem = QStringLiteral("cannot lock %1: it is replaced again and again").arg(QFile::decodeName(lockPath));
            return false;
        }
    }
    // For a person looking: which process holds it. The lock itself is the
    // flock, which ends with the process.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Truncating first keeps a shorter pid from leaving digits of a longer earlier one. A failed
    // write is ignored because the lock does not depend on the content.
    if (::ftruncate(m_lockFd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(m_lockFd, pid.constData(), size_t(pid.size()), 0);
    }
    // The lock is now held, so there is no other instance.
    return false;
}

bool SingleInstance::listen()
{
    // Without the lock, removeServer below would delete the socket of the instance that does hold
    // it.
    if (m_lockFd < 0)
        return false;
    if (m_server.isListening())
        return true;
    // A socket file left by a dead owner would refuse the listen.
    QLocalServer::removeServer(serverPath());
    return m_server.listen(serverPath());
}

void SingleInstance::release()
{
    m_server.close();
    if (m_lockFd >= 0) {
        // Removed while still locked: no start takes it meanwhile, and one
        // that opened it before finds it gone once it has the lock.
        ::unlink(QFile::encodeName(lockFilePath()).constData());
        ::close(m_lockFd);
        // Setting -1 makes a second release, such as the destructor's after an explicit call,
        // leave the lock alone.
        m_lockFd = -1;
    }
}

// The receiver ends a command at the disconnect, so the disconnect is what completes delivery. A
// server that does not answer within the timeout gets nothing.
void SingleInstance::sendCommand(const QString &serverPath, const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(SendTimeoutMs))
        return;
    socket.write(command.toUtf8());
    socket.waitForBytesWritten(SendTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(SendTimeoutMs);
}

void SingleInstance::acceptConnection()
{
    // Loops because one newConnection signal may stand for several pending connections.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // The count only falls when a socket object is destroyed through deleteLater, not at its
        // disconnect, so sockets still waiting for deletion count against the limit.
        if (m_connections >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        // A command is whatever arrives until the sender disconnects.
        struct Received {
            QByteArray bytes;
            bool dropped = false;
        };
        // Shared by the three callbacks, which outlive this pass of the loop. dropped marks that
        // the timeout or the size limit ended the connection, so no partial command is emitted.
        auto received = std::make_shared<Received>();
        auto drop = [socket, received] {
            received->dropped = true;
            socket->abort();
            socket->deleteLater();
        };
        // The socket is the timer's context, so the drop no longer fires once the socket object is
        // destroyed.
        QTimer::singleShot(CommandTimeoutMs, socket, drop);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, received, drop] {
            received->bytes.append(socket->readAll());
            // For example, 1024 bytes pass and 1025 drop the connection.
            if (received->bytes.size() > MaxCommandBytes)
                drop();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
            socket->deleteLater();
            if (received->dropped)
                return;
            // Picks up bytes that arrived with the disconnect before readyRead handled them.
            received->bytes.append(socket->readAll());
            // Checked again because these last bytes can cross the limit; an oversize command then
            // vanishes without a word. A connection that sent nothing emits an empty command.
            if (received->bytes.size() <= MaxCommandBytes)
                emit commandReceived(QString::fromUtf8(received->bytes));
        });
    }
}
