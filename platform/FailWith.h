#pragma once

#include <QString>

namespace korva {

// A failure's return where the reason goes out through a QString pointer:
// gives the reason to a caller that asked for it (error may be null) and
// false.
inline bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace korva
