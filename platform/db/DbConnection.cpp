/*
 * Keeps one living SQLite connection per file and mode and hands it to every caller. A
 * process-wide map from canonical path (prefixed "ro:" for read-only) to a weak pointer returns
 * the open connection, and the destructor removes a dead entry. Read-write connections get a busy
 * timeout, WAL and synchronous=NORMAL, while read-only ones open through an immutable file: URI.
 * Each connection also keeps up to sixteen prepared statements, most recently used first, keyed by
 * their untranslated text.
 */
#include "platform/db/DbConnection.h"

#include "platform/SystemError.h"
#include "platform/db/RecordSourceTranslator.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <unistd.h>

namespace korva {

namespace {

// Long enough to ride out another program's short write, short enough that
// the one-second writer never falls behind.
constexpr int BusyTimeoutMs = 250;

// Prepared statements kept per connection.
constexpr std::size_t KeptStatements = 16;

// Guards the map in open() and in the destructor. It is held through the whole open, so two
// threads opening the same file get the same connection.
std::mutex cacheMutex;
std::map<QString, std::weak_ptr<DbConnection>> &cache()
{
    // Never destroyed: a connection held by another static object closes
    // during exit, after the statics of this file would be gone.
    static auto *connections = new std::map<QString, std::weak_ptr<DbConnection>>;
    return *connections;
}

bool configure(sqlite3 *db, QString *error)
{
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        DbStatement statement;
        if (!statement.prepare(db, QString::fromLatin1(pragma), error) || !statement.run(error))
            return false;
    }
    return true;
}

// The name under which SQLite opens a file immutable: a file: URI.
QByteArray immutableUri(const QString &path)
{
    // The path is fully percent-encoded, so a space or '?' in it cannot cut the path short before
    // the immutable=1 query.
    return (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1")).toUtf8();
}

} // namespace

std::shared_ptr<DbConnection> DbConnection::open(const QString &fileName, QString *error, Mode mode)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("database file not found: %1").arg(fileName);
        return nullptr;
    }
    // The canonical path resolves links and "." or "..", so two spellings of one file share one
    // cache key.
    const QString path = info.canonicalFilePath();
    const bool readOnly = mode == Mode::ReadOnly;
    // A read-only connection is never handed to a writer, nor the other way.
    const QString key = readOnly ? QStringLiteral("ro:") + path : path;
    std::lock_guard<std::mutex> lock(cacheMutex);
    // operator[] inserts an empty weak pointer for a new key. lock() on it, or on an expired one,
    // gives null, and the file is then opened below.
    if (std::shared_ptr<DbConnection> shared = cache()[key].lock())
        return shared;

    sqlite3 *db = nullptr;
    const int rc = readOnly
                       ? sqlite3_open_v2(immutableUri(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                         nullptr)
                       : sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // With extended codes, sqlite3_errcode can report codes such as SQLITE_IOERR_WRITE.
    // databaseError masks them back to the primary code.
    if (rc == SQLITE_OK)
        sqlite3_extended_result_codes(db, 1);
    QString why;
    // A read-write open can succeed while configure fails, so both failures share this path. The
    // message from configure is kept when it set one.
    if (rc != SQLITE_OK || (!readOnly && !configure(db, &why))) {
        if (why.isEmpty())
            why = db ? databaseError(db) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite may open a file it cannot write read-only. In that case the access check's reason
        // replaces SQLite's later message.
        if (!readOnly && db && sqlite3_db_readonly(db, "main") == 1) {
            if (const QString cause = whyNotWritable(path); !cause.isEmpty())
                why = cause;
        }
        if (error)
            *error = QStringLiteral("cannot open database %1: %2").arg(fileName, why);
        // This also frees a handle whose open failed. sqlite3_close_v2 accepts null.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The map gets only a weak pointer, so the file closes when its last shared owner lets go.
    std::shared_ptr<DbConnection> connection(new DbConnection(db, path, key));
    cache()[key] = connection;
    return connection;
}

QString DbConnection::whyNotWritable(const QString &fileName)
{
    const QFileInfo file(fileName);
    // The file is checked first, then its folder, where SQLite makes its journal files. The first
    // refused path is reported with the system's reason.
    for (const QString &path : {file.absoluteFilePath(), file.absolutePath()}) {
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return QStringLiteral("%1: %2").arg(path, systemError());
    }
    return QString();
}

DbConnection::DbConnection(sqlite3 *db, const QString &fileName, const QString &cacheKey)
    : db_(db)
    , fileName_(fileName)
    , cacheKey_(cacheKey)
{
}

DbStatement *DbConnection::statement(const QString &sql, QString *error)
{
    // A linear search over at most sixteen entries, matched on the untranslated text. A hit is
    // spliced to the front; the node moves, and the statement in it is not touched.
    for (auto it = statements_.begin(); it != statements_.end(); ++it) {
        if (it->first == sql) {
            statements_.splice(statements_.begin(), statements_, it);
            return &statements_.front().second;
        }
    }
    QString translated;
    DbStatement prepared;
    if (!RecordSourceTranslator::statement(sql, translated, error) || !prepared.prepare(db_, translated, error))
        return nullptr;
    // The least recently used statement, at the back, is dropped and so finalized to make room.
    if (statements_.size() >= KeptStatements)
        statements_.pop_back();
    statements_.emplace_front(sql, std::move(prepared));
    return &statements_.front().second;
}

DbConnection::~DbConnection()
{
    // Statements are finalized before the handle closes. The map entry is erased only while it is
    // still expired, because another thread may already have stored a new connection under the
    // same key.
    statements_.clear();
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = cache().find(cacheKey_);
        if (it != cache().end() && it->second.expired())
            cache().erase(it);
    }
    sqlite3_close_v2(db_);
}

} // namespace korva
