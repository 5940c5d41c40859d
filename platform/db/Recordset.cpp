/*
 * Recordset runs a translated record source, keeps its rows in a RecordStore, and moves a cursor
 * over them. Reads go through the edit buffer while a row is being added or changed, and through
 * the stored row otherwise. addNew or edit fills that buffer, setValue marks fields dirty, and
 * update writes only the dirty fields to the one table by rowid. update then reads the saved row
 * back into the store. Any move cancels an edit. After remove, the cursor keeps its index, and
 * that index then names the following row.
 */
#include "platform/db/Recordset.h"

#include "platform/FailWith.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbStatement.h"
#include "platform/db/FieldValue.h"
#include "platform/db/RecordSourceTranslator.h"
#include "platform/db/RecordStore.h"
#include "platform/db/RecordsetPrivate.h"

#include <QSet>

#include <limits>

#include <sqlite3.h>

namespace korva {

// ---- loading -------------------------------------------------------------

void Recordset::Private::readRow(DbStatement &statement, const QList<FieldType> &columnTypes,
                                 std::vector<CellValue> &cells) const
{
    // Column i of the statement is read with types[i]. For a single-table source, the extra rowid
    // column lies past the end of types and is not read here.
    cells.resize(size_t(columnTypes.size()));
    for (int i = 0; i < int(columnTypes.size()); ++i)
        cells[size_t(i)] = FieldValue::read(statement.handle(), i, columnTypes[i]);
}

// Rows are built into a local store, and names, types and rows are replaced only after the
// statement finishes. A failed prepare, bind or step leaves the previous contents as they were.
bool Recordset::Private::load(QString *error)
{
    DbStatement statement;
    if (!statement.prepare(connection->handle(), translated.sql, error))
        return false;
    sqlite3_stmt *s = statement.handle();
    // Only statements that do not write may serve as a record source. Anything else is refused
    // before it runs.
    if (!sqlite3_stmt_readonly(s))
        return failWith(error, QStringLiteral("a record source only reads"));
    // Parameters are numbered from 1 in the order of params.
    for (qsizetype i = 0; i < params.size(); ++i)
        if (!FieldValue::bindVariant(s, int(i) + 1, params[i]))
            return failWith(error, QStringLiteral("parameter %1 cannot be passed to the database").arg(i + 1));
    // The trailing rowid column is not exposed as a field.
    const int columns = sqlite3_column_count(s) - (translated.rowidLast ? 1 : 0);
    QStringList newNames;
    QList<FieldType> newTypes;
    for (int i = 0; i < columns; ++i) {
        newNames.append(QString::fromUtf8(sqlite3_column_name(s, i)));
        // An expression column has no declared type, so it gets FieldType::Variant.
        newTypes.append(fieldTypeFromDeclared(QString::fromUtf8(sqlite3_column_decltype(s, i))));
    }
    RecordStore rows;
    rows.setColumns(newTypes);
    std::vector<CellValue> cells;
    int rc;
    while ((rc = statement.step(error)) == SQLITE_ROW) {
        readRow(statement, newTypes, cells);
        // Without a rowid column, the row's index in load order stands in as its rowid.
        rows.appendRow(translated.rowidLast ? sqlite3_column_int64(s, columns) : rows.rowCount(), cells);
    }
    if (rc != SQLITE_DONE)
        return false;
    names = newNames;
    types = newTypes;
    store = std::move(rows);
    return true;
}

// Reads one saved row back by rowid, so the store holds what the table now contains, including
// defaults and converted values. It fails if the table's column count no longer matches the loaded
// fields.
bool Recordset::Private::reread(qint64 rowid, std::vector<CellValue> &cells, QString *error) const
{
    DbStatement statement;
    const QString sql = QStringLiteral("SELECT *, rowid FROM %1 WHERE rowid = ?1")
                            .arg(RecordSourceTranslator::quoteName(translated.table));
    if (!statement.prepare(connection->handle(), sql, error))
        return false;
    sqlite3_bind_int64(statement.handle(), 1, rowid);
    if (statement.step(error) != SQLITE_ROW)
        return failWith(error, QStringLiteral("the saved row cannot be read back"));
    if (sqlite3_column_count(statement.handle()) != int(types.size()) + 1)
        return failWith(error, QStringLiteral("the table's fields have changed"));
    readRow(statement, types, cells);
    return true;
}

// ---- the recordset -------------------------------------------------------

Recordset::Recordset(std::unique_ptr<Private> data)
    : d(std::move(data))
{
    // A non-empty recordset opens on its first row. An empty one opens before the start, at -1.
    d->position = d->store.rowCount() > 0 ? 0 : -1;
}

Recordset::~Recordset() = default;

QString Recordset::source() const { return d->source; }
QString Recordset::tableName() const { return d->translated.table; }
// A source can be changed only if it has a table and a trailing rowid column, which is the case
// only for the single-table sources recordSource marks.
bool Recordset::isUpdatable() const { return d->translated.rowidLast && !d->translated.table.isEmpty(); }

int Recordset::recordCount() const { return d->store.rowCount(); }

int Recordset::absolutePosition() const { return hasCurrent() ? d->position : -1; }

bool Recordset::setAbsolutePosition(int position)
{
    if (position < 0 || position >= recordCount())
        return false;
    setPosition(position);
    return true;
}

// The cursor runs from -1 (before the first row) through recordCount() (after the last). bof and
// eof are both true when there are no rows.
bool Recordset::bof() const { return recordCount() == 0 || d->position < 0; }
bool Recordset::eof() const { return recordCount() == 0 || d->position >= recordCount(); }

bool Recordset::hasCurrent() const
{
    // After remove, no row is current until the cursor moves, even though the index still points
    // inside the store.
    return !d->removedCurrent && d->position >= 0 && d->position < recordCount();
}

bool Recordset::moveFirst()
{
    if (recordCount() == 0)
        return false;
    setPosition(0);
    return true;
}

bool Recordset::moveLast()
{
    if (recordCount() == 0)
        return false;
    setPosition(recordCount() - 1);
    return true;
}

bool Recordset::moveNext()
{
    if (d->removedCurrent) {   // the row after the removed one has moved into its place
        // The removed row's index now names the next row. The index is clamped to the count: with
        // 5 rows at index 4, a removal leaves 4 rows, and moveNext lands at 4, which is eof.
        setPosition(qMin(d->position, recordCount()));
        return true;
    }
    if (eof())
        return false;
    setPosition(d->position + 1);
    return true;
}

bool Recordset::movePrevious()
{
    if (!d->removedCurrent && bof())
        return false;
    // After a removal this moves to the row before the removed one. With 4 rows left at index 4,
    // the cursor goes to 3.
    setPosition(qMax(d->position - 1, -1));
    return true;
}

// Every move ends any add or edit without saving it and clears the removed-row state. Callers are
// then told through reposition.
void Recordset::setPosition(int position)
{
    d->mode = EditMode::None;
    d->removedCurrent = false;
    d->position = position;
    emit reposition();
}

// ---- fields --------------------------------------------------------------

int Recordset::fieldCount() const { return int(d->types.size()); }

// Names are compared without regard to case, and the first match wins. An unknown name gives -1,
// which makes a Field that is not valid.
int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Recordset::fieldName(int index) const
{
    return index >= 0 && index < fieldCount() ? d->names[index] : QString();
}

FieldType Recordset::fieldType(int index) const
{
    return index >= 0 && index < fieldCount() ? d->types[index] : FieldType::Variant;
}

Field Recordset::field(int index) { return Field(this, index); }
Field Recordset::field(const QString &name) { return Field(this, fieldIndex(name)); }

bool Recordset::Private::currentCell(int index, CellValue &cell) const
{
    if (index < 0 || index >= int(types.size()))
        return false;
    // While adding or editing, values come from the buffer. A new row therefore reads as NULL
    // until its fields are set.
    if (mode != EditMode::None) {
        cell = buffer[size_t(index)];
        return true;
    }
    if (removedCurrent || position < 0 || position >= store.rowCount())
        return false;
    cell = store.cell(position, index);
    return true;
}

QVariant Recordset::value(int index) const
{
    CellValue cell;
    return d->currentCell(index, cell) ? FieldValue::toVariant(d->types[index], cell) : QVariant();
}

QString Recordset::text(int index) const
{
    CellValue cell;
    return d->currentCell(index, cell) ? FieldValue::toText(d->types[index], cell) : QString();
}

bool Recordset::isNull(int index) const
{
    CellValue cell;
    return !d->currentCell(index, cell) || cell.null;
}

// Checks and converts the value with FieldValue::accept before storing it. A refused value changes
// neither the buffer nor the dirty flags.
bool Recordset::setValue(int index, const QVariant &value, QString *error)
{
    if (d->mode == EditMode::None)
        return failWith(error, QStringLiteral("no row is being added or changed"));
    if (index < 0 || index >= fieldCount())
        return failWith(error, QStringLiteral("no such field"));
    CellValue cell;
    if (!FieldValue::accept(d->types[index], value, cell, error))
        return false;
    d->buffer[size_t(index)] = cell;
    d->dirty[size_t(index)] = true;
    return true;
}

bool Recordset::Private::validCell(int row, int index) const
{
    return row >= 0 && row < store.rowCount() && index >= 0 && index < int(types.size());
}

// The ...At accessors read stored rows by index without moving the cursor or looking at the edit
// buffer.
QVariant Recordset::valueAt(int row, int index) const
{
    return d->validCell(row, index) ? FieldValue::toVariant(d->types[index], d->store.cell(row, index)) : QVariant();
}

QString Recordset::textAt(int row, int index) const
{
    return d->validCell(row, index) ? FieldValue::toText(d->types[index], d->store.cell(row, index)) : QString();
}

bool Recordset::isNullAt(int row, int index) const
{
    return !d->validCell(row, index) || d->store.isNull(row, index);
}

double Recordset::numberAt(int row, int index) const
{
    return d->validCell(row, index) ? d->store.number(row, index) : std::numeric_limits<double>::quiet_NaN();
}

// ---- changes -------------------------------------------------------------

Recordset::EditMode Recordset::editMode() const { return d->mode; }

// Adding does not need a current row. The buffer starts with every field NULL and none dirty.
bool Recordset::addNew(QString *error)
{
    if (!isUpdatable())
        return failWith(error, QStringLiteral("this recordset cannot be changed"));
    d->buffer.assign(size_t(fieldCount()), CellValue());
    d->dirty.assign(size_t(fieldCount()), false);
    d->mode = EditMode::AddNew;
    return true;
}

// Edit copies the current stored row into the buffer, so fields that are not assigned keep their
// stored values.
bool Recordset::edit(QString *error)
{
    if (!isUpdatable())
        return failWith(error, QStringLiteral("this recordset cannot be changed"));
    if (!hasCurrent())
        return failWith(error, QStringLiteral("no current record"));
    d->buffer.resize(size_t(fieldCount()));
    for (int i = 0; i < fieldCount(); ++i)
        d->buffer[size_t(i)] = d->store.cell(d->position, i);
    d->dirty.assign(size_t(fieldCount()), false);
    d->mode = EditMode::Edit;
    return true;
}

void Recordset::cancelUpdate()
{
    d->mode = EditMode::None;
}

// Dirty fields take consecutive parameters from first, in field order. This matches the column
// list that update builds from the same flags.
bool Recordset::Private::bindChanged(DbStatement &statement, int first) const
{
    int parameter = first;
    for (size_t i = 0; i < buffer.size(); ++i)
        if (dirty[i] && !FieldValue::bind(statement.handle(), parameter++, types[int(i)], buffer[i]))
            return false;
    return true;
}

// Only dirty fields are written. Changing a and c gives: UPDATE "t" SET "a" = ?1, "c" = ?2 WHERE
// rowid = ?3. A new row with no dirty field uses DEFAULT VALUES. If any step fails, the mode stays
// as it was, so the caller can retry or call cancelUpdate.
bool Recordset::update(QString *error)
{
    if (d->mode == EditMode::None)
        return failWith(error, QStringLiteral("no row is being added or changed"));
    const QString table = RecordSourceTranslator::quoteName(d->translated.table);
    QStringList columns;
    for (int i = 0; i < fieldCount(); ++i)
        if (d->dirty[size_t(i)])
            columns.append(RecordSourceTranslator::quoteName(d->names[i]));

    // An edit with nothing changed ends without running any statement.
    if (d->mode == EditMode::Edit && columns.isEmpty()) {
        d->mode = EditMode::None;
        return true;
    }
    const qint64 rowid = d->mode == EditMode::Edit ? d->store.rowid(d->position) : 0;
    QString sql;
    if (d->mode == EditMode::Edit) {
        QStringList assignments;
        for (qsizetype i = 0; i < columns.size(); ++i)
            assignments.append(QStringLiteral("%1 = ?%2").arg(columns[i]).arg(i + 1));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(table, assignments.join(u", ")).arg(columns.size() + 1);
    } else if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else {
        QStringList parameters;
        for (qsizetype i = 0; i < columns.size(); ++i)
            parameters.append(QStringLiteral("?%1").arg(i + 1));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u", "), parameters.join(u", "));
    }
    DbStatement statement;
    if (!statement.prepare(d->connection->handle(), sql, error))
        return false;
    if (!d->bindChanged(statement, 1)
        || (d->mode == EditMode::Edit && sqlite3_bind_int64(statement.handle(), int(columns.size()) + 1, rowid) != SQLITE_OK))
        return failWith(error, QStringLiteral("a value cannot be passed to the database"));
    if (!statement.run(error))
        return false;
    sqlite3 *db = d->connection->handle();
    // No changed row means the rowid no longer matches a row in the table.
    if (d->mode == EditMode::Edit && sqlite3_changes(db) == 0)
        return failWith(error, QStringLiteral("the row no longer exists"));

    const qint64 savedRowid = d->mode == EditMode::Edit ? rowid : sqlite3_last_insert_rowid(db);
    std::vector<CellValue> cells;
    // The write has already succeeded, so a failed read-back does not fail update. The buffer's
    // values are kept instead.
    if (!d->reread(savedRowid, cells, nullptr))
        cells = d->buffer;   // saved; the file holds what was written
    if (d->mode == EditMode::Edit) {
        d->store.replaceRow(d->position, cells);
    } else {
        // A new row is placed at the end of the store, not in table order. If the cursor was past
        // the last row, it moves to the new end and stays at eof. Otherwise the current position
        // is kept.
        const bool atEnd = d->position >= d->store.rowCount();
        d->store.appendRow(savedRowid, cells);
        if (atEnd)
            d->position = d->store.rowCount();
    }
    d->mode = EditMode::None;
    return true;
}

bool Recordset::remove(QString *error)
{
    if (!isUpdatable())
        return failWith(error, QStringLiteral("this recordset cannot be changed"));
    if (!hasCurrent())
        return failWith(error, QStringLiteral("no current record"));
    DbStatement statement;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1")
                            .arg(RecordSourceTranslator::quoteName(d->translated.table));
    if (!statement.prepare(d->connection->handle(), sql, error))
        return false;
    sqlite3_bind_int64(statement.handle(), 1, d->store.rowid(d->position));
    if (!statement.run(error))
        return false;
    d->mode = EditMode::None;
    // The row is removed from the store only after the DELETE succeeds, and the cursor index is
    // left as it is.
    d->store.removeRow(d->position);
    d->removedCurrent = true;
    return true;
}

// The criteria text becomes the WHERE clause of a rowid query on the table. The text is translated
// first, so #...# dates work, and it must be a single statement. Matching rows are found in the
// store's order, not the query's order, and rows not already loaded are never found.
bool Recordset::findFirst(const QString &criteria, QString *error)
{
    if (!isUpdatable())
        return failWith(error, QStringLiteral("this recordset cannot be searched"));
    QString sql;
    if (!RecordSourceTranslator::statement(QStringLiteral("SELECT rowid FROM %1 WHERE %2")
                                               .arg(RecordSourceTranslator::quoteName(d->translated.table), criteria),
                                           sql, error))
        return false;
    DbStatement statement;
    if (!statement.prepare(d->connection->handle(), sql, error))
        return false;
    // Criteria that would make the statement write are refused before it runs.
    if (!sqlite3_stmt_readonly(statement.handle()))
        return failWith(error, QStringLiteral("a search only reads"));
    QSet<qint64> matching;
    int rc;
    while ((rc = statement.step(error)) == SQLITE_ROW)
        matching.insert(sqlite3_column_int64(statement.handle(), 0));
    if (rc != SQLITE_DONE)
        return false;
    for (int row = 0; row < recordCount(); ++row)
        if (matching.contains(d->store.rowid(row))) {
            d->noMatch = false;
            setPosition(row);
            return true;
        }
    // When nothing matches, the cursor stays where it was and only noMatch reports the miss.
    d->noMatch = true;
    return true;
}

bool Recordset::noMatch() const { return d->noMatch; }

// A failed load returns before any state changes, so the old rows, position and edit stay in
// place.
bool Recordset::requery(QString *error)
{
    if (!d->load(error))
        return false;
    d->mode = EditMode::None;
    d->removedCurrent = false;
    d->noMatch = false;
    setPosition(recordCount() > 0 ? 0 : -1);
    return true;
}

} // namespace korva
