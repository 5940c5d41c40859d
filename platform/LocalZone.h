#pragma once
// The local time zone as the C library keeps it. With no TZ in the
// environment the library looks at /etc/localtime again before every local
// time it works out: one file status call each, several a second in a
// monitor that stamps every readings row. Pinned, the zone is read once,
// and again only when a look finds its file changed (another zone chosen,
// the file rewritten, gone or back). Clock::now looks at most once a
// minute.

#include <QString>

namespace korva::LocalZone {

// Pins the zone to `zoneFile`, unless the environment names a zone of its
// own (TZ set: the library reads that once anyway). Changes the process
// environment: run at start-up, before any other thread runs.
void pin(const QString &zoneFile = QStringLiteral("/etc/localtime"));
bool pinned();

// Reads the zone again when its file changed since the last look; true
// when it did.
bool refreshIfChanged();
// refreshIfChanged, at most once a minute.
void keepCurrent();

} // namespace korva::LocalZone
