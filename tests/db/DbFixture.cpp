/*
 * Gives each test its own temporary directory through QTemporaryDir. makeDatabase creates files
 * there with raw SQLite, and rawQuery reads any file back through a separate read-only connection.
 * Failures are recorded as gtest expectations rather than stopping the test, so callers still get
 * a path or row list back.
 */
#include "DbFixture.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

DbFixture::DbFixture()
{
    // The temporary directory is created when dir_ is built; if that fails it is invalid and this
    // check records it.
    EXPECT_TRUE(dir_.isValid());
}

QString DbFixture::path(const QString &name) const
{
    return dir_.filePath(name);
}

QString DbFixture::makeDatabase(const QString &name, const QStringList &statements) const
{
    const QString file = path(name);
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // The statements are joined with ';' and run as one script; an empty list runs nothing.
    const QString script = statements.join(u';');
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    return file;
}

QString DbFixture::eventSchema()
{
    QFile file(QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql"));
    // The path is fixed when the tests are built. If the file can't be read, the failure is
    // recorded and the schema text is empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

QStringList rawQuery(const QString &file, const QString &sql)
{
    QStringList rows;
    sqlite3 *db = nullptr;
    // A read-only connection of its own means the query cannot change the file or share the
    // layer's connection.
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // If prepare fails the statement is null and no rows are read. Only column 0 of each row is
    // kept.
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}
