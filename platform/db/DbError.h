#pragma once

#include <QString>

namespace korva {

// The failure return of the database layer: gives the reason to a caller
// that asked for it (error may be null) and false.
inline bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace korva
