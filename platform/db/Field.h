#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QVariant>

namespace korva {

class Recordset;

// One field of a recordset's current record (or of the record being edited),
// addressed by position or by name. A Field made from an unknown name or
// position is not valid: its value is empty and every assignment fails.
class Field
{
public:
    Field() = default;
    Field(Recordset *recordset, int index);

    bool isValid() const;
    int index() const { return index_; }
    QString name() const;
    FieldType type() const;

    // The value: NULL -> invalid QVariant; Date -> QDateTime (local, the zero
    // date 1899-12-30 for a time of day); Byte/Integer/Long -> int;
    // Single/Double -> double; Text -> QString.
    QVariant value() const;
    bool isNull() const;
    // The value's ordinary text form: a Single with at most 7 significant
    // digits, a time of day as "HH:MM:SS", a full date in the general date form
    // ("2024/5/17 14:03:07", "2024/5/17" at midnight), NULL as "".
    QString text() const;

    // Assigns a value; false (with the reason) when the field refuses it, and
    // then the field keeps its previous value. Only while editing or adding.
    bool setValue(const QVariant &value, QString *error = nullptr);

private:
    Recordset *recordset_ = nullptr;
    int index_ = -1;
};

} // namespace korva
