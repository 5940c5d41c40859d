#pragma once
// A count with its noun, as the error list's English lines say it: the
// noun as one for 1, as many for any other count ("1 failed login",
// "0 failed logins", "2 failed logins").

#include <QString>
#include <QtGlobal>

QString counted(qint64 n, const char *one, const char *many);
