/*
 * Owns one sqlite3_stmt as a move-only object and builds the layer's error text in databaseError.
 * The statement is finalized on destruction, on move assignment and on each prepare. prepare()
 * refuses empty text and text with a second statement. reset() readies a statement for another run
 * with no old bindings.
 */
#include "platform/db/DbStatement.h"

#include "platform/SystemError.h"

#include <sqlite3.h>

#include <utility>

namespace korva {

QString databaseError(sqlite3 *db)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // The code may be an extended one, so its low byte gives the primary code. For example,
    // SQLITE_IOERR_WRITE becomes SQLITE_IOERR.
    const int primary = sqlite3_errcode(db) & 0xff;
    const int systemError = sqlite3_system_errno(db);
    if ((primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) || systemError == 0)
        return message;
    return message + QStringLiteral(" (") + korva::systemError(systemError) + QLatin1Char(')');
}

DbStatement::DbStatement(DbStatement &&other) noexcept
    : statement_(std::exchange(other.statement_, nullptr))
{
}

DbStatement &DbStatement::operator=(DbStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held here is finalized before the other's is taken. The other is left
        // empty, so its destructor does nothing.
        finalize();
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

DbStatement::~DbStatement()
{
    finalize();
}

void DbStatement::finalize()
{
    if (statement_)
        sqlite3_finalize(statement_);
    statement_ = nullptr;
}

bool DbStatement::prepare(sqlite3 *db, const QString &sql, QString *error)
{
    finalize();
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()) + 1, &statement_, &tail) != SQLITE_OK) {
        if (error)
            *error = databaseError(db);
        finalize();
        return false;
    }
    // SQLite succeeds with no statement when the text holds only spaces or comments.
    if (!statement_) {
        if (error)
            *error = QStringLiteral("empty SQL text");
        return false;
    }
    // tail points just past the first statement. "SELECT 1; SELECT 2" fails, while "SELECT 1; "
    // passes.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("only one SQL statement is allowed");
        finalize();
        return false;
    }
    return true;
}

int DbStatement::step(QString *error)
{
    const int rc = sqlite3_step(statement_);
    // The reason comes from the statement's own connection.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && error)
        *error = databaseError(sqlite3_db_handle(statement_));
    return rc;
}

void DbStatement::reset()
{
    if (!statement_)
        return;
    // Bindings are cleared to null, so no value from the last run reaches the next.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool DbStatement::run(QString *error)
{
    int rc;
    while ((rc = step(error)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

bool DbStatement::bindNull(int parameter)
{
    return sqlite3_bind_null(statement_, parameter) == SQLITE_OK;
}

bool DbStatement::bind(int parameter, qint64 value)
{
    return sqlite3_bind_int64(statement_, parameter, value) == SQLITE_OK;
}

bool DbStatement::bind(int parameter, double value)
{
    return sqlite3_bind_double(statement_, parameter, value) == SQLITE_OK;
}

bool DbStatement::bind(int parameter, const char *utf8, qsizetype size)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go once bind
    // returns.
    return sqlite3_bind_text64(statement_, parameter, utf8, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8)
           == SQLITE_OK;
}

} // namespace korva
