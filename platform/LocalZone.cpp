#include "platform/LocalZone.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace korva::LocalZone {

namespace {

// One minute between looks.
constexpr qint64 LookEveryMs = 60000;

// What tells one zone file from another, as the C library compares it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity &other) const
    {
        // exists is compared as well, so a file that is gone never equals one that is there.
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct ZoneState {
    bool pinned = false;
    QByteArray tz;          // ":<file>"
    QByteArray otherSpelling; // the same file named another way
    FileIdentity identity;
    QElapsedTimer sinceLook;
};

ZoneState &state()
{
    static ZoneState s;
    return s;
}

FileIdentity identityOf(const QByteArray &file)
{
    struct stat st{};
    FileIdentity id;
    // A file stat cannot reach gives the default identity, exists false.
    if (::stat(file.constData(), &st) != 0)
        return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

} // namespace

void pin(const QString &zoneFile)
{
    ZoneState &s = state();
    s.pinned = false;
    // A TZ from outside is left alone; one equal to what an earlier pin set is not foreign, so
    // pinning again goes ahead.
    if (qEnvironmentVariableIsSet("TZ") && s.tz != qgetenv("TZ"))
        return;
    const QFileInfo file(zoneFile);
    const QByteArray path = QFile::encodeName(zoneFile);
    s.tz = ':' + path;
    // The library reads a zone again only when TZ reads differently.
    s.otherSpelling = ':' + QFile::encodeName(file.path() + QStringLiteral("/./") + file.fileName());
    s.identity = identityOf(path);
    ::setenv("TZ", s.tz.constData(), 1);
    ::tzset();
    s.pinned = true;
    s.sinceLook.start();
}

bool pinned()
{
    return state().pinned;
}

bool refreshIfChanged()
{
    ZoneState &s = state();
    if (!s.pinned)
        return false;
    // The timer restarts before the stat, so keepCurrent waits a full minute even when nothing
    // changed.
    s.sinceLook.start();
    const FileIdentity now = identityOf(s.tz.mid(1));
    if (now == s.identity)
        return false;
    // TZ is switched to the other spelling and back, with a tzset each, so the library sees two
    // changes, reads the file afresh and ends with TZ as pin set it.
    s.identity = now;
    ::setenv("TZ", s.otherSpelling.constData(), 1);
    ::tzset();
    ::setenv("TZ", s.tz.constData(), 1);
    ::tzset();
    return true;
}

void keepCurrent()
{
    const ZoneState &s = state();
    // Only once a full LookEveryMs has passed since the last look.
    if (s.pinned && s.sinceLook.elapsed() >= LookEveryMs)
        refreshIfChanged();
}

} // namespace korva::LocalZone
