/*
 * Builds a throwaway program folder for the scheduler benchmarks. The constructor copies the built
 * images, creates Event.db from the schema file and fills its schedule table in one transaction,
 * then points ProgramFolder and Clock at the folder. The destructor resets the forms, clears the
 * path and returns the clock to system time, so nothing the folder set outlives it.
 */
#include "ScheduleFolder.h"

#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/forms/FormRegistry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>
#include <sqlite3.h>

// Each call opens its own connection and closes it again, so a whole script runs as one
// sqlite3_exec and nothing stays open on the file.
void runSql(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

namespace {

const QDate Today(2024, 3, 15);

// The minute wraps at a day: for 7 * 599 = 4193, 4193 % 1440 = 1313 minutes gives 21:53; the date
// column always carries a midnight time and the last column stays empty.
QString row(int munber, const QDate &date, int minuteOfDay, const QString &event, const QString &rept)
{
    return QStringLiteral("INSERT INTO schedule VALUES (%1, '%2 00:00:00', '%3', '%4', '%5', '');")
        .arg(munber)
        .arg(date.toString(Qt::ISODate), QTime(0, 0).addSecs(minuteOfDay % 1440 * 60).toString(QStringLiteral("HH:mm")),
             event, rept);
}

} // namespace

ScheduleFolder::ScheduleFolder(int rows)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("database"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Image"));
    const QDir painted(QStringLiteral(KORVA_PROGRAM_DIR "/Image"));
    for (const QString &name : painted.entryList(QDir::Files))
        QFile::copy(painted.filePath(name), m_dir.filePath(QStringLiteral("Image/") + name));
    QFile schema(QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql"));
    schema.open(QIODevice::ReadOnly);
    runSql(eventDb(), QString::fromUtf8(schema.readAll()));
    const QString actions = QStringLiteral("TLCSAM");
    QString sql = QStringLiteral("BEGIN;");
    int n = 0;
    // The fixed loops write 600 + 60 + 30 + 5 + 5 + 300 = 1,000 rows whatever `rows` is, so `rows`
    // only adds rows past 1,000.
    for (int k = 0; k < 600; ++k)
        sql += row(++n, QDate(2024, 3, 1 + k % 31), 7 * k, actions.mid(k % 6, 1), QStringLiteral("Null"));
    for (int k = 0; k < 60; ++k)
        sql += row(++n, QDate(2024, 1, 1 + k % 28), 11 * k, QStringLiteral("T"), QStringLiteral("W%1").arg(k % 7));
    for (int k = 0; k < 30; ++k)
        sql += row(++n, QDate(2024, 2, 1), 13 * k, QStringLiteral("L"), QStringLiteral("M%1").arg(1 + k));
    for (int k = 0; k < 5; ++k)
        sql += row(++n, QDate(2024, 1, 1), 17 * k, QStringLiteral("C"), QStringLiteral("Day"));
    for (int k = 0; k < 5; ++k)
        sql += row(++n, QDate(2024, 3, 10 + k), 0, QStringLiteral("D%1").arg(691 + k), QStringLiteral("Null"));
    for (int k = 0; k < 300; ++k)
        sql += row(++n, QDate(2024, 4 + k % 9, 1 + k % 28), k, QStringLiteral("T"), QStringLiteral("Null"));
    // The years run from 2000 to 2019, so these rows never land in 2024.
    while (n < rows) {
        ++n;
        sql += row(n, QDate(2000 + n % 20, 1 + n % 12, 1 + n % 28), n, QStringLiteral("S"), QStringLiteral("Null"));
    }
    runSql(eventDb(), sql + QStringLiteral("COMMIT;"));
    korva::ProgramFolder::setPath(m_dir.path());
    // Thirty seconds past midnight on Today.
    korva::Clock::setNow(QDateTime(Today, QTime(0, 0, 30)));
}

ScheduleFolder::~ScheduleFolder()
{
    korva::forms().reset();
    korva::ProgramFolder::setPath(QString());
    korva::Clock::useSystem();
}
