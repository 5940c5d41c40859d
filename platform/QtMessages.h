#pragma once

#include <QString>

namespace korva {

// Qt's own warnings on standard error (the journal, for the service). A few
// are known to tell an administrator nothing about this program: they are
// kept out; every other message passes as Qt would write it, one printable
// line among the program's own (StandardError), a fatal one at once.
namespace QtMessages {

// True for the messages kept out:
// - "This plugin does not support raise()": a window shown on a platform
//   without a display (the service's) has no stacking order to change;
// - "QStandardPaths: XDG_RUNTIME_DIR not set, ...": the service's
//   environment has no such folder, and the program keeps its runtime files
//   in a folder of its own (/run/korva, KORVA_RUNTIME_DIR).
bool isKnownHarmless(const QString &message);

// Installs the filter as the message handler; the one it replaces (Qt's
// own, unless another was installed before) still writes the fatal
// messages. Called once, before the application object is made.
void keepKnownHarmlessOut();

} // namespace QtMessages

} // namespace korva
