#pragma once

#include "platform/db/CellValue.h"
#include "platform/db/RecordSourceTranslator.h"
#include "platform/db/RecordStore.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace korva {

class DbStatement;

// The state behind a Recordset: where its rows come from, the rows, the
// cursor and the row being edited.
class Recordset::Private
{
public:
    std::shared_ptr<DbConnection> connection;
    QString source;
    QVariantList params;   // bound to ?1, ?2, ... of the select
    RecordSourceTranslator::Source translated;

    QStringList names;
    QList<FieldType> types;
    RecordStore store;

    int position = -1;
    bool removedCurrent = false;
    bool noMatch = false;

    EditMode mode = EditMode::None;
    std::vector<CellValue> buffer;
    std::vector<bool> dirty;

    // Reads every row of the source; on failure nothing changes.
    bool load(QString *error);
    // One saved row as the file holds it now.
    bool reread(qint64 rowid, std::vector<CellValue> &cells, QString *error) const;

    bool currentCell(int index, CellValue &cell) const;
    bool validCell(int row, int index) const;
    bool bindChanged(DbStatement &statement, int first) const;

private:
    void readRow(DbStatement &statement, const QList<FieldType> &columnTypes, std::vector<CellValue> &cells) const;
};

} // namespace korva
