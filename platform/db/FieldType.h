#pragma once

#include <QString>

namespace korva {

// The kinds of value a field holds. The numbers are the old engine's type
// codes, so code that compares a field's type with 8 (a date) still reads right.
enum class FieldType : int {
    Variant = 0, // no declared kind (an expression column): values as SQLite holds them
    Byte = 2,    // whole number 0..255
    Integer = 3, // 16-bit whole number
    Long = 4,    // 32-bit whole number
    Single = 6,  // 32-bit float, stored widened to double
    Double = 7,
    Date = 8,    // stored as TEXT "YYYY-MM-DD HH:MM:SS"; time-only values on 1899-12-30
    Text = 10,
};

// The kind of a column from its declared SQLite type: DATETEXT/DATETIME/DATE
// -> Date, TINYINT -> Byte, SMALLINT -> Integer, INT/INTEGER/LONG -> Long,
// FLOAT/SINGLE -> Single, REAL/DOUBLE -> Double, TEXT/CHAR/CLOB -> Text,
// anything else -> Variant.
FieldType fieldTypeFromDeclared(const QString &declaredType);

// The declared SQLite type our schemas use for each kind.
QString declaredTypeOf(FieldType type);

} // namespace korva
