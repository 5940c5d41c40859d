/*
 * Wraps a shared DbConnection in a value handle and runs text through it. execute() uses the
 * connection's statement cache, prepare() gives a translated statement to the caller, and
 * openRecordset() builds a Recordset::Private that loads its rows at once. Each method first
 * checks for a connection and fails with "database not open" without one. createDayTable() builds
 * its column list from the day-table fields, then checks and creates inside one BEGIN IMMEDIATE
 * transaction.
 */
#include "platform/db/Database.h"

#include "platform/FailWith.h"
#include "platform/ProgramFolder.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbStatement.h"
#include "platform/db/FieldType.h"
#include "platform/db/FieldValue.h"
#include "platform/db/RecordSourceTranslator.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetPrivate.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace korva {

namespace {

// One day-table column: the name as written in the table, and the kind that declaredTypeOf turns
// into the column's declared type text.
struct DayTableField
{
    const char *name;
    FieldType type;
};

// A day table: one row of readings per second, in this field order.
constexpr DayTableField DayTableFields[] = {
    {"date", FieldType::Date},
    {"Input voltage", FieldType::Single},
    {"Output voltage", FieldType::Single},
    {"Load", FieldType::Byte},
    {"Frequency", FieldType::Single},
    {"Battery capacious", FieldType::Byte},
    {"Temperature", FieldType::Single},
};

} // namespace

Database::Database() = default;

Database::Database(std::shared_ptr<DbConnection> connection)
    : connection_(std::move(connection))
{
}

Database Database::open(const QString &fileName, QString *error)
{
    return Database(DbConnection::open(fileName, error));
}

Database Database::openReadOnly(const QString &fileName, QString *error)
{
    return Database(DbConnection::open(fileName, error, DbConnection::Mode::ReadOnly));
}

QString Database::programFile(const QString &oldName)
{
    QString name = oldName;
    // The suffix test ignores case, but the rest of the name keeps its own. For example,
    // "DATA.MDB" becomes "DATA.db".
    if (name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        name = name.left(name.size() - 4) + QStringLiteral(".db");
    return ProgramFolder::resolve(name);
}

bool Database::isDayTableName(const QString &name)
{
    // The pattern is anchored at both ends and allows only ASCII digits. "20240517" matches, but
    // "2024051" and "20240517x" do not. Whether the digits form a real date is not checked.
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    return eightDigits.match(name).hasMatch();
}

bool Database::isOpen() const { return connection_ != nullptr; }

QString Database::fileName() const { return connection_ ? connection_->fileName() : QString(); }

void Database::close() { connection_.reset(); }

QString Database::whyReadOnly() const
{
    if (!connection_)
        return QStringLiteral("database not open");
    // sqlite3_db_readonly gives 1 for a read-only main database, 0 for a writable one and -1 for
    // an unknown name. Anything but 1 counts as writable here.
    if (sqlite3_db_readonly(connection_->handle(), "main") != 1)
        return QString();
    // The file and its folder may both pass the access check while the connection is still
    // read-only, as with openReadOnly. That case gets the generic reason.
    const QString why = DbConnection::whyNotWritable(fileName());
    return why.isEmpty() ? QStringLiteral("opened read-only") : why;
}

bool Database::execute(const QString &sql, const QVariantList &params, QString *error)
{
    if (!connection_)
        return failWith(error, QStringLiteral("database not open"));
    // The cached statement belongs to the connection and stays valid only until the next
    // statement() call. It is therefore bound, run and reset here before anything else asks for
    // one.
    DbStatement *statement = connection_->statement(sql, error);
    if (!statement)
        return false;
    bool ran = true;
    // Values bind to ?1, ?2, ... in list order. The loop stops at the first value bindVariant
    // refuses, and the statement is then not run at all.
    for (qsizetype i = 0; i < params.size() && ran; ++i)
        if (!FieldValue::bindVariant(statement->handle(), int(i) + 1, params[i]))
            ran = failWith(error, QStringLiteral("parameter %1 cannot be passed to the database").arg(i + 1));
    if (ran)
        ran = statement->run(error);
    // Rewound at once: a statement left half-run would hold the database.
    statement->reset();
    return ran;
}

bool Database::prepare(DbStatement &statement, const QString &sql, QString *error) const
{
    if (!connection_)
        return failWith(error, QStringLiteral("database not open"));
    QString translated;
    // Translation comes first, so a text the translator refuses never reaches SQLite.
    // DbStatement::prepare finalizes whatever the caller's statement held before.
    return RecordSourceTranslator::statement(sql, translated, error)
           && statement.prepare(connection_->handle(), translated, error);
}

std::unique_ptr<Recordset> Database::openRecordset(const QString &source, QString *error) const
{
    return openRecordset(source, {}, error);
}

std::unique_ptr<Recordset> Database::openRecordset(const QString &source, const QVariantList &params,
                                                   QString *error) const
{
    if (!connection_) {
        failWith(error, QStringLiteral("database not open"));
        return nullptr;
    }
    auto d = std::make_unique<Recordset::Private>();
    d->connection = connection_;
    d->source = source;
    d->params = params;
    // load reads the rows now. If translation or loading fails, null is returned with the reason,
    // and the partly filled private part is freed.
    if (!RecordSourceTranslator::recordSource(source, d->translated, error) || !d->load(error))
        return nullptr;
    return std::unique_ptr<Recordset>(new Recordset(std::move(d)));
}

QStringList Database::tableNames(QString *error) const
{
    QStringList names;
    if (!connection_) {
        failWith(error, QStringLiteral("database not open"));
        return names;
    }
    DbStatement statement;
    if (!statement.prepare(connection_->handle(),
                           QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"), error))
        return names;
    // Stepping stops at SQLITE_DONE or at the first error. After an error the list is partial and
    // the reason is in error.
    while (statement.step(error) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), 0))));
    return names;
}

bool Database::tableExists(const QString &name) const
{
    // Lists every table on each call and reports no error. A failed listing counts as not found.
    return tableNames().contains(name, Qt::CaseSensitive);
}

bool Database::createDayTable(const QString &name, QString *error, bool *created)
{
    if (!isDayTableName(name))
        return failWith(error, QStringLiteral("not a day table name: %1").arg(name));
    QStringList fields;
    // Each column is its quoted name, a space and its kind's declared type. The columns are joined
    // with ", " in DayTableFields order.
    for (const DayTableField &f : DayTableFields)
        fields.append(RecordSourceTranslator::quoteName(QString::fromLatin1(f.name)) + u' ' + declaredTypeOf(f.type));
    // The write lock first: no other connection can make the table between
    // the look and the creation.
    if (!execute(QStringLiteral("BEGIN IMMEDIATE"), {}, error))
        return false;
    // The check runs inside the write transaction, so its answer holds until COMMIT.
    const bool found = tableExists(name);
    if (!found
        && !execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(RecordSourceTranslator::quoteName(name), fields.join(u", ")),
                    {}, error)) {
        // The rollback is run without error, so the reason from the failed CREATE is kept.
        execute(QStringLiteral("ROLLBACK"));
        return false;
    }
    // A failed COMMIT is followed by ROLLBACK, so the transaction begun above does not stay open
    // on the shared connection.
    if (!execute(QStringLiteral("COMMIT"), {}, error)) {
        execute(QStringLiteral("ROLLBACK"));
        return false;
    }
    // created is written only on success. It is true only when this call ran the CREATE.
    if (created)
        *created = !found;
    return true;
}

bool Database::dropTable(const QString &name, QString *error)
{
    // The name is quoted but not checked against the day-table form, so any table name is
    // accepted.
    return execute(QStringLiteral("DROP TABLE %1").arg(RecordSourceTranslator::quoteName(name)), {}, error);
}

} // namespace korva
