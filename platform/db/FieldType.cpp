/*
 * Maps a column's declared SQLite type to a field kind by looking for substrings in it, and maps
 * each kind back to the declared type the schemas write.
 */
#include "platform/db/FieldType.h"

namespace korva {

FieldType fieldTypeFromDeclared(const QString &declaredType)
{
    // Upper-casing once makes every substring test below ignore case, so "datetime" and "DateTime"
    // both match.
    const QString t = declaredType.toUpper();
    // The order of the tests decides the result. "DATETEXT" also contains "TEXT", so the Date test
    // must come before the Text test. "TINYINT" and "SMALLINT" both contain "INT", so they are
    // tested before Long.
    if (t.contains(u"DATE") || t.contains(u"TIME"))
        return FieldType::Date;
    if (t.contains(u"TINYINT") || t.contains(u"BYTE"))
        return FieldType::Byte;
    if (t.contains(u"SMALLINT"))
        return FieldType::Integer;
    if (t.contains(u"INT") || t.contains(u"LONG"))
        return FieldType::Long;
    if (t.contains(u"FLOA") || t.contains(u"SINGLE"))
        return FieldType::Single;
    if (t.contains(u"REAL") || t.contains(u"DOUB"))
        return FieldType::Double;
    if (t.contains(u"CHAR") || t.contains(u"TEXT") || t.contains(u"CLOB"))
        return FieldType::Text;
    return FieldType::Variant;
}

QString declaredTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
        return QStringLiteral("TINYINT");
    case FieldType::Integer:
        return QStringLiteral("SMALLINT");
    case FieldType::Long:
        return QStringLiteral("INTEGER");
    case FieldType::Single:
        return QStringLiteral("FLOAT");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::Date:
        return QStringLiteral("DATETEXT");
    case FieldType::Text:
        return QStringLiteral("TEXT");
    // Variant has no declared type of its own, so it falls through to the empty string.
    case FieldType::Variant:
        break;
    }
    return QString();
}

} // namespace korva
