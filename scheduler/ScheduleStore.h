#pragma once
// The schedule table of the event database: the rows of a month and of a
// day as the expansion reads them, and every change of the table. A change
// checks the row first (ScheduleCodes.h) and writes nothing it refuses;
// every failure comes back with its reason.
//
// A row is known by its number wherever it is shown (the scheduler window,
// the web's day page), and a page may be acted on long after it was shown:
// a number is therefore never handed out twice. The largest number the
// table ever held is kept beside it (table schedulenumber, made at the
// first add or delete in a file that lacks it), and a change naming a
// number the table no longer holds is refused (rowGone()).

#include "scheduler/ScheduleDay.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <optional>

namespace schedule {

class ScheduleStore
{
public:
    // database/Event.db of the program folder.
    static QString programFile();

    // Points the store at a database file; it is opened at first use.
    void setDatabaseName(const QString &file);
    QString databaseName() const { return m_file; }

    // Appends a row numbered one above the largest number the table ever
    // held (1 on a new table); the munber given is ignored. An exception row
    // ("D" and a number) is refused when no row has that number. The new
    // number, or nothing.
    std::optional<qint32> add(const ScheduleRow &row, QString *error = nullptr);
    // The first row numbered `munber` (table order); nothing, with the
    // reason, when no row has that number or the table cannot be read.
    std::optional<ScheduleRow> find(qint32 munber, QString *error = nullptr);
    // Gives the first row numbered `munber` (table order) the date, time,
    // event, rept and note of `row`.
    bool change(qint32 munber, const ScheduleRow &row, QString *error = nullptr);
    // Deletes the first row numbered `munber`.
    bool remove(qint32 munber, QString *error = nullptr);
    // Deletes the first row numbered `munber` and every exception row of it
    // (event "D" and the number), together or not at all; nothing when no
    // row has that number.
    bool removeWithExceptions(qint32 munber, QString *error = nullptr);
    // The last add, find, change or remove failed because no row has the
    // number it names (deleted meanwhile, or never made).
    bool rowGone() const { return m_rowGone; }

    // The rows dated in month 1-12 of `year` and every daily, weekly and
    // monthly row, in table order.
    bool monthRows(qint16 year, qint16 month, QList<ScheduleRow> &rows, QString *error = nullptr);
    // The rows dated on the day and the daily rows, the weekly rows of its
    // weekday and the monthly rows of its day of the month, in table order.
    bool dayRows(qint16 year, qint16 month, qint16 day, QList<ScheduleRow> &rows, QString *error = nullptr);

private:
    bool open(QString *error);
    bool readRows(const QString &source, QList<ScheduleRow> &rows, QString *error);
    std::unique_ptr<korva::Recordset> rowNumbered(qint32 munber, QString *error);
    std::optional<qint32> append(const ScheduleRow &row, QString *error);
    std::optional<qint64> raiseMark(QString *error);
    bool setMark(qint64 last, QString *error);
    bool removeRows(qint32 munber, bool exceptions, QString *error);
    void goneRow(qint32 munber, QString *error);

    QString m_file;
    korva::Database m_db;
    bool m_rowGone = false;
};

} // namespace schedule
