#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

namespace korva {

// SQLite's message for the last failure on `db`; where the system failed
// SQLite (an I/O error, a file it cannot open), the system's own reason
// follows, such as "No space left on device" or "Read-only file system".
QString databaseError(sqlite3 *db);

// One prepared statement, finalized when the object goes. Prepared from
// exactly one statement: a text with anything after the first statement is
// refused.
class DbStatement
{
public:
    DbStatement() = default;
    DbStatement(const DbStatement &) = delete;
    DbStatement &operator=(const DbStatement &) = delete;
    DbStatement(DbStatement &&other) noexcept;
    DbStatement &operator=(DbStatement &&other) noexcept;
    ~DbStatement();

    bool prepare(sqlite3 *db, const QString &sql, QString *error = nullptr);
    sqlite3_stmt *handle() const { return statement_; }
    bool isValid() const { return statement_ != nullptr; }
    // SQLITE_ROW, SQLITE_DONE or an error code; `error` tells the reason of an error.
    int step(QString *error = nullptr);
    // Steps to the end; false with the reason on the first error.
    bool run(QString *error = nullptr);
    // Ready to run again: the statement rewound and its values unbound.
    void reset();

    // Values bound as they are, to ?1, ?2, ... (no conversion on the way);
    // false when SQLite refused.
    bool bindNull(int parameter);
    bool bind(int parameter, qint64 value);
    bool bind(int parameter, double value);
    // UTF-8 text, copied by SQLite.
    bool bind(int parameter, const char *utf8, qsizetype size);

private:
    void finalize();
    sqlite3_stmt *statement_ = nullptr;
};

} // namespace korva
