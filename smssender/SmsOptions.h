#pragma once

#include <QString>
#include <QtGlobal>

namespace txtsend {

// The eight fields of TXTSEND's command line, as the parser leaves them.
struct SmsOptions
{
    qint16 gateway = 0;     // field 1: 0 the form-post gateway, 1 the Clickatell interface
    QString account;        // field 2
    QString password;       // field 3
    QString phone;          // field 4
    QString message;        // field 5
    QString apiId;          // field 6
    bool testMode = false;  // field 7 is exactly "T"
    qint16 language = 0;    // field 8: 0 English, 1 Traditional, 2 Simplified Chinese
};

} // namespace txtsend
