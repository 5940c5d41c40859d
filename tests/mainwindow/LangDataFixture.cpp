/*
 * Sets up a program folder in a temporary directory with a database subfolder, and fills
 * database/LangData.db in one of three ways: a generated LangData table of a given shape, a copy
 * of the installed database, or a file without that table. RawDatabase opens a fresh SQLite file,
 * runs statements and closes it when it goes out of scope.
 */
#include "LangDataFixture.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <stdexcept>

namespace {

class RawDatabase
{
public:
    explicit RawDatabase(const QString &file)
    {
        // The old file is removed first, so each write starts from an empty database instead of
        // failing on an existing table.
        QFile::remove(file);
        if (sqlite3_open(QFile::encodeName(file).constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot make " + file.toStdString());
    }
    ~RawDatabase() { sqlite3_close(m_db); }

    void run(const QString &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string reason = error ? error : "?";
            // sqlite3_exec allocates the message, so it is copied into the exception before being
            // freed.
            sqlite3_free(error);
            throw std::runtime_error(reason);
        }
    }

    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

ProgramFolderFixture::ProgramFolderFixture()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("database"));
}

QString ProgramFolderFixture::languageDatabase() const
{
    return m_dir.filePath(QStringLiteral("database/LangData.db"));
}

QString ProgramFolderFixture::cellText(int language, int row)
{
    return QStringLiteral("L%1R%2").arg(language).arg(row);
}

void ProgramFolderFixture::writeLangData(const LangDataShape &shape) const
{
    RawDatabase db(languageDatabase());
    // With three languages this builds "id INTEGER, text0 TEXT, text1 TEXT, text2 TEXT" and the
    // placeholders "?, ?, ?, ?".
    QString columns = QStringLiteral("id INTEGER");
    QString marks = QStringLiteral("?");
    for (int l = 0; l < shape.languages; ++l) {
        columns += QStringLiteral(", text%1 TEXT").arg(l);
        marks += QStringLiteral(", ?");
    }
    db.run(QStringLiteral("CREATE TABLE LangData (%1)").arg(columns));
    // One transaction holds every insert, so the rows are committed together rather than one by
    // one.
    db.run(QStringLiteral("BEGIN"));
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db.handle(), QStringLiteral("INSERT INTO LangData VALUES (%1)").arg(marks).toUtf8().constData(),
                       -1, &insert, nullptr);
    for (int row = 0; row < shape.rows; ++row) {
        sqlite3_reset(insert);
        // With descending keys and 315 rows, row 0 stores id 314; the insert order stays 0, 1, 2
        // and so on.
        sqlite3_bind_int(insert, 1, shape.descendingKeys ? shape.rows - 1 - row : row);
        for (int l = 0; l < shape.languages; ++l) {
            if (shape.nullCells.count({l, row})) {
                // Parameters are numbered from 1 and slot 1 holds the id, so language l binds to
                // slot l + 2.
                sqlite3_bind_null(insert, l + 2);
            } else {
                const QByteArray text = cellText(l, row).toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because `text` is destroyed when
                // the loop body ends.
                sqlite3_bind_text(insert, l + 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error("insert failed");
    }
    sqlite3_finalize(insert);
    db.run(QStringLiteral("COMMIT"));
}

void ProgramFolderFixture::copyInstalledLangData() const
{
    QFile::remove(languageDatabase());
    const QString installed = QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db");
    if (!QFile::copy(installed, languageDatabase()))
        throw std::runtime_error("no language database at " + installed.toStdString());
}

void ProgramFolderFixture::writeDatabaseWithoutLangData() const
{
    RawDatabase db(languageDatabase());
    db.run(QStringLiteral("CREATE TABLE Texts (id INTEGER, english TEXT, big5 TEXT, gb TEXT)"));
    db.run(QStringLiteral("INSERT INTO Texts VALUES (0, 'a', 'b', 'c')"));
}

std::map<int, int> &branchRuns()
{
    // One map is shared by every caller for the whole process; nothing here clears it.
    static std::map<int, int> runs;
    return runs;
}
