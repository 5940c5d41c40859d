#pragma once

#include "platform/db/CellValue.h"
#include "platform/db/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace korva {

// The rows of a recordset in memory, one typed array per column: numbers and
// dates as doubles, texts as QString, untyped columns as QVariant. A full day
// table of 86,400 rows takes about 5 MB.
class RecordStore
{
public:
    void setColumns(const QList<FieldType> &types);

    int rowCount() const { return int(rowids_.size()); }

    void appendRow(qint64 rowid, const std::vector<CellValue> &cells);
    void replaceRow(int row, const std::vector<CellValue> &cells);
    void removeRow(int row);

    qint64 rowid(int row) const { return rowids_[size_t(row)]; }
    bool isNull(int row, int column) const;
    double number(int row, int column) const;   // NaN for NULL or a value that is no number
    CellValue cell(int row, int column) const;

private:
    struct Column
    {
        FieldType type = FieldType::Variant;
        std::vector<double> numbers;
        std::vector<QString> texts;
        std::vector<QVariant> variants;
        std::vector<char> nulls;
    };
    static bool holdsNumbers(FieldType type);

    std::vector<qint64> rowids_;
    std::vector<Column> columns_;
};

} // namespace korva
