#pragma once

#include <QString>
#include <functional>

class QObject;

namespace korva {

// Runs one event handler. An exception that escapes it is written to the
// error list ("Form4.Picture1(3) MouseDown: <reason>") and swallowed, so a
// failing handler never ends the program. Returns false when it failed.
bool runGuarded(const QObject *source, const char *event, const std::function<void()> &handler);

// "Form4.Picture1(3)": the window's name, then the control's name and index.
QString controlPath(const QObject *source);

} // namespace korva
