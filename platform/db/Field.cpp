/*
 * Field is a small handle, a recordset pointer plus a column index, that passes each read and the
 * assignment to the Recordset at the time of the call. It therefore shows the current record or
 * the edit buffer as they are then, and holds no copy of the value.
 */
#include "platform/db/Field.h"

#include "platform/db/Recordset.h"

namespace korva {

Field::Field(Recordset *recordset, int index)
    : recordset_(recordset)
    , index_(index)
{
}

bool Field::isValid() const
{
    // Validity is checked against the field count on every call, not once at construction, so a
    // handle made for position 3 stops being valid if the recordset then has only three fields.
    return recordset_ && index_ >= 0 && index_ < recordset_->fieldCount();
}

QString Field::name() const
{
    return isValid() ? recordset_->fieldName(index_) : QString();
}

FieldType Field::type() const
{
    return isValid() ? recordset_->fieldType(index_) : FieldType::Variant;
}

QVariant Field::value() const
{
    return isValid() ? recordset_->value(index_) : QVariant();
}

bool Field::isNull() const
{
    // A field that is not valid counts as null, which matches the empty QVariant that value()
    // returns for it.
    return !isValid() || recordset_->isNull(index_);
}

QString Field::text() const
{
    return isValid() ? recordset_->text(index_) : QString();
}

bool Field::setValue(const QVariant &value, QString *error)
{
    // This check fails without touching the recordset, so a default-constructed Field with no
    // recordset still reports a reason.
    if (!isValid()) {
        if (error)
            *error = QStringLiteral("no such field");
        return false;
    }
    return recordset_->setValue(index_, value, error);
}

} // namespace korva
