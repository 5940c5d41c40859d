#include "core/ProgramFolderLock.h"

#include "platform/ProgramFolder.h"
#include "platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Never a link to follow, never an open that waits (a FIFO put in its place).
constexpr int OpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr mode_t ReadableByAll = 0644;

} // namespace

QString ProgramFolderLock::defaultPath()
{
    return korva::ProgramFolder::resolve(QStringLiteral("\\database\\Korva.lock"));
}

ProgramFolderLock::ProgramFolderLock(const QString &path) : m_path(path) {}

ProgramFolderLock::~ProgramFolderLock()
{
    release();
}

int ProgramFolderLock::open()
{
    const QByteArray path = QFile::encodeName(m_path);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, ReadableByAll);
    if (fd >= 0) {
        // Made here: the umask must not keep the other users out.
        ::fchmod(fd, ReadableByAll);
        return fd;
    }
    const int createError = errno;
    // Made earlier, perhaps by another user: a lock needs no write access.
    fd = ::open(path.constData(), O_RDWR | OpenFlags);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | OpenFlags);
    if (fd < 0) {
        // Not there and not to be made here: why it could not be made.
        const int error = errno == ENOENT ? createError : errno;
        m_problem = QStringLiteral("cannot open %1: %2").arg(m_path, korva::systemError(error));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_problem = QStringLiteral("%1 is not a plain file").arg(m_path);
        return -1;
    }
    return fd;
}

ProgramFolderLock::State ProgramFolderLock::take()
{
    if (m_fd >= 0)
        return State::Taken;
    m_problem.clear();
    const int fd = open();
    if (fd < 0)
        return State::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return State::HeldElsewhere;
        m_problem = QStringLiteral("cannot lock %1: %2").arg(m_path, korva::systemError(error));
        return State::Unavailable;
    }
    m_fd = fd;
    return State::Taken;
}

void ProgramFolderLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}
