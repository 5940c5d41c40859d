/*
 * Lets a test running as root act as the local user "nobody", and report what that user is
 * refused. Every entry point looks up nobody's ids anew through nobodyIds, so nothing is shared
 * between calls. run forks a child that drops its groups, group and user before running the body.
 * give hands a file tree to nobody, and launcher builds a setpriv command that does the same
 * switch for a separate program. connectError and createError return the errno of one system call,
 * so a body can say what it was refused.
 */
#include "OtherUser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korva::testing {

namespace {

// Fills uid and gid only on success; on false they keep their old values.
bool nobodyIds(uid_t &uid, gid_t &gid)
{
    const passwd *user = ::getpwnam("nobody");
    if (!user)
        return false;
    uid = user->pw_uid;
    gid = user->pw_gid;
    return true;
}

} // namespace

bool OtherUser::available(QString *why)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root to act as a second user (nobody)");
        return false;
    }
    if (!nobodyIds(uid, gid)) {
        *why = QStringLiteral("this system has no user nobody");
        return false;
    }
    return true;
}

int OtherUser::run(const std::function<int()> &body)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!nobodyIds(uid, gid))
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The group changes must come before setuid, because once the process is no longer root
        // they would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(255);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

bool OtherUser::give(const QString &path, const QStringList &except)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!nobodyIds(uid, gid))
        return false;
    QStringList paths{path};
    // Lists hidden entries too; lchown changes links themselves, not their targets.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString &p : paths) {
        if (!except.contains(p) && ::lchown(QFile::encodeName(p).constData(), uid, gid) != 0)
            return false;
    }
    return true;
}

QStringList OtherUser::launcher(int supplementaryGroup)
{
    uid_t uid = 0;
    gid_t gid = 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty() || !nobodyIds(uid, gid))
        return {};
    return {setpriv, QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
            supplementaryGroup == NoGroup ? QStringLiteral("--clear-groups")
                                          : QStringLiteral("--groups=%1").arg(supplementaryGroup)};
}

int connectError(const QByteArray &path)
{
    const QByteArray &name = path;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The name needs room for a terminating zero, which the zero-initialised address supplies.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return ENAMETOOLONG;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int createError(const QByteArray &path)
{
    // With O_EXCL, an existing file gives EEXIST instead of being opened.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace korva::testing
