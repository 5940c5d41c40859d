/*
 * Each scheduler test starts from a fixed state and leaves none behind. SetUp resets program state
 * with the clock at 15 March 2024 07:00, gives every language text a distinct "R<row>" value, and
 * empties today's event lists and the scheduler window's lists. TearDown drops any open forms and
 * puts the clock back on the system time. The helpers write rows with raw SQL in one transaction
 * and read the table back as strings. They also render a ScheduleDay's entries and flags as short
 * strings for comparison.
 */
#include "ScheduleFixture.h"

#include "mainwindow/Language.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"

void ScheduleFixture::SetUp()
{
    eventtest::resetProgramState(QDateTime(QDate(2024, 3, 15), QTime(7, 0)));
    // Distinct texts let a test tell which row a message came from, e.g. row 271 reads "R271".
    for (int row = 0; row < language::LangTextCount; ++row)
        language::LangText[row] = QStringLiteral("R%1").arg(row);
    schedule::TodayEvent = {};
    schedule::RunTodayEvent = {};
    schedule::RunTodayDate = QDate();
    // The scheduler window's lists, filled by its load.
    language::NoteText.fill(QString());
    language::ReptText.fill(QString());
    language::WeeklyText.fill(QString());
    language::NoReptStr.clear();
    language::MonthlyStr.clear();
    language::TimeErrorStr.clear();
}

void ScheduleFixture::TearDown()
{
    korva::forms().reset();
    korva::Clock::useSystem();
}

void ScheduleFixture::addRows(const QList<schedule::ScheduleRow> &rows)
{
    // Each row becomes one INSERT with " 00:00:00" added to its date, so "2024-03-06" is stored as
    // '2024-03-06 00:00:00'.
    QString sql;
    for (const schedule::ScheduleRow &r : rows)
        sql += QStringLiteral("INSERT INTO schedule VALUES (%1, '%2 00:00:00', '%3', '%4', '%5', '%6');")
                   .arg(r.munber)
                   .arg(r.date, r.time, r.event, r.rept, r.note);
    // With an empty list this runs just "BEGIN;COMMIT;" and writes nothing.
    folder.exec(folder.eventDb(), QStringLiteral("BEGIN;") + sql + QStringLiteral("COMMIT;"));
}

QStringList ScheduleFixture::tableRows() const
{
    // Ordering by rowid gives insertion order, and an UPDATE keeps a row's place.
    return folder.query(folder.eventDb(),
                        QStringLiteral("SELECT munber, date, time, event, rept, note FROM schedule ORDER BY rowid"));
}

QStringList ScheduleFixture::entries(const schedule::ScheduleDay &list)
{
    // An entry comparing equal to a default row with munber -1 counts as cancelled and prints as
    // "-1".
    schedule::ScheduleRow cancelled;
    cancelled.munber = -1;
    QStringList texts;
    // Only the first `count` entries of the list are read.
    for (int j = 0; j < list.count; ++j) {
        const schedule::ScheduleRow &e = list.entry[j];
        texts << (e == cancelled
                      ? QStringLiteral("-1")
                      : QStringLiteral("%1 %2 %3").arg(e.munber).arg(e.time, e.event));
    }
    return texts;
}

QString ScheduleFixture::flags(const schedule::ScheduleDay &list)
{
    QString set;
    // Flag k maps to the k-th of the eight letters, so flags 0 and 4 set give "TR".
    for (int k = 0; k < schedule::ActionKinds; ++k)
        if (list.flags[k])
            set += QStringLiteral("TLCSRABM")[k];
    return set;
}
