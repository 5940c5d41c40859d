#pragma once

#include "platform/db/DbStatement.h"

#include <QString>

#include <list>
#include <memory>
#include <utility>

struct sqlite3;

namespace korva {

// One SQLite connection to an existing database file, shared by every
// Database handle and recordset on that file.
class DbConnection
{
public:
    enum class Mode {
        ReadWrite,   // WAL journal, synchronous=NORMAL
        // A file the program never writes: opened immutable, so that it is
        // read without locks and without the journal files SQLite would
        // make beside it (a read-only folder or a full disk cannot take them).
        ReadOnly,
    };

    // The shared connection of a file in that mode, opened when none is open
    // yet. A file that does not exist (or is no database) is an error; no
    // file is made. A file SQLite could open only for reading, which then
    // fails to make what writing needs (its journal beside it), fails with
    // the reason it cannot be written (a read-only file system), not with
    // that later step's.
    static std::shared_ptr<DbConnection> open(const QString &fileName, QString *error = nullptr,
                                              Mode mode = Mode::ReadWrite);

    // Why this user cannot write the file or make files beside it: the path
    // refused and the system's reason; empty when both are allowed.
    static QString whyNotWritable(const QString &fileName);

    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;
    ~DbConnection();

    sqlite3 *handle() const { return db_; }
    QString fileName() const { return fileName_; }

    // The prepared statement of a text in the old engine's way (see
    // Database::execute), kept for the next run of the same text: the
    // monitor runs the same few statements every second, and preparing
    // costs more than running. Null with the reason when the text is
    // refused. The statement stays valid until the next call.
    DbStatement *statement(const QString &sql, QString *error = nullptr);

private:
    DbConnection(sqlite3 *db, const QString &fileName, const QString &cacheKey);
    sqlite3 *db_;
    QString fileName_;
    QString cacheKey_;
    // Most recently used first.
    std::list<std::pair<QString, DbStatement>> statements_;
};

} // namespace korva
