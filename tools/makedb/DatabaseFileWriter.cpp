/*
 * Builds each database under a hidden temporary name beside the target and moves it into place
 * only after every step succeeded. build runs the script and any rows in one transaction and
 * deletes the temporary file on failure; createFromSchema and writeLanguageTable then rename it,
 * each in its own way.
 */
#include "DatabaseFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <sqlite3.h>

namespace {

const char *const LanguageTableSchema =
    "CREATE TABLE \"LangData\" (\"RowNumber\" INTEGER, \"English\" TEXT, \"TraditionalChinese\" TEXT,"
    " \"SimplifiedChinese\" TEXT)";

bool fail(QString *error, const QString &why)
{
    *error = why;
    return false;
}

// One prepared statement is reused through reset, and RowNumber counts from 0. Each row needs at
// least three texts, taken as columns 0-2. The error is read from the connection before finalize.
bool insertRows(sqlite3 *db, const QList<QStringList> &rows, QString *error)
{
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO \"LangData\" VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr) != SQLITE_OK)
        return fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
    bool ok = true;
    for (qsizetype n = 0; ok && n < rows.size(); ++n) {
        sqlite3_bind_int64(insert, 1, n);
        for (int column = 0; column < 3; ++column) {
            const QByteArray text = rows[n][column].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed at the end
            // of each pass.
            sqlite3_bind_text(insert, column + 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    return ok;
}

} // namespace

bool DatabaseFileWriter::build(const QString &target, const QString &script, const QList<QStringList> &rows,
                               QString *temporary, QString *error)
{
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(error, QStringLiteral("cannot make folder %1").arg(info.absolutePath()));
    *temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new");
    QFile::remove(*temporary);
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(temporary->toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    char *message = nullptr;
    // Because the script follows BEGIN, the script, the rows and the COMMIT below form one
    // transaction. Once ok is false, each later step is skipped.
    const QByteArray sql = QByteArrayLiteral("PRAGMA journal_mode=WAL; BEGIN;") + script.toUtf8();
    ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
    // An empty row list skips insertRows, which gives createFromSchema a file with only the
    // schema.
    ok = ok && (rows.isEmpty() || insertRows(db, rows, error));
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, &message) == SQLITE_OK;
    sqlite3_free(message);
    // A failed close also counts as failure, so the caller never renames a possibly incomplete
    // file.
    if (sqlite3_close(db) != SQLITE_OK)
        ok = false;
    if (!ok) {
        QFile::remove(*temporary);
        // The more specific message set above is kept.
        if (error->isEmpty())
            *error = QStringLiteral("cannot write %1").arg(target);
    }
    return ok;
}

bool DatabaseFileWriter::createFromSchema(const QString &schemaFile, const QString &target, bool *created,
                                          QString *error)
{
    *created = false;
    if (QFileInfo::exists(target))
        return true;
    QFile schema(schemaFile);
    if (!schema.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(schemaFile, schema.errorString()));
    QString temporary;
    if (!build(target, QString::fromUtf8(schema.readAll()), {}, &temporary, error))
        return false;
    if (!QFile::rename(temporary, target)) {   // never replaces a file that appeared meanwhile
        QFile::remove(temporary);
        return fail(error, QStringLiteral("cannot move %1 into place").arg(target));
    }
    *created = true;
    return true;
}

bool DatabaseFileWriter::writeLanguageTable(const QList<QStringList> &rows, const QString &target, QString *error)
{
    QString temporary;
    if (!build(target, QString::fromLatin1(LanguageTableSchema), rows, &temporary, error))
        return false;
    // std::rename is used where the target may already exist, because QFile::rename refuses an
    // existing target.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return fail(error, QStringLiteral("cannot move %1 into place").arg(target));
    }
    return true;
}
