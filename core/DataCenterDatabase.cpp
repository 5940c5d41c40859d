#include "core/DataCenterDatabase.h"

#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/db/Database.h"
#include "platform/db/DbStatement.h"
#include "platform/db/Recordset.h"

#include <QVariantList>

#include <cstring>
#include <memory>
#include <utility>

namespace DataCenter {

namespace {

const QString DataFile = QStringLiteral("\\database\\data.mdb");
const QString EventFile = QStringLiteral("\\database\\Event.mdb");

// A run of failed writes into one database: said once where the user and
// the administrator see it when it starts, and once when writing works
// again.
class WriteStreak {
public:
    explicit WriteStreak(const char *file) : m_file(QLatin1String(file)) {}
    void failed(const QString &why)
    {
        if (m_failing)
            return;
        m_failing = true;
        UserNotice::tell(QStringLiteral("%1 cannot be written, its rows are lost until it can: %2").arg(m_file, why));
    }
    void worked()
    {
        if (!m_failing)
            return;
        m_failing = false;
        UserNotice::tell(QStringLiteral("%1 is written again").arg(m_file));
    }

private:
    QString m_file;
    bool m_failing = false;
};

std::function<void()> &purgeListener()
{
    static std::function<void()> listener;
    return listener;
}

// Steps of the clock between two looks that count as the clock being set,
// not as time passing; the purge does not trust a day switch after one.
constexpr qint64 ClockJumpSeconds = 2 * 86400;

struct DatabaseState {
    korva::Database DataDb;
    korva::Database EventDb;
    // The day table of the date the rows are for, and the table the rows
    // go into (empty while none is open).
    QString DayTableName;
    QString DayViewTable;
    // The date DayView was last switched for, and the date of DayViewTable.
    QDate DayTableDate;
    QDate DayViewDate;
    // The row insert into DayViewTable, prepared when the table changes
    // (invalid while it could not be).
    korva::DbStatement rowInsert;
    WriteStreak rowWrites{"data.db"};
    WriteStreak eventWrites{"Event.db"};
    bool switchFailureReported = false;
    // The clock as last seen, and a forward jump seen since the last day
    // switch (its text for the error line).
    QDateTime clockSeen;
    QString clockJump;
};

DatabaseState &db()
{
    static DatabaseState state;
    return state;
}

QString dateText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

[[noreturn]] void fail(const QString &what, const QString &why)
{
    throw DatabaseError((what + QStringLiteral(": ") + why).toStdString());
}

korva::Database openFile(const QString &oldName)
{
    QString error;
    korva::Database database = korva::Database::open(korva::Database::programFile(oldName), &error);
    // The reason names the real file (never the old name, which is no path).
    if (!database.isOpen())
        throw DatabaseError(error.toStdString());
    return database;
}

// A database the monitor writes: one that could only be opened for reading
// would lose every row of the run without a word.
korva::Database openForWriting(const QString &oldName)
{
    korva::Database database = openFile(oldName);
    const QString why = database.whyReadOnly();
    if (!why.isEmpty())
        fail(QStringLiteral("cannot write ") + database.fileName(), why);
    return database;
}

void requireTable(const korva::Database &database, const QString &table)
{
    if (!database.tableExists(table))
        fail(database.fileName(), QStringLiteral("table %1 is missing").arg(table));
}

void execute(korva::Database &database, const QString &sql, const QVariantList &params = {})
{
    QString error;
    if (!database.execute(sql, params, &error))
        fail(sql, error);
}

void reportOnce(bool &reported, const QString &text)
{
    if (reported)
        return;
    reported = true;
    ErrorLine::addText(text);
}

// The newest day the databases hold: the latest day table other than the
// one just made, and the latest event.
QDate newestDataDate(const DatabaseState &s)
{
    QDate newest;
    for (const QString &name : s.DataDb.tableNames()) {
        const QDate day = korva::Database::isDayTableName(name) && name != s.DayTableName
                              ? QDate::fromString(name, QStringLiteral("yyyyMMdd"))
                              : QDate();
        if (day.isValid() && (!newest.isValid() || day > newest))
            newest = day;
    }
    const korva::Database events = openFile(EventFile);
    if (const auto latest = events.openRecordset(QStringLiteral("SELECT MAX([DateANDTime]) FROM [allevent]"));
        latest && latest->recordCount() > 0) {
        const QDate day = korva::fromDbText(latest->textAt(0, 0)).date();
        if (day.isValid() && (!newest.isValid() || day > newest))
            newest = day;
    }
    return newest;
}

// Whether the day table just created may start the purge: not when the
// clock jumped forward since the last switch (or, at the start, lies far
// past the newest data), since the purge would then drop data that is not
// old at all. The next normal switch purges.
bool purgeTrusted(DatabaseState &s)
{
    QString jump = std::exchange(s.clockJump, QString());
    if (jump.isEmpty() && !s.clockSeen.isValid()) {
        const QDate newest = newestDataDate(s);
        const QDate today = korva::Clock::today();
        if (newest.isValid() && newest.daysTo(today) * 86400 > ClockJumpSeconds)
            jump = QStringLiteral("the date %1 lies %2 days past the newest data (%3)")
                       .arg(dateText(today))
                       .arg(newest.daysTo(today))
                       .arg(dateText(newest));
    }
    if (jump.isEmpty())
        return true;
    ErrorLine::addText(jump + QStringLiteral(": the 14-day purge is left for the next day switch"));
    return false;
}

QString dayTableName(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// Prepares the row insert into DayViewTable; a table that cannot take it
// now is tried again with the next row, and said as that row's failure.
bool prepareRowInsert(DatabaseState &s, QString *error = nullptr)
{
    return s.DataDb.prepare(s.rowInsert,
                            QStringLiteral("INSERT INTO [%1] VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)").arg(s.DayViewTable), error);
}

// The table the rows of `day` go into from now on.
void setRowTable(DatabaseState &s, const QString &table, const QDate &day)
{
    s.DayViewTable = table;
    s.DayViewDate = day;
    prepareRowInsert(s);
}

void noteClock(DatabaseState &s, const QDateTime &now)
{
    if (s.clockSeen.isValid() && s.clockSeen.secsTo(now) > ClockJumpSeconds)
        s.clockJump = QStringLiteral("the clock moved forward from %1 to %2")
                          .arg(korva::dbDateTime(s.clockSeen), korva::dbDateTime(now));
    s.clockSeen = now;
}

// "1899-12-30 HH:MM:SS", the stored text of a time of day, into `text`.
void timeOfDayText(char (&text)[20], const QTime &time)
{
    std::memcpy(text, "1899-12-30 00:00:00", sizeof text);
    for (const auto &[at, value] : {std::pair{11, time.hour()}, std::pair{14, time.minute()}, std::pair{17, time.second()}}) {
        text[at] = char('0' + value / 10);
        text[at + 1] = char('0' + value % 10);
    }
}

// A byte field takes 0..255; any other value leaves the field empty.
bool bindByte(korva::DbStatement &statement, int parameter, int value)
{
    return value >= 0 && value <= 255 ? statement.bind(parameter, qint64(value)) : statement.bindNull(parameter);
}

// Binds the row's values as they are and runs the statement prepared for
// the table: nothing of it is made again for each row. Each row is its own
// transaction, as before.
bool runReadingsRow(korva::DbStatement &insert, const QTime &time, QString *error)
{
    const UPSReadingsRecord &r = UPSReadings;
    char timeText[20];
    timeOfDayText(timeText, time);
    const bool bound = insert.bind(1, timeText, qsizetype(sizeof timeText - 1))
                       && insert.bind(2, double(r.InputVolt)) && insert.bind(3, double(r.OutputVolt))
                       && bindByte(insert, 4, r.LoadPercent) && insert.bind(5, double(r.Frequency))
                       && bindByte(insert, 6, GetBatteryPercent(r.BatteryVolt))
                       // Always degrees Celsius, whatever unit the user chose to see.
                       && insert.bind(7, double(r.UPSTemp));
    if (!bound)
        *error = QStringLiteral("the row's values cannot be bound");
    const bool ran = bound && insert.run(error);
    // Rewound at once: a statement left half-run would hold the database.
    insert.reset();
    return ran;
}

void writeReadingsRow(DatabaseState &s, const QTime &time)
{
    QString error;
    if ((!s.rowInsert.isValid() && !prepareRowInsert(s, &error)) || !runReadingsRow(s.rowInsert, time, &error)) {
        s.rowWrites.failed(error);
        return;
    }
    s.rowWrites.worked();
}

} // namespace

qint16 InitDatabase()
{
    DatabaseState &s = db();
    s.DataDb = openForWriting(DataFile);
    s.DayTableDate = korva::Clock::today();
    s.clockSeen = QDateTime();
    s.clockJump.clear();
    OpenTodayTable();
    s.clockSeen = korva::Clock::now();
    s.EventDb = openForWriting(EventFile);
    requireTable(s.EventDb, QStringLiteral("allevent"));
    requireTable(s.EventDb, QStringLiteral("schedule"));
    UPSReadings.DBReady = True;
    return True;
}

void OpenTodayTable(const QDate &day)
{
    DatabaseState &s = db();
    s.DayTableName = dayTableName(day);
    if (TableExists(s.DayTableName)) {
        setRowTable(s, s.DayTableName, day);
        return;
    }
    QString error;
    bool created = false;
    if (!s.DataDb.createDayTable(s.DayTableName, &error, &created))
        fail(QStringLiteral("cannot create day table ") + s.DayTableName, error);
    setRowTable(s, s.DayTableName, day);
    // Made meanwhile by another process: taken as found, its maker purges.
    if (created && purgeTrusted(s))
        DeleteOldData();
}

void NoteClock()
{
    noteClock(db(), korva::Clock::now());
}

void AddDataRecord(const QDateTime &at)
{
    // One time for the whole row: its date picks the table, its time goes
    // into the row.
    DatabaseState &s = db();
    noteClock(s, at);
    const QDate today = at.date();
    if (s.DayTableDate != today) {
        try {
            OpenTodayTable(today);
        } catch (const std::exception &e) {
            // The purge after a created table may fail; the table itself is
            // then in place and the switch is done.
            if (s.DayViewTable.isEmpty() || s.DayViewDate != today) {
                reportOnce(s.switchFailureReported,
                           QStringLiteral("day table %1 not opened, rows are dropped until it is: %2")
                               .arg(dayTableName(today), QString::fromLocal8Bit(e.what())));
                return;
            }
            ErrorLine::addText(QString::fromLocal8Bit(e.what()));
        }
        s.DayTableDate = today;
        s.switchFailureReported = false;
    }
    // A row goes only into its own date's table.
    if (s.DayViewTable.isEmpty() || s.DayViewDate != today)
        return;
    writeReadingsRow(s, at.time());
}

QDate PurgeCutoff(const QDate &today)
{
    int year = today.year();
    int month = today.month();
    int day = today.day() - 14;
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day < 1) {
        if (month == 1) {
            month = 12;
            year -= 1;
            day += 31;
        } else {
            month -= 1;
            day += lengths[month - 1];
        }
    }
    return QDate(year, month, day);
}

bool IsPurgedDayTable(const QString &name, const QDate &cutoff)
{
    if (!korva::Database::isDayTableName(name))
        return false;
    const QDate date = QDate::fromString(name, QStringLiteral("yyyyMMdd"));
    return date.isValid() && date < cutoff;
}

void DeleteOldData()
{
    DatabaseState &s = db();
    const QDate cutoff = PurgeCutoff(korva::Clock::today());

    QString error;
    const QStringList names = s.DataDb.tableNames(&error);
    if (!error.isEmpty())
        fail(QStringLiteral("cannot list the tables of data.db"), error);
    for (const QString &name : names) {
        if (IsPurgedDayTable(name, cutoff) && !s.DataDb.dropTable(name, &error))
            fail(QStringLiteral("cannot drop day table ") + name, error);
    }

    korva::Database events = openFile(EventFile);
    const QVariantList before{korva::dbDateTime(cutoff.startOfDay())};
    execute(events, QStringLiteral("DELETE FROM [allevent] WHERE [DateANDTime] < ?1"), before);
    execute(events, QStringLiteral("DELETE FROM [HTTPLOG] WHERE [Time] < ?1"), before);
    if (purgeListener())
        purgeListener()();
}

void SetPurgeListener(std::function<void()> listener)
{
    purgeListener() = std::move(listener);
}

qint16 TableExists(const QString &name)
{
    const DatabaseState &s = db();
    return Flag(s.DataDb.isOpen() && s.DataDb.tableExists(name));
}

void CloseDatabase()
{
    DatabaseState &s = db();
    s.rowInsert = korva::DbStatement();
    s.EventDb.close();
    s.DataDb.close();
    s.DayViewTable.clear();
}

void AddEventRow(int n, const QDateTime &at)
{
    DatabaseState &s = db();
    if (!s.EventDb.isOpen())
        fail(QStringLiteral("event row"), QStringLiteral("Event.db is not open"));
    QString error;
    if (!s.EventDb.execute(QStringLiteral("INSERT INTO [allevent] ([DateANDTime], [type]) VALUES (?1, ?2)"),
                           {korva::dbDateTime(at), n}, &error)) {
        s.eventWrites.failed(error);
        fail(QStringLiteral("event row"), error);
    }
    s.eventWrites.worked();
}

} // namespace DataCenter
