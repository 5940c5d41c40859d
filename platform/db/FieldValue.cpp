/*
 * Converts values among three forms: the QVariant a caller assigns, the CellValue that RecordStore
 * keeps, and SQLite column values and parameters. accept checks and normalizes an assigned value
 * for a field kind, and read turns a result column into a CellValue. bind and bindVariant pass
 * values to statement parameters, and toVariant and toText give a stored cell back to callers.
 * Dates move between these forms as a qint64 count from DbDate, kept in CellValue::number.
 */
#include "platform/db/FieldValue.h"

#include "platform/DateText.h"
#include "platform/FailWith.h"
#include "platform/VbRuntime.h"
#include "platform/db/DbDate.h"

#include <QDateTime>
#include <QLocale>

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <optional>

namespace korva {

namespace {

// Numbers for the numeric kinds. Text is parsed with the C locale after trimming, so " 1.5 " is
// read but "1,5" is not. Infinite and NaN results are refused.
std::optional<double> numberOf(const QVariant &input)
{
    switch (input.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const double v = QLocale::c().toDouble(input.toString().trimmed(), &ok);
        return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    // Date and time values are refused explicitly, so a QDateTime assigned to a numeric field is a
    // type mismatch.
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return std::nullopt;
    default: {
        bool ok = false;
        const double v = input.toDouble(&ok);
        return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    }
}

// A date count for a Date field. Any type other than the date, time and text types gives no date.
std::optional<qint64> dateOf(const QVariant &input)
{
    switch (input.typeId()) {
    case QMetaType::QDateTime:
        return DbDate::fromDateTime(input.toDateTime());
    case QMetaType::QDate:
        return DbDate::fromDate(input.toDate());
    case QMetaType::QTime:
        // An invalid QTime gives no date instead of being converted.
        return input.toTime().isValid() ? std::optional<qint64>(DbDate::fromTime(input.toTime())) : std::nullopt;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return DbDate::fromText(input.toString());
    default:
        return std::nullopt;
    }
}

// Text form for the numeric kinds. Double uses 15 significant digits, and Single goes through
// vb::NumText on the narrowed float.
QString numberText(FieldType type, double v)
{
    switch (type) {
    case FieldType::Single:
        return vb::NumText(float(v));
    case FieldType::Double:
        return QString::number(v, 'g', 15);
    default:
        // These are the whole-number kinds, which accept stores already rounded, so the cast to
        // qint64 only drops the ".0".
        return QString::number(qint64(v));
    }
}

// A column value in its SQLite storage class. A BLOB becomes a QByteArray, and NULL or any other
// class becomes an invalid QVariant.
QVariant sqliteValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QVariant();
    }
}

} // namespace

// On success the whole cell is replaced. On refusal, cell is left untouched, so a failed setValue
// keeps the field's previous value.
bool FieldValue::accept(FieldType type, const QVariant &input, CellValue &cell, QString *error)
{
    CellValue result;
    // A null input is always accepted and gives a NULL cell for every kind, because a default
    // CellValue is NULL.
    if (input.isNull()) {
        cell = result;
        return true;
    }
    result.null = false;
    switch (type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        const std::optional<double> v = numberOf(input);
        if (!v)
            return failWith(error, QStringLiteral("type mismatch: %1 is no number").arg(input.toString()));
        // std::nearbyint rounds in the current rounding mode, half to even by default: 2.5 becomes
        // 2 and 3.5 becomes 4. The range test is applied after rounding, so 255.4 fits a Byte but
        // 255.5 rounds to 256 and overflows.
        const double rounded = std::nearbyint(*v);
        // Byte is 0..255, Integer is the 16-bit signed range, and Long is the 32-bit signed range.
        const double low = type == FieldType::Byte ? 0 : type == FieldType::Integer ? -32768.0 : -2147483648.0;
        const double high = type == FieldType::Byte ? 255 : type == FieldType::Integer ? 32767.0 : 2147483647.0;
        if (rounded < low || rounded > high)
            return failWith(error, QStringLiteral("overflow: %1 does not fit the field").arg(*v));
        result.number = rounded;
        break;
    }
    case FieldType::Single:
    case FieldType::Double: {
        const std::optional<double> v = numberOf(input);
        if (!v)
            return failWith(error, QStringLiteral("type mismatch: %1 is no number").arg(input.toString()));
        // Only Single has a range check, against FLT_MAX. A Double accepts any finite value
        // numberOf gives.
        if (type == FieldType::Single && std::fabs(*v) > FLT_MAX)
            return failWith(error, QStringLiteral("overflow: %1 does not fit the field").arg(*v));
        // A Single is narrowed to float and widened back, so the stored double holds float
        // precision. For example, 0.1 is stored as 0.100000001490116...
        result.number = type == FieldType::Single ? double(float(*v)) : *v;
        break;
    }
    case FieldType::Date: {
        const std::optional<qint64> v = dateOf(input);
        if (!v)
            return failWith(error, QStringLiteral("type mismatch: %1 is no date").arg(input.toString()));
        // The date count is kept in number, which is the same slot the store's numeric columns
        // use.
        result.number = double(*v);
        break;
    }
    case FieldType::Text:
        // A QDateTime is stored in the general date form and a float in its NumText form.
        // Everything else uses QVariant's own string conversion.
        if (input.typeId() == QMetaType::QDateTime)
            result.text = generalDateText(input.toDateTime());
        else if (input.typeId() == QMetaType::Float)
            result.text = vb::NumText(input.toFloat());
        else
            result.text = input.toString();
        break;
    case FieldType::Variant:
        result.variant = input;
        break;
    }
    cell = result;
    return true;
}

// A stored NULL gives a NULL cell. So does any value that cannot be read as the field's kind.
CellValue FieldValue::read(sqlite3_stmt *statement, int column, FieldType type)
{
    CellValue cell;
    const int kind = sqlite3_column_type(statement, column);
    // A default CellValue is NULL, so returning it unchanged yields NULL.
    if (kind == SQLITE_NULL)
        return cell;
    switch (type) {
    case FieldType::Date:
        // Only TEXT storage is parsed for a Date field. A number or blob in a Date column, or text
        // that fromStored rejects, is read as NULL.
        if (kind == SQLITE_TEXT) {
            const std::optional<qint64> v = DbDate::fromStored(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                sqlite3_column_bytes(statement, column));
            if (v) {
                cell.null = false;
                cell.number = double(*v);
            }
        }
        break;
    case FieldType::Text:
        // Text and Variant columns take any non-NULL storage class. A Text field turns numbers and
        // blobs into strings.
        cell.null = false;
        cell.text = sqliteValue(statement, column).toString();
        break;
    case FieldType::Variant:
        cell.null = false;
        cell.variant = sqliteValue(statement, column);
        break;
    default:
        // The numeric kinds take INTEGER and FLOAT storage as doubles. Text is read only if it
        // parses with the C locale, and anything else is read as NULL.
        if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) {
            cell.null = false;
            cell.number = sqlite3_column_double(statement, column);
        } else if (kind == SQLITE_TEXT) {
            bool ok = false;
            const double v = QLocale::c().toDouble(sqliteValue(statement, column).toString().trimmed(), &ok);
            if (ok) {
                cell.null = false;
                cell.number = v;
            }
        }
        break;
    }
    return cell;
}

// Parameters are 1-based, as in SQLite. Returns false when SQLite rejects the binding.
bool FieldValue::bind(sqlite3_stmt *statement, int parameter, FieldType type, const CellValue &cell)
{
    if (cell.null)
        return sqlite3_bind_null(statement, parameter) == SQLITE_OK;
    switch (type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        return sqlite3_bind_int64(statement, parameter, qint64(cell.number)) == SQLITE_OK;
    case FieldType::Single:
    case FieldType::Double:
        return sqlite3_bind_double(statement, parameter, cell.number) == SQLITE_OK;
    case FieldType::Date:
        // Dates are written as the stored text from DbDate::storedText, the same form that read
        // parses back with DbDate::fromStored.
        return bindVariant(statement, parameter, DbDate::storedText(qint64(cell.number)));
    case FieldType::Text:
        return bindVariant(statement, parameter, cell.text);
    case FieldType::Variant:
        return bindVariant(statement, parameter, cell.variant);
    }
    return false;
}

// Binds a caller's QVariant by its Qt type. Integral types become INTEGER, float and double become
// REAL, a byte array becomes a BLOB, and a date or time becomes stored date text. Any other type
// is bound as its UTF-8 string.
bool FieldValue::bindVariant(sqlite3_stmt *statement, int parameter, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(statement, parameter);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(statement, parameter, value.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, parameter, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local QByteArray may go out of
            // scope before the statement runs. The text case below relies on the same rule.
            rc = sqlite3_bind_blob64(statement, parameter, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        // The value is converted to the stored date text and bound again as a QString, which falls
        // to the text case.
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const std::optional<qint64> v = dateOf(value);
            if (!v)
                return false;
            return bindVariant(statement, parameter, DbDate::storedText(*v));
        }
        case QMetaType::QTime:
            // An invalid QTime makes the binding fail. For a valid one, the time-of-day count goes
            // through the same stored text as a full date.
            return value.toTime().isValid()
                   && bindVariant(statement, parameter, DbDate::storedText(DbDate::fromTime(value.toTime())));
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, parameter, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    return rc == SQLITE_OK;
}

// The value handed to callers. NULL becomes an invalid QVariant, whole-number kinds become int,
// floating kinds become double, and Date becomes a QDateTime.
QVariant FieldValue::toVariant(FieldType type, const CellValue &cell)
{
    if (cell.null)
        return QVariant();
    switch (type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        // accept keeps whole-number kinds within the 32-bit range, so a value stored through a
        // Field fits in int.
        return QVariant(int(cell.number));
    case FieldType::Single:
    case FieldType::Double:
        return QVariant(cell.number);
    case FieldType::Date:
        return DbDate::toDateTime(qint64(cell.number));
    case FieldType::Text:
        return cell.text;
    case FieldType::Variant:
        return cell.variant;
    }
    return QVariant();
}

// Text form for display. NULL gives an empty string, and a Date is split into its parts and
// written in the general date form.
QString FieldValue::toText(FieldType type, const CellValue &cell)
{
    if (cell.null)
        return QString();
    switch (type) {
    case FieldType::Date: {
        DbDate::Parts p;
        DbDate::split(qint64(cell.number), p);
        return generalDateText(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
    }
    case FieldType::Text:
        return cell.text;
    case FieldType::Variant:
        // A REAL in an untyped column is written with 15 significant digits, the same as a Double
        // field.
        if (cell.variant.typeId() == QMetaType::Double)
            return QString::number(cell.variant.toDouble(), 'g', 15);
        return cell.variant.toString();
    default:
        return numberText(type, cell.number);
    }
}

} // namespace korva
