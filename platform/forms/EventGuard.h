#pragma once

#include <QString>
#include <functional>

class QObject;

namespace korva {

// Runs one event handler. An exception that escapes it is written to the
// error list ("Form4.Picture1(3) MouseDown: <reason>") and swallowed, so a
// failing handler never ends the program. Returns false when it failed.
bool runGuarded(const QObject *source, const char *event, const std::function<void()> &handler);

// Runs one step of a sequence that goes on after a failing step: an
// exception from the step is dropped without a word. False when it failed.
//   resumeNext([&] { Text1->setText(settings.host()); });
bool resumeNext(const std::function<void()> &step);

// "Form4.Picture1(3)": the window's name, then the control's name and index.
QString controlPath(const QObject *source);

} // namespace korva
