#pragma once
// The reading and event databases (database/data.db, database/Event.db).

#include <QtGlobal>

namespace DataCenter {

// Opens both databases and today's day table; a failing step reaches the
// caller. Returns True (-1).
qint16 InitDatabase();
// Appends one row of the current readings to today's day table.
void AddDataRecord();
// Releases the database connections.
void CloseDatabase();

} // namespace DataCenter
