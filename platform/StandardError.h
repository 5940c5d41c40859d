#pragma once

#include <QString>

#include <functional>

namespace korva {

// The one way the program's lines leave for standard error (the journal,
// for the service): each as one printable line (printableLine), in UTF-8,
// queued without waiting for the reader (QueuedOutput).
namespace StandardError {

// Writes the line as it stands (made printable).
void write(const QString &line);
// The same for a line of another program's output that the program passes
// on: it never takes the room kept for the program's own lines.
void passOn(const QString &line);
// Writes "<program name>: <text>".
void say(const QString &text);
// "<program name>: <text>", the form of the program's own lines.
QString named(const QString &text);

// Where the lines go instead of standard error (tests record them); an
// empty sink restores standard error. The sink gets the printable line.
using Sink = std::function<void(const QString &)>;
void setSink(Sink sink);

} // namespace StandardError

} // namespace korva
