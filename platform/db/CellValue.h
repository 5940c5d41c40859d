#pragma once

#include <QString>
#include <QVariant>

namespace korva {

// One value of a field in the layer's own form: numbers and dates (seconds
// since 1899-12-30) in `number`, texts in `text`, columns of no declared kind
// in `variant`.
struct CellValue
{
    bool null = true;
    double number = 0;
    QString text;
    QVariant variant;
};

} // namespace korva
