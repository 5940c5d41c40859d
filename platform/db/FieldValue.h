#pragma once

#include "platform/db/CellValue.h"
#include "platform/db/FieldType.h"

#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace korva {

// The conversions between a field's kinds and the values around it: what a
// field accepts, what it gives back, its text form, and SQLite binding.
class FieldValue
{
public:
    // A value assigned to a field of this kind. Refused (false, with the
    // reason) when it is no value of that kind: a Byte outside 0..255, an
    // Integer/Long outside its range (after rounding half to even), a text
    // that is no number for a numeric field or no date for a Date field.
    static bool accept(FieldType type, const QVariant &input, CellValue &cell, QString *error = nullptr);

    static CellValue read(sqlite3_stmt *statement, int column, FieldType type);
    static bool bind(sqlite3_stmt *statement, int parameter, FieldType type, const CellValue &cell);
    static bool bindVariant(sqlite3_stmt *statement, int parameter, const QVariant &value);

    static QVariant toVariant(FieldType type, const CellValue &cell);
    static QString toText(FieldType type, const CellValue &cell);
};

} // namespace korva
