#include "core/DataCenterDatabase.h"

#include "core/DataCenterReadings.h"
#include "core/ErrorLine.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/db/Database.h"

#include <QVariantList>

namespace DataCenter {

namespace {

const QString DataFile = QStringLiteral("\\database\\data.mdb");
const QString EventFile = QStringLiteral("\\database\\Event.mdb");

struct DatabaseState {
    korva::Database DataDb;
    korva::Database EventDb;
    // The day table of the date the rows are for, and the table the rows
    // go into (empty while none is open).
    QString DayTableName;
    QString DayViewTable;
    // The date DayView was last switched for, as text.
    QString DayTableDate;
    // A row write failed and has been reported; cleared by the next success.
    bool rowFailureReported = false;
    bool switchFailureReported = false;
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
    if (!database.isOpen())
        fail(QStringLiteral("cannot open ") + oldName, error);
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

// A byte field takes 0..255; any other value leaves the field empty.
QVariant byteValue(int value)
{
    return value >= 0 && value <= 255 ? QVariant(value) : QVariant();
}

QVariant singleValue(float value)
{
    return QVariant(double(value));
}

void reportOnce(bool &reported, const QString &text)
{
    if (reported)
        return;
    reported = true;
    ErrorLine::addText(text);
}

void writeReadingsRow(DatabaseState &s)
{
    const UPSReadingsRecord &r = UPSReadings;
    const QVariantList row{
        korva::dbTimeOnly(korva::Clock::now().time()),
        singleValue(r.InputVolt),
        singleValue(r.OutputVolt),
        byteValue(r.LoadPercent),
        singleValue(r.Frequency),
        byteValue(GetBatteryPercent(r.BatteryVolt)),
        // Always degrees Celsius, whatever unit the user chose to see.
        singleValue(r.UPSTemp),
    };
    QString error;
    if (!s.DataDb.execute(QStringLiteral("INSERT INTO [%1] VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)").arg(s.DayViewTable),
                          row, &error)) {
        reportOnce(s.rowFailureReported, QStringLiteral("data.db row not written: ") + error);
        return;
    }
    s.rowFailureReported = false;
}

} // namespace

qint16 InitDatabase()
{
    DatabaseState &s = db();
    s.DataDb = openFile(DataFile);
    s.DayTableName = GetTodayTable();
    s.DayTableDate = dateText(korva::Clock::today());
    OpenTodayTable();
    s.EventDb = openFile(EventFile);
    requireTable(s.EventDb, QStringLiteral("allevent"));
    requireTable(s.EventDb, QStringLiteral("schedule"));
    UPSReadings.DBReady = True;
    return True;
}

void OpenTodayTable()
{
    DatabaseState &s = db();
    s.DayTableName = GetTodayTable();
    if (TableExists(s.DayTableName)) {
        s.DayViewTable = s.DayTableName;
        return;
    }
    QString error;
    if (!s.DataDb.createDayTable(s.DayTableName, &error))
        fail(QStringLiteral("cannot create day table ") + s.DayTableName, error);
    s.DayViewTable = s.DayTableName;
    DeleteOldData();
}

void AddDataRecord()
{
    DatabaseState &s = db();
    const QString today = dateText(korva::Clock::today());
    if (s.DayTableDate != today) {
        try {
            OpenTodayTable();
        } catch (const std::exception &e) {
            // The purge after a created table may fail; the table itself is
            // then in place and the switch is done.
            if (s.DayViewTable != GetTodayTable()) {
                reportOnce(s.switchFailureReported,
                           QStringLiteral("day table %1 not opened, rows are dropped until it is: %2")
                               .arg(GetTodayTable(), QString::fromLocal8Bit(e.what())));
                return;
            }
            ErrorLine::addText(QString::fromLocal8Bit(e.what()));
        }
        s.DayTableDate = today;
        s.switchFailureReported = false;
    }
    if (s.DayViewTable.isEmpty() || s.DayViewTable != GetTodayTable())
        return;
    writeReadingsRow(s);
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
}

qint16 TableExists(const QString &name)
{
    const DatabaseState &s = db();
    return Flag(s.DataDb.isOpen() && s.DataDb.tableExists(name));
}

void CloseDatabase()
{
    DatabaseState &s = db();
    s.EventDb.close();
    s.DataDb.close();
    s.DayViewTable.clear();
}

void AddEventRow(int n)
{
    DatabaseState &s = db();
    if (!s.EventDb.isOpen())
        fail(QStringLiteral("event row"), QStringLiteral("Event.db is not open"));
    execute(s.EventDb, QStringLiteral("INSERT INTO [allevent] ([DateANDTime], [type]) VALUES (?1, ?2)"),
            {korva::dbDateTime(korva::Clock::now()), n});
}

} // namespace DataCenter
