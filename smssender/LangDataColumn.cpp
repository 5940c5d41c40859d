#include "smssender/LangDataColumn.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace txtsend {

namespace {

// Closes the connection and the statement whatever way the read ends.
struct Connection {
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    ~Connection()
    {
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

QStringList failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return QStringList();
}

} // namespace

QStringList LangDataColumn::read(const QString &databasePath, int column, QString *error)
{
    if (!QFileInfo(databasePath).isFile())
        return failed(error, QStringLiteral("no language database at %1").arg(databasePath));
    Connection c;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return failed(error, c.lastError());
    if (sqlite3_prepare_v2(c.db, "SELECT * FROM LangData ORDER BY rowid", -1, &c.statement, nullptr) != SQLITE_OK)
        return failed(error, c.lastError());
    if (column < 0 || column >= sqlite3_column_count(c.statement))
        return failed(error, QStringLiteral("LangData has no column %1").arg(column));
    QStringList texts;
    int step;
    while ((step = sqlite3_step(c.statement)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(c.statement, column));
        texts << (text ? QString::fromUtf8(text) : QString());
    }
    if (step != SQLITE_DONE)
        return failed(error, c.lastError());
    return texts;
}

} // namespace txtsend
