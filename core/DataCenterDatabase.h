#pragma once
// The reading and event databases (database/data.db, database/Event.db):
// one day table "yyyymmdd" of readings per calendar day, one row a second
// while linked; the event log allevent; the fourteen-day purge that runs
// whenever a day table is created.

#include "platform/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <stdexcept>

namespace DataCenter {

// A database step that failed (file or table missing, engine error).
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens both databases and today's day table (creating it, and then
// purging, when it does not exist yet); checks that Event.db holds
// allevent and schedule. A failing step throws DatabaseError, also a
// database that could only be opened for reading. Returns True (-1) and
// sets DBReady.
qint16 InitDatabase();
// Opens or creates the day table of `day`; runs the purge after creating
// one, unless the clock jumped forward by more than two days since the last
// day switch (at the start: lies more than two days past the newest day
// table or event), which adds an error line instead. Throws DatabaseError.
void OpenTodayTable(const QDate &day = korva::Clock::today());
// Looks at the clock: a step of more than two days forward since the last
// look holds the next purge back. Run every second (AddDataRecord looks
// too).
void NoteClock();
// Appends one row of the current readings, stamped `at` (the moment the
// row's tick was due for), to the day table of that date, switching tables
// first when the date changed. A row is never written into another day's
// table: while the switch fails it is retried every second and the rows
// are dropped (with an error line).
void AddDataRecord(const QDateTime &at = korva::Clock::now());
// The fourteen-day purge: drops day tables before the cut-off date and
// deletes allevent and HTTPLOG rows dated before its midnight, then tells
// the purge's listener. Throws DatabaseError.
void DeleteOldData();
// Who hears of each purge that deleted its rows: the web server, whose
// addresses of earlier logins follow the access log. Empty: nobody.
void SetPurgeListener(std::function<void()> listener);
// True (-1) when data.db holds a table of exactly this name (letter case
// counts), else False (0).
qint16 TableExists(const QString &name);
// Releases the database connections (DBReady stays True).
void CloseDatabase();

// Appends an event row (at `at`, type n) to allevent. Throws DatabaseError.
// The first failure of a run of them is said on the message line and
// standard error, and so is the first success after them; the same for
// the readings rows of AddDataRecord.
void AddEventRow(int n, const QDateTime &at = korva::Clock::now());

// The purge's cut-off: today's day of month minus 14, one month back when
// that leaves no day (month lengths by the leap rule of today's year).
QDate PurgeCutoff(const QDate &today);
// True for the name of a day table older than the cut-off: exactly eight
// digits that make a real date before it. Other tables are never dropped.
bool IsPurgedDayTable(const QString &name, const QDate &cutoff);

} // namespace DataCenter
