#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace korva {

class DbConnection;
class DbStatement;
class Recordset;

// An open database file. Handles are cheap to copy; every handle on the same
// file shares one SQLite connection (WAL journal, synchronous=NORMAL, a short
// busy timeout), which closes when the last handle and recordset are gone.
//
// Texts given to execute(), openRecordset() and Recordset::findFirst are one
// statement each (a second statement is refused) and may be written the old
// engine's way: [bracketed names], And/Or, In (...), and #...# date literals
// (#08:00:00#, #2024/5/01#, #2024/05/17 03:00:00#), which become the stored
// date text. Values from outside belong in `params` (bound as ?1, ?2, ...).
class Database
{
public:
    Database();   // not open

    // Opens an existing file; a missing file is an error and no file is made.
    static Database open(const QString &fileName, QString *error = nullptr);
    // Opens an existing file the program only reads (the language table):
    // immutable, so that a read-only folder or a full disk, where SQLite
    // could make no journal file beside it, still reads it. Writes fail.
    static Database openReadOnly(const QString &fileName, QString *error = nullptr);

    // A database file named the old way under the program folder:
    // "\database\data.mdb" -> <program folder>/database/data.db (any letter case).
    static QString programFile(const QString &oldName);

    // A day table's name: eight digits, "yyyymmdd".
    static bool isDayTableName(const QString &name);

    bool isOpen() const;
    QString fileName() const;
    // Why the database cannot be written (SQLite opened it read-only: a
    // read-only file system, a file or folder without write access); empty
    // when it can.
    QString whyReadOnly() const;
    void close();   // this handle only

    bool execute(const QString &sql, const QVariantList &params = {}, QString *error = nullptr);
    // Prepares `sql` (written as for execute) into `statement`, which the
    // caller keeps and runs as often as it needs: a statement run every
    // second is prepared once and bound without conversions. The statement
    // keeps the connection usable until it is finalized.
    bool prepare(DbStatement &statement, const QString &sql, QString *error = nullptr) const;

    // A bare table name ("20240517", "allevent") or a select text. The rows are
    // read whole; nullptr with the reason when the source cannot be opened.
    std::unique_ptr<Recordset> openRecordset(const QString &source, QString *error = nullptr) const;
    // The same with values bound to the select's ?1, ?2, ... (kept for requery).
    std::unique_ptr<Recordset> openRecordset(const QString &source, const QVariantList &params,
                                             QString *error = nullptr) const;

    // True when a table of exactly this name exists (letter case counts).
    bool tableExists(const QString &name) const;
    // Names of every table, SQLite's own included, in creation order.
    QStringList tableNames(QString *error = nullptr) const;

    // Creates a day table with its seven fields in order: date (Date),
    // Input voltage, Output voltage (Single), Load (Byte), Frequency (Single),
    // Battery capacious (Byte), Temperature (Single). The name must be a day
    // table's name. A table of that name already there is left as it is:
    // the look and the creation are one write transaction, so that two
    // processes making the same day's table both succeed. `created` tells
    // whether this call made it.
    bool createDayTable(const QString &name, QString *error = nullptr, bool *created = nullptr);
    bool dropTable(const QString &name, QString *error = nullptr);

private:
    explicit Database(std::shared_ptr<DbConnection> connection);
    std::shared_ptr<DbConnection> connection_;
};

} // namespace korva
