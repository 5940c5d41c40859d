#include "core/DataCenterConfig.h"

#include "core/ConfigCopy.h"
#include "core/ConfigJournal.h"
#include "core/ConfigLines.h"
#include "core/CoreTexts.h"
#include "core/ErrorLine.h"
#include "core/UserNotice.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemError.h"
#include "platform/VbRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace DataCenter {

namespace {

const char *const Crlf = "\r\n";

// The link port of line 2: the controller's while it is loaded, else the
// port of the last read or save.
std::function<qint16()> linkPortSource;
qint16 lastConnectPort = 0;

// What the last read found worth saying, kept until the start-up says it:
// a line for the error list and, where the user must act, the row of the
// message line's text.
struct ReadNote {
    QString line;
    int messageRow = 0;
};
QList<ReadNote> readNotes;

// The journal of an in-place save that the last read found beside the
// file it read, kept until the start-up finishes or drops it.
struct JournalFound {
    QString path;       // the file as the start named it
    QByteArray bytes;   // the file as read
    // None where the journal is not whole: the save stopped while writing
    // it, before it touched the file.
    std::optional<ConfigJournal::Entry> entry;
    ConfigJournal::Found found = ConfigJournal::Found::Written;
};
std::optional<JournalFound> journalFound;

// The copy that a stopped save of an earlier release left in the file the
// last read read, kept until the start-up settles or drops it.
struct StoppedSave {
    QString path;
    QByteArray bytes;   // as read
    ConfigCopy::Left left;
};
std::optional<StoppedSave> stoppedSave;

QString savedFile(const QString &path);

QString flagText(bool value) { return value ? QStringLiteral("T") : QStringLiteral("F"); }

template <std::size_t N>
QString flagString(const std::array<bool, N> &flags)
{
    QString text;
    for (bool f : flags)
        text += flagText(f);
    return text;
}

class ConfigWriter {
public:
    explicit ConfigWriter(const std::map<int, Settings::KeptLine> &kept) : m_kept(kept) {}

    void line(const QString &text)
    {
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
            throw ConfigError("config.kvx: line " + std::to_string(m_count + 1)
                              + " holds a line break and cannot be saved");
        m_bytes += text.toUtf8();
        m_bytes += Crlf;
        ++m_count;
    }
    // A text setting: a line that was not UTF-8 when read goes back as it
    // was while the setting still holds what it was read as.
    void text(const QString &value)
    {
        const auto kept = m_kept.find(m_count + 1);
        if (kept == m_kept.end() || kept->second.readAs != value) {
            line(value);
            return;
        }
        m_bytes += kept->second.bytes;
        m_bytes += Crlf;
        ++m_count;
    }
    void number(qint16 value) { line(QString::number(value)); }
    void flag(bool value) { line(flagText(value)); }
    template <std::size_t N>
    void texts(const std::array<QString, N> &values)
    {
        for (const QString &t : values)
            text(t);
    }
    QByteArray bytes() const { return m_bytes; }

private:
    const std::map<int, Settings::KeptLine> &m_kept;
    QByteArray m_bytes;
    int m_count = 0;
};

class ConfigReader {
public:
    ConfigReader(const QByteArray &text, std::map<int, Settings::KeptLine> &kept)
        : m_lines(ConfigLines::texts(text)), m_kept(kept)
    {
    }

    // A text setting; a line that is not UTF-8 is kept for the next save.
    QString text()
    {
        const int lineNumber = m_next + 1;
        const QByteArray bytes = next();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString value = utf8(bytes);
        if (utf8.hasError())
            m_kept[lineNumber] = {bytes, value};
        return value;
    }
    qint16 number()
    {
        const int lineNumber = m_next + 1;
        bool overflow = false;
        const qint16 value = korva::vb::CInt(korva::vb::Val(plain()), &overflow);
        if (overflow)
            throw ConfigError("config.kvx: the number on line " + std::to_string(lineNumber)
                              + " is outside -32768..32767");
        return value;
    }
    bool flag(const QString &trueText = QStringLiteral("T")) { return plain() == trueText; }
    template <std::size_t N>
    void flags(std::array<bool, N> &out)
    {
        const QString line = plain();
        for (std::size_t i = 0; i < N; ++i)
            out[i] = qsizetype(i) < line.size() && line.at(qsizetype(i)) == QLatin1Char('T');
    }
    template <std::size_t N>
    void texts(std::array<QString, N> &out)
    {
        for (QString &t : out)
            t = text();
    }

private:
    QByteArray next()
    {
        if (m_next >= m_lines.size())
            throw ConfigError("config.kvx ends at line " + std::to_string(m_lines.size())
                              + " of " + std::to_string(ConfigLineCount));
        return m_lines.at(m_next++);
    }
    // A number or flag line: written anew from its value at every save.
    QString plain() { return QString::fromUtf8(next()); }

    QList<QByteArray> m_lines;
    std::map<int, Settings::KeptLine> &m_kept;
    int m_next = 0;
};

[[noreturn]] void throwErrno(const QString &what, const QString &path)
{
    throw ConfigError((what + QStringLiteral(" ") + path + QStringLiteral(": ") + korva::systemError()).toStdString());
}

void writeAt(int fd, qint64 offset, const QByteArray &bytes, const QString &path)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throwErrno(QStringLiteral("cannot write"), path);
        done += n;
    }
}

QByteArray readAll(int fd, const QString &path)
{
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno(QStringLiteral("cannot read"), path);
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

// The journal of an in-place save that stands beside the file a start
// reads, and what the file's bytes say of that save; none where there is
// no journal, or one that cannot be read or belongs to another file (said,
// and left as it is).
std::optional<JournalFound> journalOf(const QString &path, const QByteArray &bytes)
{
    QFile journal(ConfigJournal::path());
    if (!journal.exists())
        return std::nullopt;
    if (!journal.open(QIODevice::ReadOnly)) {
        readNotes << ReadNote{QStringLiteral("config.kvx: the journal %1 of a save that rewrote the file in place cannot "
                                             "be read (%2); %3 is read as it stands, and the journal stays")
                                  .arg(journal.fileName(), journal.errorString(), path)};
        return std::nullopt;
    }
    const std::optional<ConfigJournal::Entry> entry = ConfigJournal::decode(journal.readAll());
    if (!entry)
        return JournalFound{path, bytes, std::nullopt};
    if (entry->file != savedFile(path)) {
        readNotes << ReadNote{QStringLiteral("config.kvx: the journal %1 belongs to a save of %2, not of %3, which this "
                                             "start reads; it stays as it is")
                                  .arg(journal.fileName(), entry->file, path)};
        return std::nullopt;
    }
    return JournalFound{path, bytes, entry, ConfigJournal::judge(*entry, bytes)};
}

} // namespace

QString ConfigPath()
{
    return korva::ProgramFolder::resolve(QStringLiteral("\\config.kvx"));
}

QByteArray ConfigText(const Settings &s, qint16 connectPort)
{
    ConfigWriter w(s.KeptLines);
    w.flag(s.FirstRun);
    w.number(connectPort);
    w.number(s.SysShuntDownDelay);
    w.number(s.UPSShuntDownDelay);
    w.line(s.Celsius ? QStringLiteral("C") : QStringLiteral("F"));
    w.number(s.WebPort);
    w.flag(s.NetworkOn);
    w.text(s.LoginPassword);
    w.text(s.ControlPassword);
    w.flag(s.AutoSaveOn);
    w.number(s.LanguageIndex);
    w.line(flagString(s.MailOn));
    w.text(s.MailHost);
    w.text(s.MailFromName);
    w.text(s.MailFromAddr);
    w.text(s.MailToName);
    w.text(s.MailToAddr);
    w.text(s.MailSubject);
    w.texts(s.MailText);
    w.line(flagString(s.SmsOn));
    w.line(korva::vb::StrSigned(s.SmsProvider));   // printed as a number is: " 0 "
    w.text(s.SmsUser);
    w.text(s.SmsPass);
    w.text(s.SmsPhone);
    w.text(s.SmsApiId);
    w.texts(s.SmsText);
    w.number(s.PowerFailSysTime);
    w.number(s.PowerFailUPSTime);
    w.number(s.BatLowSysTime);
    w.number(s.BatLowUPSTime);
    w.line(flagString(std::array<bool, 5>{s.PowerFailSysOn, s.PowerFailUPSOn, s.BatLowSysOn,
                                          s.BatLowUPSOn, s.EventPopup}));
    return w.bytes();
}

void ReadConfigText(const QByteArray &text, Settings &s,
                    const std::function<void(qint16)> &onConnectPort)
{
    s.KeptLines.clear();
    ConfigReader r(text, s.KeptLines);
    s.FirstRun = r.flag();
    const qint16 port = r.number();
    if (onConnectPort)
        onConnectPort(port);
    s.SysShuntDownDelay = r.number();
    s.UPSShuntDownDelay = r.number();
    s.Celsius = r.flag(QStringLiteral("C"));
    s.WebPort = r.number();
    s.NetworkOn = r.flag();
    s.LoginPassword = r.text();
    s.ControlPassword = r.text();
    s.AutoSaveOn = r.flag();
    SetLanguage(s, r.number());
    r.flags(s.MailOn);
    s.MailHost = r.text();
    s.MailFromName = r.text();
    s.MailFromAddr = r.text();
    s.MailToName = r.text();
    s.MailToAddr = r.text();
    s.MailSubject = r.text();
    r.texts(s.MailText);
    r.flags(s.SmsOn);
    s.SmsProvider = r.number();
    s.SmsUser = r.text();
    s.SmsPass = r.text();
    s.SmsPhone = r.text();
    s.SmsApiId = r.text();
    r.texts(s.SmsText);
    s.PowerFailSysTime = r.number();
    s.PowerFailUPSTime = r.number();
    s.BatLowSysTime = r.number();
    s.BatLowUPSTime = r.number();
    std::array<bool, 5> switches{};
    r.flags(switches);
    s.PowerFailSysOn = switches[0];
    s.PowerFailUPSOn = switches[1];
    s.BatLowSysOn = switches[2];
    s.BatLowUPSOn = switches[3];
    s.EventPopup = switches[4];
}

ConfigRead ReadConfigFile(const QString &path, Settings &s,
                          const std::function<void(qint16)> &onConnectPort, const QLocale &locale)
{
    readNotes.clear();
    journalFound.reset();
    stoppedSave.reset();
    if (!QFileInfo(path).isFile()) {
        korva::MsgBox(QStringLiteral("LOAD CONFIG ERROR"), korva::vbOKOnly | korva::vbExclamation,
                      QStringLiteral("error!"));
        s.FirstRun = true;
        // The UPS goes off after the computer, as the settings window asks.
        s.SysShuntDownDelay = 5;
        s.UPSShuntDownDelay = 10;
        s.Celsius = true;
        s.WebPort = 1888;
        s.NetworkOn = true;
        return ConfigRead::Missing;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(("cannot read " + path + ": " + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    file.close();
    journalFound = journalOf(path, bytes);
    QByteArray text = bytes;
    if (journalFound && journalFound->entry) {
        if (journalFound->found != ConfigJournal::Found::Changed)
            text = journalFound->entry->text;
    } else if (const std::optional<ConfigCopy::Left> left = ConfigCopy::left(bytes)) {
        stoppedSave = StoppedSave{path, bytes, *left};
        text = left->text;
    }
    ReadConfigText(text, s, [&onConnectPort](qint16 port) {
        lastConnectPort = port;
        if (onConnectPort)
            onConnectPort(port);
    });
    // Never the line's text: it may be a password.
    for (const auto &[lineNumber, kept] : s.KeptLines)
        readNotes << ReadNote{QStringLiteral("config.kvx: line %1 is not UTF-8 text; the file keeps it as it is, but "
                                             "the program reads its undecodable bytes as replacement characters")
                                  .arg(lineNumber)};
    if (s.FirstRun)
        SetLanguage(s, LanguageFromLocale(locale));
    return ConfigRead::Read;
}

namespace {

// The temporary file takes over the saved file's owner, group and mode
// before it replaces it, so that a save (by root, say) leaves the file as
// its owner set it up and readable to whoever read it before.
//
// Only root can give a file away. A user who may replace the file (in a
// program folder shared through its group, say) but does not own it makes
// it their own, with its group and mode kept, so the group goes on sharing
// it; and says so. Where the group cannot be kept either (the user is not
// in it), the file is the user's and in their group, and that group gets no
// more than all others may: the file holds passwords. Returns what was not
// kept, for the error list once the file is saved; empty when all was.
QString keepOwnerAndMode(int fd, const struct stat &saved, const QString &path, const QString &tempName)
{
    struct stat temp {};
    if (::fstat(fd, &temp) != 0)
        throwErrno(QStringLiteral("cannot look at"), tempName);
    const bool ownerSame = saved.st_uid == temp.st_uid;
    const bool groupSame = saved.st_gid == temp.st_gid;
    mode_t mode = saved.st_mode & 07777;
    QString notKept;
    if (!(ownerSame && groupSame)
        && ::fchown(fd, ownerSame ? uid_t(-1) : saved.st_uid, groupSame ? gid_t(-1) : saved.st_gid) != 0) {
        if (errno != EPERM)
            throwErrno(QStringLiteral("cannot keep the owner (%1:%2) of").arg(saved.st_uid).arg(saved.st_gid), path);
        // A member of the group may still give the file its group.
        const bool groupKept = groupSame || (!ownerSame && ::fchown(fd, uid_t(-1), saved.st_gid) == 0);
        QStringList lost;
        if (!ownerSame)
            lost << QStringLiteral("the owner (uid %1)").arg(saved.st_uid);
        if (!groupKept) {
            lost << QStringLiteral("the group (gid %1)").arg(saved.st_gid);
            mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
        }
        notKept = QStringLiteral("config.kvx: this user cannot keep %1 of %2; the file is saved as uid %3, gid %4, "
                                 "mode %5%6")
                      .arg(lost.join(QStringLiteral(" and ")), path, QString::number(temp.st_uid),
                           QString::number(groupKept ? saved.st_gid : temp.st_gid),
                           QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0')),
                           groupKept ? QString()
                                     : QStringLiteral(" (its group may do no more than all others: the file holds "
                                                      "passwords)"));
    }
    if (::fchmod(fd, mode) != 0)
        throwErrno(QStringLiteral("cannot keep the mode of"), path);
    return notKept;
}

// The folder the system reaches by this path, every link in it followed.
QString realFolder(const QString &folder, const QString &file)
{
    char *real = ::realpath(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(), nullptr);
    if (!real)
        throwErrno(QStringLiteral("cannot reach the folder of"), file);
    const QString path = QFile::decodeName(real);
    std::free(real);
    return path;
}

// The file a save writes: the file the system opens for this path, through
// every symbolic link (a link whose target is missing leads to the file to
// create). Each step is taken as the system takes it: a link's target is
// found from the folder the link really is in, so "../etc/config.kvx" in a
// program folder reached through a link leads beside the real folder, not
// beside the one the path names. The link stays a link; only its target is
// replaced.
QString savedFile(const QString &path)
{
    constexpr int MaxLinks = 40;   // as the system's own limit on a chain of links
    QString file = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    for (int links = 0; links <= MaxLinks; ++links) {
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        const QString name = file.mid(slash + 1);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            errno = EISDIR;
            throwErrno(QStringLiteral("cannot save"), file);
        }
        QString folder = realFolder(file.left(slash), file);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        file = folder + name;
        struct stat info {};
        if (::lstat(QFile::encodeName(file).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return file;
        QByteArray target(qsizetype(PATH_MAX), '\0');
        const ssize_t n = ::readlink(QFile::encodeName(file).constData(), target.data(), size_t(target.size()));
        if (n < 0)
            throwErrno(QStringLiteral("cannot follow the link"), file);
        target.truncate(n);
        const QString leadsTo = QFile::decodeName(target);
        file = QDir::isAbsolutePath(leadsTo) ? leadsTo : folder + leadsTo;
    }
    errno = ELOOP;
    throwErrno(QStringLiteral("cannot follow the link"), path);
}

// Makes what was renamed or removed in a folder durable; false (with errno
// set) where the system refuses.
bool syncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int why = errno;
    ::close(fd);
    errno = why;
    return synced;
}

// Writes the file atomically: a temporary file beside it, flushed, then
// renamed over it. False (with errno set) when no file can be made beside it
// or the folder does not let this user replace the file (a sticky folder, a
// file mounted in place); every other failure throws.
bool replaceAtomically(const QString &file, const QByteArray &bytes)
{
    struct stat saved {};
    const bool exists = ::stat(QFile::encodeName(file).constData(), &saved) == 0 && S_ISREG(saved.st_mode);
    const QFileInfo info(file);
    const QString dir = info.absolutePath();
    QByteArray temp = QFile::encodeName(dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (exists)
            return false;
        throwErrno(QStringLiteral("cannot create a temporary file beside"), file);
    }
    const QString tempName = QFile::decodeName(temp);
    bool open = true;
    QString notKept;
    try {
        if (exists)
            notKept = keepOwnerAndMode(fd, saved, file, tempName);
        else if (::fchmod(fd, 0600) != 0)
            throwErrno(QStringLiteral("cannot set the mode of"), tempName);
        writeAt(fd, 0, bytes, tempName);
        if (::fsync(fd) != 0)
            throwErrno(QStringLiteral("cannot flush"), tempName);
        open = false;   // closed (or gone) whatever close answers
        if (::close(fd) != 0)
            throwErrno(QStringLiteral("cannot close"), tempName);
    } catch (...) {
        if (open)
            ::close(fd);
        ::unlink(temp.constData());
        throw;
    }
    if (::rename(temp.constData(), QFile::encodeName(file).constData()) != 0) {
        const int why = errno;
        ::unlink(temp.constData());
        errno = why;
        if (exists && (why == EPERM || why == EACCES || why == EBUSY))
            return false;
        throwErrno(QStringLiteral("cannot replace"), file);
    }
    // Make the rename itself durable.
    syncFolder(dir);
    if (!notKept.isEmpty())
        ErrorLine::addText(notKept);
    return true;
}

void flush(int fd, const QString &file)
{
    if (::fsync(fd) != 0)
        throwErrno(QStringLiteral("cannot flush"), file);
}

void cutTo(int fd, qint64 size, const QString &file)
{
    if (::ftruncate(fd, off_t(size)) != 0)
        throwErrno(QStringLiteral("cannot cut"), file);
    flush(fd, file);
}

// The last steps of a rewrite in place, once its journal is kept: the text
// written over the front, then the file cut to it.
void writeOverFront(int fd, const QByteArray &text, const QString &file)
{
    writeAt(fd, 0, text, file);
    flush(fd, file);
    cutTo(fd, text.size(), file);
}

// Makes a file that a stopped save of an earlier release left whole and
// plain, from `bytes` as it was read: the save finished (its new text
// written over the front) or the front kept as it stands, and the copy cut
// off; what followed the copy's closing line goes after the text. Each step
// is flushed before the next, so that a stop between them leaves the file
// reading as the same text: the front is written before anything reaches
// the copy. Lines after the copy longer than the copy would be written over
// their own bytes, which a stop could lose: the file is then left to the
// administrator.
void settle(int fd, const QByteArray &bytes, const ConfigCopy::Left &left, const QString &file)
{
    const qsizetype plainSize = left.text.size() + left.trailing.size();
    if (plainSize > bytes.size() - left.trailing.size())
        throw ConfigError(("the lines after the copy at the end of " + file
                           + " are longer than the copy, which stays there: move them above it by hand")
                              .toStdString());
    if (left.kind == ConfigCopy::Left::Stopped || left.kind == ConfigCopy::Left::Unchecked) {
        writeAt(fd, 0, left.text, file);
        flush(fd, file);
    }
    if (!left.trailing.isEmpty()) {
        writeAt(fd, left.text.size(), left.trailing, file);
        flush(fd, file);
    }
    cutTo(fd, plainSize, file);
}

// The file opened for reading and writing in place, closed when done.
class InPlaceFile {
public:
    explicit InPlaceFile(const QString &file)
        : m_file(file)
        , m_fd(::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC))
    {
        if (m_fd < 0)
            throwErrno(QStringLiteral("cannot write"), file);
    }
    ~InPlaceFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InPlaceFile(const InPlaceFile &) = delete;
    InPlaceFile &operator=(const InPlaceFile &) = delete;

    int fd() const { return m_fd; }
    void close()
    {
        if (::close(std::exchange(m_fd, -1)) != 0)
            throwErrno(QStringLiteral("cannot close"), m_file);
    }

private:
    QString m_file;
    int m_fd;
};

// Where the journal is written before it takes the journal's name: a
// journal is either whole under its name or not there.
QString pendingJournal()
{
    return ConfigJournal::path() + QStringLiteral(".new");
}

// Keeps the journal of an in-place save, durable (its name too) before the
// save touches the file.
void writeJournal(const ConfigJournal::Entry &entry)
{
    const QString journal = ConfigJournal::path();
    const QString pending = pendingJournal();
    const QByteArray pendingName = QFile::encodeName(pending);
    // It holds the settings, passwords among them: for this user alone.
    const int fd = ::open(pendingName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throwErrno(QStringLiteral("cannot create"), pending);
    bool open = true;
    bool named = false;
    try {
        writeAt(fd, 0, ConfigJournal::encode(entry), pending);
        flush(fd, pending);
        open = false;
        if (::close(fd) != 0)
            throwErrno(QStringLiteral("cannot close"), pending);
        if (::rename(pendingName.constData(), QFile::encodeName(journal).constData()) != 0)
            throwErrno(QStringLiteral("cannot rename %1 to").arg(pending), journal);
        named = true;
        if (!syncFolder(QFileInfo(journal).absolutePath()))
            throwErrno(QStringLiteral("cannot flush the folder of"), journal);
    } catch (...) {
        // The save is refused: no journal may stay for a start to finish it.
        if (open)
            ::close(fd);
        ::unlink(named ? QFile::encodeName(journal).constData() : pendingName.constData());
        throw;
    }
}

// Removes the journal (and one a stop left half written), durably.
void removeJournal()
{
    const QString journal = ConfigJournal::path();
    if (::unlink(QFile::encodeName(journal).constData()) != 0 && errno != ENOENT)
        throwErrno(QStringLiteral("cannot remove"), journal);
    ::unlink(QFile::encodeName(pendingJournal()).constData());
    if (!syncFolder(QFileInfo(journal).absolutePath()))
        throwErrno(QStringLiteral("cannot flush the folder of"), journal);
}

} // namespace

void RewriteInPlace(const QString &file, const QByteArray &bytes)
{
    InPlaceFile opened(file);
    const int fd = opened.fd();
    const QByteArray old = readAll(fd, file);
    try {
        writeJournal(ConfigJournal::Entry{savedFile(file), old, bytes});
    } catch (const ConfigError &e) {
        throw ConfigError(("the save of " + file + " is refused, and nothing is written: it is rewritten in place, "
                           "which needs its journal first, and "
                           + QString::fromLocal8Bit(e.what()))
                              .toStdString());
    }
    // From here on the save has taken place whatever happens: the next
    // start finishes it from the journal where it stops.
    try {
        writeOverFront(fd, bytes, file);
    } catch (const ConfigError &e) {
        ErrorLine::addText(QStringLiteral("config.kvx: %1; the new settings are kept whole in the journal %2, from "
                                          "which the next start finishes the save")
                               .arg(QString::fromLocal8Bit(e.what()), ConfigJournal::path()));
        return;
    }
    try {
        removeJournal();
    } catch (const ConfigError &e) {
        ErrorLine::addText(QStringLiteral("config.kvx: the save is done, but %1; the next start removes the journal")
                               .arg(QString::fromLocal8Bit(e.what())));
    }
    opened.close();
}

namespace {

// Says once per file and run that it is rewritten in place, not replaced.
void sayRewrittenInPlace(const QString &file, int why)
{
    static QSet<QString> said;
    if (said.contains(file))
        return;
    said.insert(file);
    ErrorLine::addText(QStringLiteral("config.kvx: %1 cannot be replaced whole (%2: no file can be made beside it, or "
                                      "the folder lets this user write the file but not replace it); it is rewritten in "
                                      "place instead, with the new settings and the old ones kept in the journal %3 "
                                      "until that is done")
                           .arg(file, korva::systemError(why), ConfigJournal::path()));
}

// A save that replaced the file whole leaves no journal of an earlier
// in-place save of it (one that stopped in this run) for the next start to
// take for a stopped save.
void dropJournalOf(const QString &file)
{
    QFile journal(ConfigJournal::path());
    if (!journal.open(QIODevice::ReadOnly))
        return;
    const std::optional<ConfigJournal::Entry> entry = ConfigJournal::decode(journal.readAll());
    if (entry && entry->file != file)
        return;
    try {
        removeJournal();
    } catch (const ConfigError &e) {
        ErrorLine::addText(QStringLiteral("config.kvx: %1 is saved whole, but %2: remove it by hand, or the next start "
                                          "takes the file for one an administrator changed")
                               .arg(file, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

void SaveConfigFile(const QString &path, const Settings &s, qint16 connectPort)
{
    const QByteArray bytes = ConfigText(s, connectPort);
    const QString file = savedFile(path);
    if (replaceAtomically(file, bytes)) {
        dropJournalOf(file);
    } else {
        const int why = errno;
        RewriteInPlace(file, bytes);
        sayRewrittenInPlace(file, why);
    }
    lastConnectPort = connectPort;
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(("cannot read " + path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

// Finishes or drops the save whose journal the read found, unless the file
// changed since (an administrator at work): false then, and all is left.
// The file is written only where the save stopped: it is then the old
// text, the new one part of the way over it, and nothing of an
// administrator's.
bool settleJournal(const JournalFound &found)
{
    if (found.entry) {
        const QString file = savedFile(found.path);
        if (found.found == ConfigJournal::Found::Stopped) {
            InPlaceFile opened(file);
            if (readAll(opened.fd(), file) != found.bytes)
                return false;
            writeOverFront(opened.fd(), found.entry->text, file);
            opened.close();
        } else if (fileBytes(file) != found.bytes) {
            return false;
        }
    }
    removeJournal();
    return true;
}

// Settles the stopped save as the read found it, unless the file changed
// since (an administrator at work): false then, and the file is left.
bool settleAsRead(const StoppedSave &found)
{
    const QString file = savedFile(found.path);
    InPlaceFile opened(file);
    if (readAll(opened.fd(), file) != found.bytes)
        return false;
    settle(opened.fd(), found.bytes, found.left, file);
    opened.close();
    return true;
}

// What the start says of what a stopped save left.
struct Wording {
    const char *found;    // %1 the file, %2 what became of it (and %3 the journal)
    const char *done;
    const char *failed;   // %1 the failure
    int messageRow;
};

ReadNote noteOf(const Wording &w, const QString &file, const QString &failure, const QString &journal = QString())
{
    const QString outcome =
        failure.isEmpty() ? QString::fromLatin1(w.done) : QString::fromLatin1(w.failed).arg(failure);
    const QString found = QString::fromLatin1(w.found);
    return {QStringLiteral("config.kvx: ") + (journal.isEmpty() ? found.arg(file, outcome) : found.arg(file, outcome, journal)),
            w.messageRow};
}

// What the start says of a stopped save's journal, once it was settled
// (`failure` empty) or could not be.
ReadNote journalNote(const JournalFound &found, const QString &failure)
{
    static const Wording broken{
        "the journal %3 is not whole: a save that rewrote %1 in place stopped while it wrote it, before it touched "
        "the file, which is read as it stands; %2",
        "the journal is removed", "removing the journal failed (%1): the next start removes it", 0};
    static const std::map<ConfigJournal::Found, Wording> wordings{
        {ConfigJournal::Found::Written,
         {"a save that rewrote %1 in place was stopped after it had written the file whole, before it removed its "
          "journal %3; %2",
          "the journal is removed now", "removing the journal failed (%1): the next start removes it", 0}},
        {ConfigJournal::Found::Stopped,
         {"a save that rewrote %1 in place was stopped before it ended; the settings are read from its journal %3, "
          "and %2",
          "the save is finished now", "finishing the save failed (%1): the journal stays, and the next start finishes it",
          0}},
        {ConfigJournal::Found::Changed,
         {"%1 was changed after a save that rewrote it in place had stopped, leaving its journal %3; the file is read "
          "and kept as it stands, and %2",
          "the journal, with the settings that save was writing, is dropped",
          "dropping the journal, with the settings that save was writing, failed (%1): the next start drops it",
          EditedAfterStopRow}},
    };
    return noteOf(found.entry ? wordings.at(found.found) : broken, found.path, failure, ConfigJournal::path());
}

// What the start says of a copy a stopped save of an earlier release left,
// once it was settled (`failure` empty) or could not be.
ReadNote stoppedSaveNote(const StoppedSave &found, const QString &failure)
{
    static const std::map<ConfigCopy::Left::Kind, Wording> wordings{
        {ConfigCopy::Left::Stopped,
         {"a save that rewrote %1 in place was stopped before it ended; the settings are read from the whole copy it "
          "kept at the file's end, and %2",
          "the save is finished now", "finishing the save failed (%1): the copy stays, and the next start finishes it",
          0}},
        {ConfigCopy::Left::Edited,
         {"the lines of %1 were edited after a save that rewrote it in place had stopped; the edited lines are read "
          "and kept, and %2",
          "the copy at the file's end, with the settings that save was writing, is dropped",
          "dropping the copy at the file's end, with the settings that save was writing, failed (%1): the next start "
          "drops it",
          EditedAfterStopRow}},
    };
    switch (found.left.kind) {
    case ConfigCopy::Left::Unchecked:
        return {QStringLiteral("config.kvx: %1 ends with the copy that a save of an earlier version kept while it "
                               "rewrote the file in place, and that save was stopped; the copy does not tell whether "
                               "the lines above it were edited since, so the settings are read from the copy and the "
                               "file stays as it is. To use edited lines above it, remove the copy (from its line "
                               "\"Korva: the lines below are a whole copy...\" to the end) and start again; the next "
                               "save makes the file plain")
                    .arg(found.path),
                EarlierCopyReadRow};
    case ConfigCopy::Left::NotWhole:
        return {QStringLiteral("config.kvx: %1 holds from its line %2 on what a save of an earlier version, stopped "
                               "while it rewrote the file in place, left at the file's end, but no whole copy (it was "
                               "cut short, or changed since); the file is read as it stands and stays as it is, and "
                               "the settings that save was writing are not used. Those lines are no settings: remove "
                               "them, or the next save drops them")
                    .arg(found.path)
                    .arg(found.left.remainsLine),
                CopyNotWholeRow};
    default:
        break;
    }
    ReadNote note = noteOf(wordings.at(found.left.kind), found.path, failure);
    if (const qsizetype added = ConfigLines::split(found.left.trailing).size())
        note.line += QStringLiteral("; the lines after the copy's closing line (%1) were added after it: they are not "
                                    "the copy's, and %2")
                         .arg(added)
                         .arg(failure.isEmpty() ? QStringLiteral("stay as they are, after the settings")
                                                : QStringLiteral("stay where they are"));
    return note;
}

// Settles what a stopped save left, as `settle` does (false where the file
// changed since the read: all is left), and keeps what the start says of it.
template <typename Found>
void settleAndSay(const Found &found, bool (*settle)(const Found &),
                  ReadNote (*noteOf)(const Found &, const QString &failure))
{
    QString failure;
    try {
        if (!settle(found)) {
            readNotes << ReadNote{QStringLiteral("config.kvx: %1 changed after the start read it; what a stopped save "
                                                 "left stays for the next start")
                                      .arg(found.path)};
            return;
        }
    } catch (const ConfigError &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    readNotes << noteOf(found, failure);
}

} // namespace

void FinishStoppedSave()
{
    if (journalFound)
        settleAndSay(*std::exchange(journalFound, std::nullopt), settleJournal, journalNote);
    else
        QFile::remove(pendingJournal());   // a save stopped before its journal was whole: it had not begun
    if (!stoppedSave)
        return;
    const StoppedSave found = *std::exchange(stoppedSave, std::nullopt);
    if (found.left.kind == ConfigCopy::Left::Unchecked || found.left.kind == ConfigCopy::Left::NotWhole)
        readNotes << stoppedSaveNote(found, QString());   // the file stays as it is
    else
        settleAndSay(found, settleAsRead, stoppedSaveNote);
}

void ReportConfigNotes()
{
    for (const ReadNote &note : std::exchange(readNotes, {})) {
        if (note.messageRow)
            UserNotice::tell(note.line, NoticeText(note.messageRow, note.line));
        else
            ErrorLine::addText(note.line);
    }
}

void SetLinkPortSource(std::function<qint16()> source)
{
    linkPortSource = std::move(source);
}

void SaveConfig()
{
    SaveConfigFile(ConfigPath(), settings(), linkPortSource ? linkPortSource() : lastConnectPort);
}

qint16 LanguageFromLocale(const QLocale &locale)
{
    if (locale.language() != QLocale::Chinese)
        return 0;
    if (locale.territory() == QLocale::Taiwan)
        return 1;
    if (locale.territory() == QLocale::China)
        return 2;
    return 0;
}

void SetLanguage(Settings &s, qint16 index)
{
    s.LanguageIndex = index;
    static const QStringList folders{QStringLiteral("httpEnglish\\"), QStringLiteral("httpBig5\\"),
                                     QStringLiteral("httpGB232\\")};
    if (index >= 0 && index < folders.size())
        s.HttpFolder = folders.at(index);
}

void SetLanguage(qint16 &index)
{
    SetLanguage(settings(), index);
}

QString GetLanguageIndexText()
{
    return QString::number(settings().LanguageIndex);
}

QString GetHttpFolder()
{
    return settings().HttpFolder;
}

} // namespace DataCenter
