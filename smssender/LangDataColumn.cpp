/*
 * Opens the database read-only, opens the table LangData and returns one column's text from every
 * row; any failure stops the read with an empty list and its reason.
 */
#include "smssender/LangDataColumn.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace txtsend {

namespace {

QStringList failed(QString *error, const QString &text)
{
    // The error text is optional; on success it is left untouched.
    if (error)
        *error = text;
    return QStringList();
}

} // namespace

QStringList LangDataColumn::read(const QString &databasePath, int column, QString *error)
{
    QString why;
    const korva::Database database = korva::Database::openReadOnly(databasePath, &why);
    if (!database.isOpen())
        return failed(error, why);
    const std::unique_ptr<korva::Recordset> table = database.openRecordset(QStringLiteral("LangData"), &why);
    if (!table)
        return failed(error, why);
    // The column is checked before any row is read.
    if (column < 0 || column >= table->fieldCount())
        return failed(error, QStringLiteral("LangData has no column %1").arg(column));
    QStringList texts;
    for (int row = 0; row < table->recordCount(); ++row)
        texts << table->textAt(row, column);
    return texts;
}

} // namespace txtsend
