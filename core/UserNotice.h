#pragma once
// Problems a user or an administrator must learn of, said where they look:
// the error list, the main window's message line, and standard error (the
// journal, for the service). Used where a silent failure would leave the
// machine unprotected or lose data: a power-off that did not start, a UPS
// that was not told to shut down, a delay the UPS cannot carry, a database
// that cannot be written, a settings file that cannot be saved.

#include <QString>

namespace UserNotice {

// An error line, a message-line entry and a line on standard error.
void tell(const QString &text);

// One line "Korva: <text>" on standard error only.
void toStandardError(const QString &text);

} // namespace UserNotice
