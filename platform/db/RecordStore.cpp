/*
 * Keeps a recordset's rows in memory, one column at a time. Each column has a vector of null flags
 * and one value vector chosen by its kind, and a separate vector holds each row's rowid. Every row
 * operation updates all of these at the same index, so they stay in line row by row. setColumns
 * must be called before rows are added.
 */
#include "platform/db/RecordStore.h"

#include <cmath>
#include <limits>

namespace korva {

bool RecordStore::holdsNumbers(FieldType type)
{
    // Byte, Integer, Long, Single, Double and Date all keep their values in the numbers vector.
    // Dates are stored there as their count.
    return type != FieldType::Text && type != FieldType::Variant;
}

void RecordStore::setColumns(const QList<FieldType> &types)
{
    rowids_.clear();
    columns_.clear();
    // Setting the columns also drops every row, because rowids_ is cleared along with the old
    // columns.
    columns_.resize(size_t(types.size()));
    for (qsizetype i = 0; i < types.size(); ++i)
        columns_[size_t(i)].type = types[i];
}

void RecordStore::appendRow(qint64 rowid, const std::vector<CellValue> &cells)
{
    rowids_.push_back(rowid);
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column &c = columns_[i];
        const CellValue &v = cells[i];
        // A NULL cell still adds an entry to its value vector, so index r means row r in every
        // vector of the column.
        c.nulls.push_back(v.null ? 1 : 0);
        if (holdsNumbers(c.type))
            c.numbers.push_back(v.number);
        else if (c.type == FieldType::Text)
            c.texts.push_back(v.text);
        else
            c.variants.push_back(v.variant);
    }
}

void RecordStore::replaceRow(int row, const std::vector<CellValue> &cells)
{
    const size_t r = size_t(row);
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column &c = columns_[i];
        const CellValue &v = cells[i];
        c.nulls[r] = v.null ? 1 : 0;
        if (holdsNumbers(c.type))
            c.numbers[r] = v.number;
        else if (c.type == FieldType::Text)
            c.texts[r] = v.text;
        else
            c.variants[r] = v.variant;
    }
}

void RecordStore::removeRow(int row)
{
    // The generic lambda erases position row from vectors of any element type. It is applied to
    // the rowids, the null flags and the one value vector the column uses.
    const auto at = [row](auto &v) { v.erase(v.begin() + row); };
    at(rowids_);
    for (Column &c : columns_) {
        at(c.nulls);
        if (holdsNumbers(c.type))
            at(c.numbers);
        else if (c.type == FieldType::Text)
            at(c.texts);
        else
            at(c.variants);
    }
}

bool RecordStore::isNull(int row, int column) const
{
    return columns_[size_t(column)].nulls[size_t(row)] != 0;
}

double RecordStore::number(int row, int column) const
{
    const Column &c = columns_[size_t(column)];
    const size_t r = size_t(row);
    // NULL gives NaN, the same value as text that is not a number, so isNull is the only way to
    // tell them apart.
    if (c.nulls[r])
        return std::numeric_limits<double>::quiet_NaN();
    if (holdsNumbers(c.type))
        return c.numbers[r];
    bool ok = false;
    // Text and Variant columns are parsed on every call. For example, "12.5" gives 12.5 and "abc"
    // gives NaN.
    const double v = c.type == FieldType::Text ? c.texts[r].toDouble(&ok) : c.variants[r].toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

CellValue RecordStore::cell(int row, int column) const
{
    const Column &c = columns_[size_t(column)];
    const size_t r = size_t(row);
    CellValue v;
    v.null = c.nulls[r] != 0;
    if (v.null)
        return v;
    if (holdsNumbers(c.type))
        v.number = c.numbers[r];
    else if (c.type == FieldType::Text)
        v.text = c.texts[r];
    else
        v.variant = c.variants[r];
    return v;
}

} // namespace korva
