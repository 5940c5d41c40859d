#pragma once

#include <QString>

#include <memory>

struct sqlite3;

namespace korva {

// One SQLite connection to an existing database file, shared by every
// Database handle and recordset on that file.
class DbConnection
{
public:
    // The shared connection of a file, opened when none is open yet. A file
    // that does not exist (or is no database) is an error; no file is made.
    static std::shared_ptr<DbConnection> open(const QString &fileName, QString *error = nullptr);

    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;
    ~DbConnection();

    sqlite3 *handle() const { return db_; }
    QString fileName() const { return fileName_; }

private:
    DbConnection(sqlite3 *db, const QString &fileName);
    sqlite3 *db_;
    QString fileName_;
};

} // namespace korva
